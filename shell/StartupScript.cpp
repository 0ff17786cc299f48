#include "shell/StartupScript.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDomDocument>
#include <QThread>

#include "platform/db/Connection.h"
#include "platform/text/Gbk.h"
#include "platform/text/GbkXml.h"
#include "shell/core/Globals.h"
#include "shell/core/InstallationSettings.h"
#include "shell/core/ProgramFolder.h"

namespace {

constexpr int kDefaultMaskKey = 0x5A;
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
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
}

int childElementCount(const QDomElement& parent)
{
    int count = 0;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        ++count;
    return count;
}

void saveQueue(const QString& path, const QDomDocument& document)
{
    if (!SaveGbkXml(path, document))
        qWarning().noquote() << QStringLiteral("Load.dat 无法写回: %1").arg(path);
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
        group = (group << 6) | static_cast<quint32>(value);
        if (++count < 4)
            continue;
        out.append(static_cast<char>(group >> 16)).append(static_cast<char>(group >> 8)).append(static_cast<char>(group));
        group = 0;
        count = 0;
        if (++groups % kGroupsBetweenEvents == 0)
            processWindowEvents();
    }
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

int StartupScriptMaskKey()
{
    bool ok = false;
    const int key = InstallationSetting(QStringLiteral("Security/LoadKey"), QString::number(kDefaultMaskKey)).toInt(&ok, 0);
    return ok ? key & 0xFF : kDefaultMaskKey;
}

void RunStartupScript(Connection& connection, const QString& path, int key)
{
    QDomDocument document;
    if (!LoadGbkXml(path, document))
        return;
    QDomElement root = document.documentElement();
    const int count = childElementCount(root);
    for (int i = 1; i <= count; ++i) {
        const QDomElement entry = root.firstChildElement();
        const QString sql = DecodeMaskedText(entry.text(), key).trimmed();
        root.removeChild(entry);
        if (!sql.isEmpty() && !connection.execute(sql))
            qWarning().noquote() << QStringLiteral("Load.dat 第 %1 条语句执行失败: %2").arg(i).arg(connection.errorText());
        // Written back after every entry, so that an entry that has run does
        // not run again when the program ends before the queue is done.
        saveQueue(path, document);
    }
    if (count == 0)
        saveQueue(path, document);
}

void RunStartupScript()
{
    RunStartupScript(gConnection, ProgramFile(QStringLiteral("Load.dat")), StartupScriptMaskKey());
}
