// Test entry: one QApplication for the whole test executable (database
// drivers and widgets need it), offscreen on a screen of the smallest size
// the windows are laid out for (SK_TEST_SCREEN names another) unless the
// caller chose another platform. A test during which a PostgreSQL session
// answered outside the bounded wait fails the run.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/db/BoundWatch.h"
#include "platform/report/ExportOptions.h"
#include "platform/testing/OffscreenScreen.h"

namespace {

class UnboundedAnswers : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { m_before = PostgresAnswersOutsideBound(); }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        const quint64 outside = PostgresAnswersOutsideBound() - m_before;
        if (outside == 0)
            return;
        std::fprintf(stderr, "%s.%s: %llu PostgreSQL answer(s) read outside the bounded wait\n", test.test_suite_name(),
                     test.name(), static_cast<unsigned long long>(outside));
        m_failed = true;
    }
    bool failed() const { return m_failed; }

private:
    quint64 m_before = 0;
    bool m_failed = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    OffscreenScreen screen(RequestedTestScreen());
    if (!screen.use())
        qWarning("the offscreen screen's configuration could not be written: 800×600 it is");
    QApplication app(argc, argv);
    // Exports take the file they offer unless a test answers the options itself.
    ExportOptions::setHandler([](const ExportOptions::Choice& offered) { return offered; });
    ::testing::InitGoogleTest(&argc, argv);
    WatchPostgresAnswers(true);
    auto* unbounded = new UnboundedAnswers;  // the listeners own it
    ::testing::UnitTest::GetInstance()->listeners().Append(unbounded);
    const int result = RUN_ALL_TESTS();
    return result != 0 || unbounded->failed() ? 1 : result;
}
