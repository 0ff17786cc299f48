/*
 * Reads initialization items from a coded XML file and runs one of them against the database.
 * LoadInitItems loads the file, decodes the texts in place from the top element down, serialises
 * the document, parses it again and collects the items with their statements. RunInitItem then
 * executes an item's statements and its log row in one transaction. The mask has to be known
 * before loading; InitFileMaskKey supplies it.
 */
#include "modules/common/InitItems.h"

#include "core/InstallationSettings.h"
#include "core/MaskedText.h"
#include "core/SystemLog.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/text/GbkXml.h"

#ifndef SK_INIT_MASK
// The guard lets a build define another value; this one also serves when the setting is no number.
#define SK_INIT_MASK 0x5A
#endif

namespace {

// The element is a handle to a shared node, so passing it by value still changes the caller's
// document.
void decodeElement(QDomElement element, int mask)
{
    const QString coded = OwnText(element);
    for (QDomNode n = element.firstChild(); !n.isNull();) {
        // The next sibling is fetched before the removal, because a removed node no longer leads
        // to it.
        const QDomNode next = n.nextSibling();
        if (n.isText())
            element.removeChild(n);
        n = next;
    }
    // With no child left the reference node is null, and Qt then inserts the text as the first
    // child all the same.
    element.insertBefore(element.ownerDocument().createTextNode(DecodeMaskedText(coded, mask)), element.firstChild());
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        decodeElement(child, mask);
}

} // namespace

// Walks one step per "@n", counting elements only and from 1. A malformed step, an index below 1
// or a missing element gives a null element, and so does an empty path.
QDomElement ElementAtPath(const QDomDocument& document, const QString& path)
{
    QDomElement current;
    bool top = true;
    for (const QString& step : path.split(u'/')) {
        bool ok = false;
        const int index = step.mid(1).toInt(&ok);
        if (!step.startsWith(u'@') || !ok || index < 1)
            return {};
        if (top) {
            // A document has a single top element, so a path starting with "@2" finds nothing.
            current = index == 1 ? document.documentElement() : QDomElement();
            top = false;
        } else {
            QDomElement child = current.firstChildElement();
            for (int i = 1; i < index && !child.isNull(); ++i)
                child = child.nextSiblingElement();
            current = child;
        }
        if (current.isNull())
            return {};
    }
    return current;
}

QString OwnText(const QDomElement& element)
{
    QString text;
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isText())
            text += n.toText().data();
    }
    return text.trimmed();
}

bool CodedXmlFile::Load(const QString& path)
{
    m_path = path;
    return LoadGbkXml(path, m_document);
}

void CodedXmlFile::DecodeSubtree(const QString& path, int mask)
{
    const QDomElement element = ElementAtPath(m_document, path);
    if (!element.isNull())
        decodeElement(element, mask);
}

QString CodedXmlFile::GetXmlText() const
{
    return m_document.toString();
}

void CodedXmlFile::Close()
{
    m_document.clear();
}

std::vector<InitItem> LoadInitItems(const QString& path, int mask)
{
    CodedXmlFile file;
    std::vector<InitItem> items;
    if (!file.Load(path))
        return items;
    file.DecodeSubtree(QStringLiteral("@1"), mask);
    QDomDocument decoded;
    // Depending on the Qt version setContent returns a bool or a result object; the explicit cast
    // takes both.
    const bool parsed = static_cast<bool>(decoded.setContent(file.GetXmlText()));
    file.Close();
    if (!parsed)
        return items;
    const QDomElement root = ElementAtPath(decoded, QStringLiteral("@1"));
    for (QDomElement item = root.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        InitItem entry{OwnText(item), {}};
        for (QDomElement sql = item.firstChildElement(); !sql.isNull(); sql = sql.nextSiblingElement())
            entry.statements << OwnText(sql);
        items.push_back(entry);
    }
    return items;
}

int InitFileMaskKey()
{
    bool ok = false;
    // Base 0 reads the prefix, and only the low byte is kept: "0x15A" is 346 and gives 90.
    const int key = InstallationSetting(QStringLiteral("Security/InitKey"), QString::number(SK_INIT_MASK)).toInt(&ok, 0);
    return ok ? key & 0xFF : SK_INIT_MASK;
}

bool RunInitItem(Connection& connection, const UserRecord& user, const InitItem& item)
{
    Transaction tx(connection);
    if (tx.failed())
        return false;
    for (const QString& sql : item.statements) {
        if (!sql.isEmpty() && !connection.execute(sql))
            return false;  // rolled back as the transaction goes, keeping the statement's error
    }
    // Logged only after the last statement has succeeded, and still ahead of the commit so that
    // both are stored together.
    WriteSystemLog(connection, user, QStringLiteral("初始化数据：") + item.text);
    return tx.commit();
}
