#include "shell/StartupScript.h"

#include <QDebug>
#include <QDomDocument>

#include "core/Globals.h"
#include "core/InstallationSettings.h"
#include "core/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "platform/text/GbkXml.h"

namespace {

constexpr int kDefaultMaskKey = 0x5A;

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
