/*
 * Converts between text and its masked Base64 form. Decoding runs Base64Decode, MaskBytes and
 * FromGbk; encoding runs the opposite steps in reverse order, with the same exclusive or in the
 * middle.
 */
#include "core/MaskedText.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/text/Gbk.h"

namespace {

// Long texts give the window events a turn now and then while decoding.
constexpr int kGroupsBetweenEvents = 4096;

int base64Value(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 26;
    if (u >= u'0' && u <= u'9')
        return u - u'0' + 52;
    if (u == u'+')
        return 62;
    if (u == u'/')
        return 63;
    return -1;
}

void processWindowEvents()
{
    // Events are processed only on the application's own thread; elsewhere, or without an
    // application, this does nothing.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
}

} // namespace

QByteArray MaskBytes(int key, const QByteArray& bytes)
{
    const auto mask = static_cast<char>(key & 0xFF);
    QByteArray out = bytes;
    for (char& byte : out)
        byte = static_cast<char>(byte ^ mask);
    return out;
}

QByteArray Base64Decode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 3 / 4);
    quint32 group = 0;
    int count = 0;
    int groups = 0;
    for (QChar c : text) {
        if (c == u'=')
            break;
        const int value = base64Value(c);
        if (value < 0)
            continue;
        // Each character adds six bits: "QUJD" gives 16, 20, 9, 3, together 0x414243, written out
        // as the bytes "ABC".
        group = (group << 6) | static_cast<quint32>(value);
        if (++count < 4)
            continue;
        out.append(static_cast<char>(group >> 16)).append(static_cast<char>(group >> 8)).append(static_cast<char>(group));
        group = 0;
        count = 0;
        // Window event handlers may run here, before the caller has its result.
        if (++groups % kGroupsBetweenEvents == 0)
            processWindowEvents();
    }
    // Two characters hold 12 bits, of which the low four are dropped: "QQ" gives 1040, and 1040 >>
    // 4 is 65, "A". A single leftover character holds too few bits for a byte and is ignored.
    if (count == 2) {
        out.append(static_cast<char>(group >> 4));
    } else if (count == 3) {
        out.append(static_cast<char>(group >> 10)).append(static_cast<char>(group >> 2));
    }
    return out;
}

QString DecodeMaskedText(const QString& text, int key)
{
    return FromGbk(MaskBytes(key, Base64Decode(text)));
}

QString EncodeMaskedText(const QString& text, int key)
{
    return QString::fromLatin1(MaskBytes(key, ToGbk(text)).toBase64());
}
