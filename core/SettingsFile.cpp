/*
 * Reads and writes single values in an XML settings file, addressed by slash-separated paths.
 * ReadConfigValue and WriteConfigValue load a fresh ConfigDocument on each call, so nothing is
 * cached between them. A path starts with the root element, and each step is a name or "@n" for
 * the n-th child element. Reading only looks a path up, while writing creates the missing elements
 * below the root.
 */
#include "core/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/ProgramFolder.h"
#include "platform/text/GbkXml.h"
#include "platform/ui/MessageBoxService.h"

namespace {

const QString kRootName = QStringLiteral("Config");

// "@n" with n >= 1, else 0.
int positionStep(const QString& step)
{
    // "@3" gives 3, while "@0" and "@x" give 0 and are then looked up as names.
    if (!step.startsWith(u'@'))
        return 0;
    bool ok = false;
    const int n = step.mid(1).toInt(&ok);
    return ok && n >= 1 ? n : 0;
}

// Counts from 1 and ignores text and comments between the elements; null when there are fewer than
// n.
QDomElement nthChildElement(const QDomNode& parent, int n)
{
    QDomElement child = parent.firstChildElement();
    for (int i = 1; i < n && !child.isNull(); ++i)
        child = child.nextSiblingElement();
    return child;
}

QDomElement step(const QDomNode& parent, const QString& name)
{
    if (name.isEmpty())
        return {};  // an empty name would match any element
    if (const int n = positionStep(name))
        return nthChildElement(parent, n);
    return parent.firstChildElement(name);
}

// A name that keeps the file well-formed when written as an element.
bool isElementName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_.-]*$"));
    // XML reserves names that begin with "xml" in any case.
    return pattern.match(name).hasMatch() && !name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

QString joined(const QString& path, const QString& key)
{
    return path + u'/' + key;
}

} // namespace

QString ConfigFilePath()
{
    return ProgramFile(QStringLiteral("config.dat"));
}

ConfigDocument::ConfigDocument()
{
    // A new document has its root from the start, because ensureElement never creates one.
    m_document.appendChild(m_document.createElement(kRootName));
}

bool ConfigDocument::load(const QString& file)
{
    if (LoadGbkXml(file, m_document))
        return true;
    // Starts over with an empty root, so the document can still be used after a failed load.
    m_document = QDomDocument();
    m_document.appendChild(m_document.createElement(kRootName));
    return false;
}

bool ConfigDocument::save(const QString& file) const
{
    return SaveGbkXml(file, m_document);
}

QDomElement ConfigDocument::element(const QString& path) const
{
    const QStringList steps = path.split(u'/');
    // The first step is looked up in the document itself, so it has to name the root:
    // "Config/A/@2" is the second child of A.
    QDomElement current = step(m_document, steps.first());
    for (qsizetype i = 1; i < steps.size() && !current.isNull(); ++i)
        current = step(current, steps[i]);
    return current;
}

QDomElement ConfigDocument::ensureElement(const QString& path)
{
    const QStringList steps = path.split(u'/');
    QDomElement current = step(m_document, steps.first());
    for (qsizetype i = 1; i < steps.size() && !current.isNull(); ++i) {
        QDomElement next = step(current, steps[i]);
        if (next.isNull()) {
            // A position cannot be created, since the siblings before it would be missing too.
            // Elements already added for earlier steps stay in the document in memory.
            if (positionStep(steps[i]) || !isElementName(steps[i]))
                return {};
            next = m_document.createElement(steps[i]);
            current.appendChild(next);
        }
        current = next;
    }
    return current;
}

std::optional<QString> ConfigDocument::value(const QString& path) const
{
    const QDomElement e = element(path);
    if (e.isNull())
        return std::nullopt;
    return e.text();
}

bool ConfigDocument::setValue(const QString& path, const QString& value)
{
    QDomElement e = ensureElement(path);
    if (e.isNull())
        return false;
    // Everything inside the element goes, child elements included, because text() would join their
    // text to the new value.
    while (!e.firstChild().isNull())
        e.removeChild(e.firstChild());
    // An empty value leaves an element without content, which value() reads back as empty text and
    // not as missing.
    if (!value.isEmpty())
        e.appendChild(m_document.createTextNode(value));
    return true;
}

bool ReadConfigValue(const QString& file, const QString& path, const QString& key, QString& variable)
{
    ConfigDocument config;
    if (!config.load(file))
        return false;
    const auto text = config.value(joined(path, key));
    if (!text)
        return false;
    // Assigned only on success, so a default the caller put there beforehand survives.
    variable = *text;
    return true;
}

bool WriteConfigValue(const QString& file, const QString& path, const QString& key, const QString& value)
{
    ConfigDocument config;
    config.load(file);
    // A path that cannot be created returns before the save, leaving the file as it was.
    if (!config.setValue(joined(path, key), value))
        return false;
    return config.save(file);
}

QString SettingsWriteFailureReason(const QString& file)
{
    // Looks at the file system after the failed write and names the first obstacle found, from the
    // location down to the permissions. The last text covers what these tests cannot see.
    const QFileInfo info(file);
    const QFileInfo folder(info.absolutePath());
    if (info.isDir())
        return QStringLiteral("该位置是一个文件夹，不是文件。");
    if (!folder.isDir())
        return QStringLiteral("文件所在的文件夹不存在。");
    if (info.exists() && !info.isWritable())
        return QStringLiteral("文件是只读的。");
    if (!folder.isWritable())
        return QStringLiteral("文件所在的文件夹不允许写入。");
    return QStringLiteral("无法写入该文件（磁盘已满或没有写入权限）。");
}

void ShowSettingNotSaved(const QString& setting, const QString& file)
{
    MessageBoxService::show(QStringLiteral("%1未能保存：%2\r\n%3\r\n本次的设置只在程序退出前有效。")
                                .arg(setting, QDir::toNativeSeparators(file), SettingsWriteFailureReason(file)),
                            MessageBoxService::Warning);
}
