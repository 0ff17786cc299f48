/*
 * Checks how document codes are made: a number is drawn from the table 编号尾号 for a kind and prefix,
 * brought to a fixed width and put behind the prefix. When a table and column are given, codes
 * already present there are passed over. A failure of any tested sort gives an empty code, with
 * the reason left in the connection's error text where the tests look for it. The last test runs
 * several connections at once to show that draws do not collide.
 */
#include "core/SerialNumbers.h"

#include <QDate>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/db/Recordset.h"
#include "testsupport/ProgramTest.h"

class SerialNumbers : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 单据 (编号 VARCHAR(30))")));
    }

    // The next draw of (kind, prefix) will hand out `tail`.
    void presetTail(const QString& kind, const QString& prefix, int tail)
    {
        // 当前值 holds the last number handed out, so a wanted tail of 7 is stored as 6.
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 编号尾号 (编号类型, 编号序列, 当前值) VALUES (?, ?, ?)"),
                                 {kind, prefix, tail - 1}));
    }

    void addCode(const QString& code)
    {
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 单据 (编号) VALUES (?)"), {code}));
    }
};

TEST_P(SerialNumbers, PadsAndCutsTheTailToTheWidth)
{
    struct Case {
        QString kind, prefix;
        int tail, width;
        QString code;
    };
    const QString day = QStringLiteral("RKD") + QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    // Short tails are padded with zeros: 7 at width 3 gives 007. Long ones keep only their last
    // digits: 12345 at width 4 gives 2345, and 1000 at width 3 gives 000, hence 4000.
    const Case cases[] = {
        {QStringLiteral("入库单"), day, 7, 3, day + QStringLiteral("007")},
        {QStringLiteral("公司信息"), QStringLiteral("2"), 12, 4, QStringLiteral("20012")},
        {QStringLiteral("部门信息"), QStringLiteral("3"), 12345, 4, QStringLiteral("32345")},
        {QStringLiteral("单位信息"), QStringLiteral("4"), 1000, 3, QStringLiteral("4000")},
        {QStringLiteral("固定资产编号"), QStringLiteral("GDZC2026"), 1, 6, QStringLiteral("GDZC2026000001")},
    };
    for (const Case& c : cases) {
        presetTail(c.kind, c.prefix, c.tail);
        EXPECT_EQ(MakeSerialNumber(conn, c.kind, c.prefix, c.width), c.code) << c.kind.toStdString();
    }
}

TEST_P(SerialNumbers, DefaultWidthIsFourAndSequencesAreIndependent)
{
    // No tail row was preset, so this also shows that the first draw of a new kind and prefix
    // yields 1.
    EXPECT_EQ(MakeSerialNumber(conn, QStringLiteral("仓库信息"), QStringLiteral("8")), QStringLiteral("80001"));
    EXPECT_EQ(MakeSerialNumber(conn, QStringLiteral("仓库信息"), QStringLiteral("8")), QStringLiteral("80002"));
    EXPECT_EQ(MakeSerialNumber(conn, QStringLiteral("职务信息"), QStringLiteral("8")), QStringLiteral("80001"))
        << "same prefix, other kind: its own sequence";
    EXPECT_EQ(MakeSerialNumber(conn, QStringLiteral("仓库信息"), QStringLiteral("9")), QStringLiteral("90001"));
}

TEST_P(SerialNumbers, SkipsCodesThatAlreadyExist)
{
    addCode(QStringLiteral("CKD001"));
    addCode(QStringLiteral("CKD002"));
    // The sequence is still new, so draws 1 and 2 hit the two stored codes and 3 is the first free
    // one.
    EXPECT_EQ(MakeSerialNumber(conn, QStringLiteral("出库单"), QStringLiteral("CKD"), 3, QStringLiteral("单据"),
                               QStringLiteral("编号")),
              QStringLiteral("CKD003"));
}

TEST_P(SerialNumbers, ExhaustedSequenceFailsInsteadOfLooping)
{
    // With width 1 only X0 to X9 can be formed, and all ten are taken. The search for a free code
    // therefore has to stop by itself and report an error.
    for (int i = 0; i < 10; ++i)
        addCode(QStringLiteral("X%1").arg(i));
    EXPECT_EQ(MakeSerialNumber(conn, QStringLiteral("测试"), QStringLiteral("X"), 1, QStringLiteral("单据"),
                               QStringLiteral("编号")),
              QString());
    EXPECT_FALSE(conn.errorText().isEmpty());
}

TEST_P(SerialNumbers, FailedDrawGivesNoCode)
{
    // Without the tail table no number can be drawn, and both the raw suffix and the full code
    // come back empty.
    ASSERT_TRUE(conn.execute(QStringLiteral("DROP TABLE 编号尾号")));
    EXPECT_EQ(NextSerialSuffix(conn, QStringLiteral("入库单"), QStringLiteral("RKD")), QString());
    EXPECT_EQ(MakeSerialNumber(conn, QStringLiteral("入库单"), QStringLiteral("RKD"), 3, QStringLiteral("单据"),
                               QStringLiteral("编号")),
              QString());
    EXPECT_FALSE(conn.errorText().isEmpty());
}

TEST_P(SerialNumbers, RefusesNamesThatAreNotPlainIdentifiers)
{
    // SQL cannot bind table or column names as parameters, so a name that is more than an
    // identifier is refused with an empty code.
    EXPECT_EQ(MakeSerialNumber(conn, QStringLiteral("k"), QStringLiteral("p"), 3, QStringLiteral("单据; DROP TABLE 单据"),
                               QStringLiteral("编号")),
              QString());
    EXPECT_FALSE(SelectTopValue(conn, QStringLiteral("单据"), QStringLiteral("编号 OR 1=1"), QStringLiteral("x")));
}

TEST_P(SerialNumbers, SelectTopValueIgnoresBlankValues)
{
    addCode(QStringLiteral("A1"));
    // The stored value is an ordinary space, an ideographic space (U+3000) and another space.
    // Looking up that very value still gives false, so blank never counts as an existing code.
    addCode(QStringLiteral(" \u3000 "));
    EXPECT_TRUE(SelectTopValue(conn, QStringLiteral("单据"), QStringLiteral("编号"), QStringLiteral("A1")));
    EXPECT_FALSE(SelectTopValue(conn, QStringLiteral("单据"), QStringLiteral("编号"), QStringLiteral("A2")));
    EXPECT_FALSE(SelectTopValue(conn, QStringLiteral("单据"), QStringLiteral("编号"), QStringLiteral(" \u3000 ")));
}

TEST_P(SerialNumbers, ConcurrentClientsNeverGetTheSameNumber)
{
    constexpr int kClients = 4;
    constexpr int kDraws = 500;
    // Both vectors get their full size before the threads start, and each thread writes only to
    // its own index, so no lock is needed. Adding elements later would move the storage under the
    // running threads.
    std::vector<QStringList> drawn(kClients);
    std::vector<QString> errors(kClients);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < kClients; ++i) {
        // The index is captured by value because the loop variable changes while the threads run.
        threads.emplace_back(QThread::create([this, i, &drawn, &errors] {
            Connection own;  // a connection belongs to the thread that opened it
            if (!openAnother(own)) {
                // Errors are stored and checked by the main thread after the join, which also
                // keeps them apart by client.
                errors[i] = own.errorText();
                return;
            }
            for (int n = 0; n < kDraws; ++n) {
                // No table or column is passed, so uniqueness rests on the draw alone. Width 6
                // leaves room for all 2000 numbers; a width of 3 would cut tails and produce
                // repeats.
                const QString code = MakeSerialNumber(own, QStringLiteral("入库单"), QStringLiteral("RKD"), 6);
                if (code.isEmpty()) {
                    errors[i] = own.errorText();
                    return;
                }
                drawn[i] << code;
            }
        }));
        threads.back()->start();
    }
    // Results may be read only once every thread has ended. Each wait is limited to 300000 ms,
    // five minutes, so that a deadlock fails the test instead of hanging it.
    for (auto& t : threads)
        ASSERT_TRUE(t->wait(QDeadlineTimer(300000)));
    QSet<QString> all;
    for (int i = 0; i < kClients; ++i) {
        EXPECT_TRUE(errors[i].isEmpty()) << errors[i].toStdString();
        EXPECT_EQ(drawn[i].size(), kDraws);
        for (const QString& code : drawn[i])
            all.insert(code);
    }
    // The set drops repeats, so it reaches 4 times 500 = 2000 only if no code was given out twice,
    // within one client or between two.
    EXPECT_EQ(all.size(), kClients * kDraws);
}

SK_INSTANTIATE_BACKENDS(SerialNumbers);
