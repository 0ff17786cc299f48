/*
 * Checks that a document type leads to its review window and that a second document is refused
 * while the first is on screen. SetUp() registers an opener for type 5 which hands the number over
 * in gProbeReviewNo; the window copies that global while it is built, so the number has to be
 * there before the window is loaded.
 */
#include "stock/ReviewWindowRegistration.h"

#include "core/WindowRegistry.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowLoader.h"
#include "testsupport/ProgramTest.h"

namespace {

QString gProbeReviewNo;

// A review window of a type registered from outside stock, as the
// movement documents register theirs.
class ProbeReviewWindow : public Window {
    Q_OBJECT
public:
    ProbeReviewWindow() : shown(gProbeReviewNo) {}
    // Copied once at construction, so a later change of the global would show up as a difference
    // between the two.
    const QString shown;
};

} // namespace

class ReviewOpenerTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        RegisterWindow(QStringLiteral("ProbeReviewWindow"), [] {
            WindowLoader::loadModeless(QStringLiteral("ProbeReviewWindow"), [] { return new ProbeReviewWindow; });
        });
        RegisterReviewOpener(5, [](const QString& number) {
            return OpenReviewWindow(QStringLiteral("ProbeReviewWindow"), gProbeReviewNo, number);
        });
    }
    static ProbeReviewWindow* probe() { return openWindow<ProbeReviewWindow>("ProbeReviewWindow"); }
};

TEST_P(ReviewOpenerTest, SecondDocumentIsRefusedWhileTheWindowShowsTheFirst)
{
    ASSERT_TRUE(OpenReviewWindowForType(QStringLiteral("5"), QStringLiteral("DBD1")));
    ASSERT_NE(probe(), nullptr);
    EXPECT_EQ(probe()->shown, QStringLiteral("DBD1"));

    // The refusal must leave the global alone as well, since the open window still belongs to
    // DBD1.
    EXPECT_FALSE(OpenReviewWindowForType(5, QStringLiteral("DBD2")));
    EXPECT_EQ(boxes.texts(), Texts({"正在查看其它单据,请处理完后再操作!"}));
    EXPECT_EQ(gProbeReviewNo, QStringLiteral("DBD1"));
    ASSERT_NE(probe(), nullptr);
    EXPECT_EQ(probe()->shown, QStringLiteral("DBD1"));

    probe()->close();
    settle();
    ASSERT_TRUE(OpenReviewWindowForType(5, QStringLiteral("DBD2")));
    ASSERT_NE(probe(), nullptr);
    EXPECT_EQ(probe()->shown, QStringLiteral("DBD2"));
    EXPECT_EQ(boxes.texts().size(), 1);
}

TEST_P(ReviewOpenerTest, TypesWithoutReviewWindowDoNothing)
{
    // Besides types without an opener, texts that are not wholly a number open nothing: "5x" is
    // not taken as 5.
    for (const char* type : {"4", "15", "0", "", "五", "5x"})
        EXPECT_FALSE(OpenReviewWindowForType(QString::fromUtf8(type), QStringLiteral("X1"))) << type;
    EXPECT_EQ(probe(), nullptr);
    EXPECT_TRUE(boxes.texts().isEmpty());
    for (int type : {1, 2, 7, 8, 9, 10, 11, 12})
        EXPECT_TRUE(HasReviewOpener(type)) << type;
}

SK_INSTANTIATE_BACKENDS(ReviewOpenerTest);

#include "ReviewOpenerTest.moc"
