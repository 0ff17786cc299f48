// Commands inside windows that open a window the main windows open only
// after a right check: each asks the same right, so that a user refused at
// the menu cannot walk around it.
#include <QAction>
#include <QRegularExpression>
#include <QSet>

#include <vector>

#include <gtest/gtest.h>

#include "access/InitialAdministrator.h"
#include "movements/DocumentQueryWindow.h"
#include "movements/MyDocumentsWindow.h"
#include "movements/StockStatusWindow.h"
#include "platform/testing/SourceFiles.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowLoader.h"
#include "program/AllWindows.h"
#include "assets/AssetMainCommands.h"
#include "shell/NavigationCommands.h"
#include "core/RightCheck.h"
#include "core/WindowRegistry.h"
#include "testsupport/ProgramTest.h"

namespace {

// The window a command is run in. openHolder() turns each value into a fresh window; a new value
// needs a case there.
enum class Holder { StockStatus, DocumentQuery, MyDocuments };
enum class Trigger { Toolbar, Menu };

// One command to walk. Source and target together make the key that the source scan is compared
// by; holder, trigger and command tell run() what to press; right is the one taken away for the
// refused attempt.
struct Opener {
    const char* source;  // the file that holds the command
    Holder holder;
    Trigger trigger;
    const char* command;  // toolbar caption or menu item
    const char* target;   // the window it opens
    const char* right;
};

// Each row is one round of the walk. The two document windows share a source file, so its six
// commands stand here once for each of them: the 14 rows give 8 different sites in the scan test,
// as a set folds the repeats.
const Opener kOpeners[] = {
    {"movements/StockStatusWindow.cpp", Holder::StockStatus, Trigger::Toolbar, "物品调拨", "TransferWindow", "33"},
    {"movements/StockStatusWindow.cpp", Holder::StockStatus, Trigger::Toolbar, "仓库盘点", "StocktakingWindow", "36"},
    {"movements/DocumentListWindow.cpp", Holder::DocumentQuery, Trigger::Toolbar, "物品调拨", "TransferWindow", "33"},
    {"movements/DocumentListWindow.cpp", Holder::DocumentQuery, Trigger::Toolbar, "仓库盘点", "StocktakingWindow", "36"},
    {"movements/DocumentListWindow.cpp", Holder::DocumentQuery, Trigger::Menu, "销售出库", "SalesIssueWindow", "56"},
    {"movements/DocumentListWindow.cpp", Holder::DocumentQuery, Trigger::Menu, "采购退货", "PurchaseReturnWindow", "57"},
    {"movements/DocumentListWindow.cpp", Holder::DocumentQuery, Trigger::Menu, "生产资料", "MaterialIssueWindow", "58"},
    {"movements/DocumentListWindow.cpp", Holder::DocumentQuery, Trigger::Menu, "其它出库", "OtherIssueWindow", "59"},
    {"movements/DocumentListWindow.cpp", Holder::MyDocuments, Trigger::Toolbar, "物品调拨", "TransferWindow", "33"},
    {"movements/DocumentListWindow.cpp", Holder::MyDocuments, Trigger::Toolbar, "仓库盘点", "StocktakingWindow", "36"},
    {"movements/DocumentListWindow.cpp", Holder::MyDocuments, Trigger::Menu, "销售出库", "SalesIssueWindow", "56"},
    {"movements/DocumentListWindow.cpp", Holder::MyDocuments, Trigger::Menu, "采购退货", "PurchaseReturnWindow", "57"},
    {"movements/DocumentListWindow.cpp", Holder::MyDocuments, Trigger::Menu, "生产资料", "MaterialIssueWindow", "58"},
    {"movements/DocumentListWindow.cpp", Holder::MyDocuments, Trigger::Menu, "其它出库", "OtherIssueWindow", "59"},
};

// Openers of guarded windows that the walk does not drive, with why.
struct Unwalked {
    const char* source;
    const char* target;
    const char* reason;
};
const Unwalked kUnwalked[] = {
    {"assets/AssetMainCommands.cpp", "AssetDeleteWindow",
     "the action of the asset toolbar's 删除, whose table entry asks right 15 before it runs"},
};

using Commands = std::vector<NavigationCommand>;

// The windows that every menu, tile and toolbar opens only after a right.
QSet<QString> GuardedWindows()
{
    // Two sets, as one window may stand in several tables. A name opened with right 33 in a menu
    // and with an empty right on a tile lands in both.
    QSet<QString> guarded;
    QSet<QString> open;
    for (const Commands* table : {&WarehouseMenuCommands(), &WarehouseTileCommands(), &AssetMenuCommands(),
                                  &AssetToolbarCommands(), &AssetWarehouseToolbarCommands()})
        for (const NavigationCommand& command : *table)
            for (const QString& name : command.action.opens())
                (command.right.isEmpty() ? open : guarded).insert(name);
    // One entry without a right is enough to take the window out: whoever may open it freely
    // somewhere walks around nothing elsewhere.
    return guarded - open;
}

QString site(const QString& source, const QString& target)
{
    return source + QStringLiteral(" -> ") + target;
}

// Every written-out opener, outside the navigation tables, of a guarded window.
QSet<QString> OpenersOfGuardedWindows()
{
    const QSet<QString> guarded = GuardedWindows();
    // By the name written out, or by the window's own constant: every window
    // is registered under its class's name. OpenWindowWithRight names the
    // right first.
    static const QRegularExpression open(QStringLiteral(
        R"re(\bOpenWindow(?:WithRight\s*\([^,]*,|\s*\()\s*(?:(?:QStringLiteral\s*\()?\s*"([^"]+)"|(\w+)::kWindowName\b))re"));
    QSet<QString> sites;
    for (const SourceFile& source : ProgramSourceFiles(QStringLiteral(SK_SOURCE_DIR))) {
        // The tables are where the rights are written down; their openers are what the guarded set
        // is made from, so counting them here would make each of them a site to list.
        if (source.path.endsWith(QStringLiteral("shell/NavigationCommands.cpp")))
            continue;
        // The whole text is searched at once, not line by line, so a call broken after its bracket
        // is still found: \s also matches a line end.
        for (auto m = open.globalMatch(source.text); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            // One of the two groups is filled for each match. OpenWindow("TransferWindow") fills
            // the first, OpenWindow(TransferWindow::kWindowName) the second, and both give
            // TransferWindow.
            const QString target = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
            if (guarded.contains(target))
                sites.insert(site(source.path, target));
        }
    }
    return sites;
}

// Every right but one.
QString RightsWithout(const QString& right)
{
    // The rights are split before one is removed, so whole numbers are compared: 11$33$36 without
    // 33 becomes 11$36, and a right that is merely part of a longer number is left alone.
    QStringList rights = QString::fromUtf8(kAdministratorRights).split(u'$');
    rights.removeAll(right);
    return rights.join(u'$');
}

// Logs users in and presses commands in real holder windows, while the windows they would open are
// replaced by recorders that write to `opened`.
class RightsWalk : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A fatal failure or a skip in the base SetUp leaves that function but not this one, so it
        // is asked for here before more is set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The order matters: the real windows are registered first and the recorders after them,
        // under the same names, so that the recorders are what a command reaches.
        ClearWindowRegistry();
        RegisterAllWindows();
        // The targets only say that they were opened.
        for (const Opener& opener : kOpeners) {
            const QString target = QString::fromUtf8(opener.target);
            // The name is captured by value, as the local string is gone after this round of the
            // loop.
            RegisterWindow(target, [this, target] { opened << target; });
        }
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        // The recorders hold a pointer to this fixture, so they must not stay registered once it
        // is destroyed.
        ClearWindowRegistry();
    }

    static Window* openHolder(Holder holder)
    {
        switch (holder) {
        case Holder::StockStatus:
            return WindowLoader::loadModeless(new StockStatusWindow);
        case Holder::DocumentQuery:
            return WindowLoader::loadModeless(new DocumentQueryWindow);
        case Holder::MyDocuments:
            return WindowLoader::loadModeless(new MyDocumentsWindow);
        }
        // Reached only by a value outside the enumeration; the test then stops at its check of the
        // holder.
        return nullptr;
    }

    // Returns whether the command was found and pressed, not whether it opened anything. A renamed
    // caption thus shows as "no such command" instead of passing for a refusal.
    static bool run(Window& window, const Opener& opener)
    {
        const QString command = QString::fromUtf8(opener.command);
        if (opener.trigger == Trigger::Menu) {
            // The menu belongs to the document lists; a Menu row with another holder gives null
            // here and so false.
            auto* list = qobject_cast<DocumentListWindow*>(&window);
            QAction* action = list ? list->menuAction(command) : nullptr;
            if (!action)
                return false;
            action->trigger();
            return true;
        }
        auto* toolbar = window.findChild<ToolBar*>();
        // A window without a toolbar ends the loop before its first round, and false is returned.
        for (int i = 0; toolbar && i < toolbar->buttonCount(); ++i)
            if (toolbar->buttonCaption(i) == command) {
                // The signal is sent with the button's index, as a click would send it, so no
                // mouse position is needed.
                emit toolbar->buttonClicked(i);
                return true;
            }
        return false;
    }

    QStringList opened;
};

} // namespace

// Compares the table with the sources in both directions: a new opener must be listed, and a
// listed one must still exist. It has no fixture, so it fills and empties the registry itself.
TEST(RightsWalkOpeners, EveryOpenerOfAGuardedWindowIsWalkedOrNamed)
{
    ClearWindowRegistry();
    RegisterAllWindows();
    const QSet<QString> guarded = GuardedWindows();
    // With an empty guarded set nothing would be found and the loop over the finds would pass
    // without checking anything; a window known to be guarded rules that out.
    ASSERT_TRUE(guarded.contains(QStringLiteral("TransferWindow"))) << "the tables were not read";
    QSet<QString> listed;
    for (const Opener& opener : kOpeners)
        listed.insert(site(QString::fromUtf8(opener.source), QString::fromUtf8(opener.target)));
    for (const Unwalked& entry : kUnwalked)
        listed.insert(site(QString::fromUtf8(entry.source), QString::fromUtf8(entry.target)));
    const QSet<QString> found = OpenersOfGuardedWindows();
    // The same precaution for the scan: a wrong source directory would give no sites, which the
    // first loop would accept.
    ASSERT_TRUE(found.contains(site(QStringLiteral("movements/StockStatusWindow.cpp"), QStringLiteral("TransferWindow"))))
        << "the sources were not read";
    for (const QString& s : found)
        EXPECT_TRUE(listed.contains(s)) << s.toStdString() << " opens a guarded window: walk it or name why not";
    // The lists' pop-up menu opens the issue windows by a name taken from the
    // document type, which the scan cannot see; the walk shows those open.
    for (const Opener& opener : kOpeners) {
        const QString s = site(QString::fromUtf8(opener.source), QString::fromUtf8(opener.target));
        EXPECT_TRUE(opener.trigger == Trigger::Menu || found.contains(s))
            << s.toStdString() << " opens nothing any more: delete its line";
    }
    // These rows get no exception for menus: each must be found by the scan.
    for (const Unwalked& entry : kUnwalked) {
        const QString s = site(QString::fromUtf8(entry.source), QString::fromUtf8(entry.target));
        EXPECT_TRUE(found.contains(s)) << s.toStdString() << " opens nothing any more: delete its line";
    }
    ClearWindowRegistry();
}

// Each row is run twice in the same open window, first by a user who lacks just that right, then
// with the full set.
TEST_P(RightsWalk, WithoutTheRightNothingOpensAndWithItTheWindowDoes)
{
    for (const Opener& opener : kOpeners) {
        const QString right = QString::fromUtf8(opener.right);
        SCOPED_TRACE(std::string(opener.command) + " in " + opener.source + " (right " + opener.right + ")");
        logIn(QStringLiteral("1000002"), QStringLiteral("张三"), RightsWithout(right));
        Window* holder = openHolder(opener.holder);
        ASSERT_TRUE(holder);
        opened.clear();
        // Boxes of earlier rounds stay in the list, so its length is noted and only what comes
        // after is compared: with 3 texts before, mid(3) gives those of this press.
        const qsizetype shownBefore = boxes.texts().size();
        ASSERT_TRUE(run(*holder, opener)) << "no such command";
        EXPECT_EQ(opened, QStringList{});
        // Exactly one box, the refusal; a second message or a silent return would both fail.
        EXPECT_EQ(boxes.texts().mid(shownBefore), QStringList{kRightRefusedText});

        // The holder stays open while the rights change, so the command must ask at the press and
        // not remember what held when its window was opened.
        logIn(QStringLiteral("1000002"), QStringLiteral("张三"), QString::fromUtf8(kAdministratorRights));
        ASSERT_TRUE(run(*holder, opener));
        EXPECT_EQ(opened, QStringList{QString::fromUtf8(opener.target)});
        holder->close();
        settle();
    }
}

// The parameterised test runs once for each backend named by this macro; the plain scan test above
// does not depend on it.
SK_INSTANTIATE_BACKENDS(RightsWalk);
