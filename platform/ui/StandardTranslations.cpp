#include "platform/ui/StandardTranslations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

const char* const kQtTranslation = "qtbase_zh_CN";

} // namespace

QTranslator* LoadChineseStandardTexts()
{
    // The calendar of a date box names months and weekdays in the default
    // locale, which otherwise follows LANG.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(app);
    if (!translator->load(QString::fromLatin1(kQtTranslation), folder)) {
        qWarning().noquote() << "找不到 Qt 的中文翻译" << QStringLiteral("%1/%2.qm").arg(folder, QString::fromLatin1(kQtTranslation))
                             << "，标准按钮将显示为英文";
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
