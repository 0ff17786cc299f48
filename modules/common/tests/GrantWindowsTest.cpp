#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

#include "modules/common/Grants.h"
#include "modules/common/tests/ModulesTest.h"
#include "testsupport/LockWaiter.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/Window.h"

namespace {

// Two companies, a department listed before its parent department, one
// whose parent is nowhere, and active employees in them.
class GrantWindowsTest : public ModulesTest {
protected:
    void SetUp() override
    {
        ModulesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        logIn("1000001", "管理员");
        exec("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司'), ('20002', '分公司')");
        exec("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30002', '采购一组', '30001'), "
             "('30001', '采购部', '20001'), ('30009', '失联部', '39999')");
        exec("INSERT INTO 员工信息 (编号, 名称, 离职, 级别, 上级, 商品权限) VALUES "
             "('1000011', '王五', 0, 1, '30001', NULL), ('1000012', '赵六', 0, 1, '20001', '1,2'), "
             "('1000013', '孙七', 0, 1, '30009', ',1,3,'), ('1000014', '周八', 1, 1, '20001', '3'), "
             "('1000015', 'admin', 0, 1, '20001', '3')");
        exec("INSERT INTO 仓库信息 (编号, 名称) VALUES ('5', '二号库'), ('6', '六号库')");
        exec("INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES ('5', '1000012'), ('5', '1000013'), "
             "('6', '1000013')");
    }

    // Runs `save` on a second client while this one's open transaction holds
    // what it writes, then commits: on PostgreSQL the save starts first and
    // the commit waits until it waits for this transaction; an SQLite writer
    // cannot be seen waiting, so there the save comes after the commit. The
    // save's error text when it failed, empty when it saved.
    QString saveWhileHeld(const std::function<bool(Connection& second)>& save)
    {
        bool saved = false;
        QString error;
        std::unique_ptr<QThread> other(QThread::create([&] {
            Connection second;
            if (!openAnother(second)) {
                error = second.errorText();
                return;
            }
            saved = save(second);
            error = second.errorText();
        }));
        if (onSqlite()) {
            EXPECT_TRUE(conn.commitTrans());
            other->start();
        } else {
            other->start();
            EXPECT_TRUE(WaitForLockWaiter(conn)) << "the other save did not wait for this one";
            EXPECT_TRUE(conn.commitTrans());
        }
        EXPECT_TRUE(other->wait(QDeadlineTimer(60000)));
        return saved ? QString() : error + QStringLiteral(" (not saved)");
    }

    // A real double click on a data row (or the caption row, 0) of a grid.
    static void doubleClick(FlexGrid& grid, int row)
    {
        int col = 0;
        while (col < grid.Cols() && grid.ColHidden(col))
            ++col;
        QTableView* view = grid.view();
        if (row == 0) {
            QWidget* header = view->horizontalHeader()->viewport();
            QTest::mouseDClick(header, Qt::LeftButton, {}, QPoint(10, 5));
            return;
        }
        view->scrollTo(view->model()->index(row - grid.FixedRows(), col));
        const QPoint at = grid.cellRect(row, col).center() - view->viewport()->mapTo(&grid, QPoint());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    static int rowOf(FlexGrid& grid, const char* name)
    {
        return grid.FindRow(QString::fromUtf8(name), 1, 2);
    }
    static QStringList shownNames(FlexGrid& grid)
    {
        QStringList names;
        for (int r = 1; r < grid.Rows(); ++r) {
            if (!grid.RowHidden(r))
                names << grid.TextMatrix(r, 2);
        }
        names.sort();
        return names;
    }
    QStringList grantsOf(const char* warehouse)
    {
        return column(QStringLiteral("SELECT 员工编号 FROM 仓库查看权限 WHERE 仓库编号 = ? ORDER BY 员工编号"),
                      {QString::fromUtf8(warehouse)});
    }
};

} // namespace

// Adding one employee, removing another and removing then re-adding a third
// is stored in one go with its log row; other warehouses keep their grants.
TEST_P(GrantWindowsTest, WarehouseGrantsAreStoredTogetherWithTheirLogRow)
{
    CodeName warehouse{QStringLiteral("5"), QStringLiteral("二号库")};
    bool closedBySave = false;
    windows.onModal(QStringLiteral("WarehouseGrantWindow"), [&](Window& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("赋予权限"));
        EXPECT_EQ(Control<QLabel>(w, "Label_TitleBG")->text(),
                  QStringLiteral("　 仓库授权(二号库)　取得授权后才能对仓库操作或查看"));
        auto* candidates = Control<FlexGrid>(w, "candidates");
        auto* granted = Control<FlexGrid>(w, "granted");
        EXPECT_EQ(shownNames(*candidates), Texts({"孙七", "王五", "赵六"})) << "no one who left, not admin";
        EXPECT_EQ(shownNames(*granted), Texts({"孙七", "赵六"}));
        EXPECT_TRUE(granted->ColHidden(0)) << "编号 is hidden";

        doubleClick(*candidates, rowOf(*candidates, "王五"));
        doubleClick(*granted, rowOf(*granted, "孙七"));
        doubleClick(*granted, rowOf(*granted, "赵六"));
        doubleClick(*candidates, rowOf(*candidates, "赵六"));
        doubleClick(*candidates, rowOf(*candidates, "王五"));  // already there: nothing changes
        doubleClick(*candidates, 0);                          // the caption row: nothing
        EXPECT_EQ(shownNames(*granted), Texts({"王五", "赵六"}));
        EXPECT_EQ(granted->Rows(), 4);
        Control<PictureButton>(w, "Button_确定")->click();
        closedBySave = w.isClosing();
    });
    open(QStringLiteral("storegrant"), &warehouse);
    EXPECT_TRUE(closedBySave);
    EXPECT_EQ(grantsOf("5"), Texts({"1000011", "1000012"}));
    EXPECT_EQ(grantsOf("6"), Texts({"1000013"}));
    EXPECT_EQ(logEvents(), Texts({"设置仓库权限：二号库"}));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'\n').toStdString();
}

// A statement that fails rolls back the grants and the log row; the window
// stays open with its working copy, and a second try stores it.
TEST_P(GrantWindowsTest, FailedSaveKeepsTheWindowAndStoresNothing)
{
    CodeName warehouse{QStringLiteral("5"), QStringLiteral("二号库")};
    failOn(QStringLiteral("仓库查看权限"), QStringLiteral("INSERT"), QStringLiteral("授权表已锁定"));
    windows.onModal(QStringLiteral("WarehouseGrantWindow"), [&](Window& w) {
        auto* candidates = Control<FlexGrid>(w, "candidates");
        auto* granted = Control<FlexGrid>(w, "granted");
        doubleClick(*granted, rowOf(*granted, "孙七"));
        doubleClick(*candidates, rowOf(*candidates, "王五"));
        Control<PictureButton>(w, "Button_确定")->click();
        EXPECT_FALSE(w.isClosing()) << "the window stays";
        EXPECT_EQ(grantsOf("5"), Texts({"1000012", "1000013"}));
        EXPECT_TRUE(logEvents().isEmpty());
        EXPECT_EQ(shownNames(*granted), Texts({"王五", "赵六"}));

        allowAgain(QStringLiteral("仓库查看权限"));
        Control<PictureButton>(w, "Button_确定")->click();
        EXPECT_TRUE(w.isClosing());
    });
    open(QStringLiteral("storegrant"), &warehouse);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("授权表已锁定"))) << boxes.texts()[0].toStdString();
    EXPECT_EQ(boxes.shown()[0].flags, 64);
    EXPECT_EQ(grantsOf("5"), Texts({"1000011", "1000012"}));
    EXPECT_EQ(logEvents(), Texts({"设置仓库权限：二号库"}));
}

// The comma list of an employee's categories after granting or taking away
// category 3.
TEST_P(GrantWindowsTest, CategoryListEdits)
{
    struct Case {
        const char* before;  // nullptr: NULL
        bool removed;
        const char* after;
    };
    const Case cases[] = {
        {nullptr, false, "3"}, {"1,2", false, ",1,2,3"}, {",1,3,", true, ",1"},
        {"3,5", true, ",5,"},  {nullptr, true, nullptr}, {"3", false, ",3"},
    };
    CodeName category{QStringLiteral("3"), QStringLiteral("五金")};
    for (const Case& c : cases) {
        exec(QStringLiteral("UPDATE 员工信息 SET 商品权限 = ? WHERE 编号 = '1000011'"),
             {c.before ? QVariant(QString::fromUtf8(c.before)) : QVariant()});
        ASSERT_TRUE(SaveCategoryGrants(conn, gCurrentUser, category, {{QStringLiteral("1000011"), c.removed}}))
            << conn.errorText().toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT 商品权限 FROM 员工信息 WHERE 编号 = '1000011'")),
                  QStringList{c.after ? QString::fromUtf8(c.after) : QStringLiteral("NULL")})
            << (c.before ? c.before : "NULL") << (c.removed ? " -3" : " +3");
    }
    EXPECT_EQ(logEvents().size(), 6);
}

// Two administrators granting categories 3 and 5 to one employee at the same
// moment: the second waits for the first and both grants stay.
TEST_P(GrantWindowsTest, ConcurrentCategoryGrantsKeepBoth)
{
    exec(QStringLiteral("UPDATE 员工信息 SET 商品权限 = '1' WHERE 编号 = '1000011'"));
    ASSERT_TRUE(conn.beginTrans());
    ASSERT_TRUE(SaveCategoryGrants(conn, gCurrentUser, {QStringLiteral("3"), QStringLiteral("甲")},
                                   {{QStringLiteral("1000011"), false}}));
    const QString otherError = saveWhileHeld([](Connection& second) {
        return SaveCategoryGrants(second, UserRecord{}, {QStringLiteral("5"), QStringLiteral("乙")},
                                  {{QStringLiteral("1000011"), false}});
    });
    EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    const QString list = column(QStringLiteral("SELECT 商品权限 FROM 员工信息 WHERE 编号 = '1000011'")).value(0);
    EXPECT_EQ(list, QStringLiteral(",1,3,5")) << list.toStdString();
}

// Two administrators granting one warehouse to one employee at the same
// moment: the grant is stored once.
TEST_P(GrantWindowsTest, ConcurrentWarehouseGrantsStoreOneRow)
{
    const CodeName warehouse{QStringLiteral("6"), QStringLiteral("六号库")};
    const std::vector<GrantRow> grant{{QStringLiteral("1000011"), false}};
    ASSERT_TRUE(conn.beginTrans());
    ASSERT_TRUE(SaveWarehouseGrants(conn, gCurrentUser, warehouse, grant));
    // Without one key the other save does not wait on PostgreSQL: it stores a second row.
    const QString otherError = saveWhileHeld(
        [&](Connection& second) { return SaveWarehouseGrants(second, UserRecord{}, warehouse, grant); });
    EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    EXPECT_EQ(grantsOf("6"), Texts({"1000011", "1000013"}));
}

// The category window lists the holders of the category as a whole list
// element, places departments under parents listed after them, files the
// orphans under "未知分类" and shows the help text.
TEST_P(GrantWindowsTest, CategoryWindowTreeHoldersAndHelp)
{
    CodeName category{QStringLiteral("3"), QStringLiteral("五金")};
    windows.onModal(QStringLiteral("CategoryGrantWindow"), [&](Window& w) {
        EXPECT_EQ(Control<QLabel>(w, "Label_TitleBG")->text(), QStringLiteral("　 商品分类授权(五金)"));
        auto* granted = Control<FlexGrid>(w, "granted");
        EXPECT_EQ(shownNames(*granted), Texts({"孙七"})) << "',1,3,' holds 3; '1,2' does not; 周八 has left";

        auto* tree = Control<TreeBox>(w, "树型框1");
        QStringList placed;
        for (int i = 0; i < tree->nodeCount(); ++i) {
            const int parent = tree->parentPosition(i);
            placed << tree->node(i)->text(0) + QStringLiteral("<") + (parent < 0 ? QString() : tree->node(parent)->text(0));
        }
        EXPECT_EQ(placed, Texts({"所有公司<", "总公司<所有公司", "采购部<总公司", "采购一组<采购部", "分公司<所有公司",
                                 "未知分类<所有公司", "失联部<未知分类"}));
        auto* candidates = Control<FlexGrid>(w, "candidates");
        tree->setCurrentPosition(2);  // 采购部
        EXPECT_EQ(shownNames(*candidates), Texts({"王五"}));
        tree->setCurrentPosition(1);  // 总公司: only its own employees
        EXPECT_EQ(shownNames(*candidates), Texts({"赵六"}));
        Control<PictureButton>(w, "Button_帮助")->click();
        Control<PictureButton>(w, "Button_关闭")->click();
    });
    open(QStringLiteral("goodsgrant"), &category);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("帮助"));
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("选中想授权的员工后双击加入授权")));
    EXPECT_TRUE(logEvents().isEmpty()) << "closing stores nothing";

    // Without a target the module shows its own empty record again.
    windows.onModal(QStringLiteral("CategoryGrantWindow"), [&](Window& w) {
        EXPECT_EQ(Control<QLabel>(w, "Label_TitleBG")->text(), QStringLiteral("　 商品分类授权()"));
    });
    open(QStringLiteral("goodsgrant"));
}

SK_INSTANTIATE_BACKENDS(GrantWindowsTest);
