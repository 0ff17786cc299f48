/*
 * Describes a test screen in a temporary JSON file and names that file in QT_QPA_PLATFORM. Qt
 * reads the variable when the application object is constructed, so use() has to come before that.
 */
#include "platform/testing/OffscreenScreen.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

QSize RequestedTestScreen()
{
    // Sides of three to five digits are taken: 1024x768 gives that size, 99x768 falls back to
    // kTestScreen.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{3,5})x(\\d{3,5})$"));
    const QRegularExpressionMatch m = pattern.match(qEnvironmentVariable("SK_TEST_SCREEN"));
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : kTestScreen;
}

OffscreenScreen::OffscreenScreen(QSize size) : m_size(size) {}

bool OffscreenScreen::use()
{
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty() && chosen != "offscreen")
        return true;
    const QJsonObject screen{{QStringLiteral("name"), QStringLiteral("OffscreenScreen")},
                             {QStringLiteral("x"), 0},
                             {QStringLiteral("y"), 0},
                             {QStringLiteral("width"), m_size.width()},
                             {QStringLiteral("height"), m_size.height()},
                             {QStringLiteral("logicalDpi"), 96},
                             {QStringLiteral("dpr"), 1}};
    const QJsonObject configuration{{QStringLiteral("screens"), QJsonArray{screen}}};
    // The file has no name until open() has created it. flush() is needed because Qt reads it by
    // name while m_file still holds it open.
    if (!m_file.open() || m_file.write(QJsonDocument(configuration).toJson()) < 0 || !m_file.flush())
        return false;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + m_file.fileName().toLocal8Bit());
    return true;
}
