/*
 * Reads and writes XML documents whose bytes are normally GBK. Loading picks a decoder from the
 * byte order mark, the declared encoding and a UTF-8 check, in that order, then hands the content
 * to QDomDocument. Saving serialises a copy under a fresh declaration, drops forbidden characters,
 * and encodes the rest so that reading it back loses nothing else.
 */
#include "platform/text/GbkXml.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include "platform/text/Gbk.h"

namespace {

bool isGbkName(const QString& encoding)
{
    static const QStringList names{QStringLiteral("gbk"), QStringLiteral("gb2312"), QStringLiteral("gb18030"),
                                   QStringLiteral("cp936"), QStringLiteral("x-gbk"), QStringLiteral("windows-936")};
    return names.contains(encoding.toLower());
}

// The encoding named in the XML declaration, empty when there is none.
QString declaredEncoding(const QByteArray& bytes)
{
    static const QRegularExpression declaration(
        QStringLiteral("^<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    // Latin-1 maps every byte to one character, so the pattern can be matched before the real
    // encoding is known.
    const auto match = declaration.match(QString::fromLatin1(bytes.left(200)));
    return match.hasMatch() ? match.captured(1) : QString();
}

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The text itself is not needed; decoding has to run before hasError() can report anything.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Control characters cannot stand in an XML 1.0 file at all, not even as
// references; one of them would make the whole file unreadable.
QString withoutForbiddenCharacters(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            continue;
        out += c;
    }
    return out;
}

// GBK bytes of the text; a character outside GBK becomes "&#x...;".
QByteArray toGbkWithReferences(const QString& text)
{
    const QByteArray whole = ToGbk(text);
    // The round trip shows whether ToGbk replaced something: a substituted '?' no longer equals
    // its source, while a genuine '?' does. Only a failing text takes the slower path per
    // character.
    if (FromGbk(whole) == text)
        return whole;
    QByteArray out;
    // Whole code points keep a surrogate pair together, so U+1F600 becomes the single reference
    // "&#x1F600;".
    const QList<uint> codePoints = text.toUcs4();
    for (uint cp : codePoints) {
        if (cp < 0x80) {
            out.append(static_cast<char>(cp));
            continue;
        }
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
        const QByteArray bytes = ToGbk(one);
        if (FromGbk(bytes) == one)
            out.append(bytes);
        else
            out.append("&#x" + QByteArray::number(cp, 16).toUpper() + ';');
    }
    return out;
}

} // namespace

bool LoadGbkXml(const QString& path, QDomDocument& document)
{
    document = QDomDocument();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return ParseGbkXml(file.readAll(), document);
}

bool ParseGbkXml(const QByteArray& bytes, QDomDocument& document)
{
    document = QDomDocument();
    const QString encoding = declaredEncoding(bytes);
    const bool hasBom = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    // A byte order mark outranks the declaration. Undeclared bytes D6 D0 are invalid UTF-8 and so
    // read as GBK, while plain ASCII passes as UTF-8.
    const bool gbk = !hasBom && (isGbkName(encoding) || (encoding.isEmpty() && !isValidUtf8(bytes)));
    // GBK is decoded here and parsed as a string; other bytes go in raw, leaving the parser to
    // detect their encoding.
    const bool ok = gbk ? bool(document.setContent(FromGbk(bytes))) : bool(document.setContent(bytes));
    if (!ok || document.documentElement().isNull()) {
        document = QDomDocument();
        return false;
    }
    return true;
}

bool SaveGbkXml(const QString& path, const QDomDocument& document)
{
    // The declaration is ours; one carried over from the file read would
    // name the wrong encoding.
    QDomDocument copy = document.cloneNode(true).toDocument();
    // Removal works on the deep clone, since QDomDocument copies share their nodes and the
    // caller's document must stay unchanged.
    const QDomNode first = copy.firstChild();
    if (first.isProcessingInstruction() && first.toProcessingInstruction().target() == QLatin1String("xml"))
        copy.removeChild(first);
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?>\n") + copy.toString(2);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(toGbkWithReferences(withoutForbiddenCharacters(text)));
    // QSaveFile remembers a failed write, so commit() returns false for it and the old file stays
    // in place.
    return file.commit();
}
