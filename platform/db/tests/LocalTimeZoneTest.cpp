/*
 * Checks that KeepLocalTimeZoneLoaded changes neither the local times a program sees nor a TZ
 * value already set. Each test sets TZ, makes the call and compares; the fixture then puts back
 * the TZ it found.
 */
#include "platform/db/LocalTimeZone.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

namespace {

// Local times of a winter and a summer instant, with their offsets.
QStringList localTimes()
{
    QStringList times;
    // Midnight UTC on 1 January and 1 July 2024, so a zone with daylight saving shows both its
    // offsets.
    for (const qint64 seconds : {1704067200LL, 1719792000LL}) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds);
        times << local.toString(Qt::ISODate) + u' ' + QString::number(local.offsetFromUtc());
    }
    return times;
}

void setZone(const std::optional<QByteArray>& value)
{
    if (value)
        qputenv("TZ", *value);
    else
        qunsetenv("TZ");
    // Makes the C library read TZ again.
    tzset();
}

class LocalTimeZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without this test an unset TZ would look like an empty one, as qgetenv returns an empty
        // array for both.
        if (qEnvironmentVariableIsSet("TZ"))
            m_found = qgetenv("TZ");
    }
    void TearDown() override { setZone(m_found); }

private:
    std::optional<QByteArray> m_found;
};

TEST_F(LocalTimeZone, KeepsTheZoneTheProgramWouldHaveUsed)
{
    setZone(std::nullopt);
    const QStringList before = localTimes();
    KeepLocalTimeZoneLoaded();
    EXPECT_EQ(localTimes(), before);
}

TEST_F(LocalTimeZone, LeavesAZoneTheUserChose)
{
    setZone(QByteArray("Asia/Tokyo"));
    KeepLocalTimeZoneLoaded();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("Asia/Tokyo"));
    EXPECT_EQ(localTimes(), QStringList({"2024-01-01T09:00:00 32400", "2024-07-01T09:00:00 32400"}));
}

} // namespace
