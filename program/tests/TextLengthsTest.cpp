// Every box and editable cell whose text is stored in a column of declared
// length stops at that length while typed, the same on both backends, and
// what it holds is stored whole: a name one character too long never reaches
// PostgreSQL to be refused there, nor SQLite to be kept longer than the other.
#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "access/AccessGlobals.h"
#include "access/EmployeeManagerWindow.h"
#include "access/EmployeePicker.h"
#include "access/FlowDesignerWindow.h"
#include "assets/AssetDisposalWindow.h"
#include "assets/AssetEditMainPage.h"
#include "assets/AssetEditWindow.h"
#include "assets/AssetLoanWindow.h"
#include "assets/AssetOperations.h"
#include "assets/AssetPictureWindow.h"
#include "assets/AssetRepairWindow.h"
#include "assets/AssetReturnWindow.h"
#include "assets/AssetTransferWindow.h"
#include "assets/CustomFieldWindows.h"
#include "assets/tests/AssetOperationsFixture.h"
#include "masterdata/CategoryDialogs.h"
#include "masterdata/DictionaryDialogs.h"
#include "masterdata/GoodsCatalogue.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/OrgUnitDialogs.h"
#include "masterdata/PackageEditWindow.h"
#include "masterdata/PartnerEditWindow.h"
#include "masterdata/PartnerManagerWindow.h"
#include "masterdata/WarehouseDialogs.h"
#include "movements/AssemblyWindow.h"
#include "movements/DamageWindow.h"
#include "movements/RequisitionWindow.h"
#include "movements/TransferWindow.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/Decimal4.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"
#include "program/AllWindows.h"
#include "program/tests/AssetWindowsFixture.h"
#include "schema/ColumnLengths.h"
#include "stock/EntryState.h"
#include "stock/StockEntryWindow.h"
#include "assets/AssetMainWindow.h"
#include "core/WindowRegistry.h"
#include "testsupport/GridClicks.h"

namespace {

// Types into a box one character more than its column keeps; the box then
// holds what the save is to store.
using TypeInto = std::function<void(QLineEdit*)>;

// One control and the way to it. `act` does everything from opening the window to saving; it is
// handed the typing as a function, since the right moment to type is often inside a modal window.
struct LengthRow {
    const char* control;
    int length;
    // Opens the window, types into the control through `type`, saves.
    std::function<void(const TypeInto& type)> act;
    // The stored text, newest first; nullptr where another window stores it.
    const char* stored;
};

// Opens windows as the program does and saves through their own buttons. The records added in
// SetUp serve single rows of windowRows(), and SaveWalks builds on the same helpers.
class TextLengths : public AssetWindowsTest {
protected:
    TextLengths() : AssetWindowsTest("12$15$18$20$22$23$28$45") {}

    void SetUp() override
    {
        AssetWindowsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A package holding one piece of 13000010, so that the contents grid has a first line
        // whose remark can be edited.
        exec("INSERT INTO 商品信息 (编号, 名称, 级别, 上级) VALUES ('13000015', '工具包', 2, '13000001')");
        exec("INSERT INTO 包裹信息 (包裹编号, 物品编号, 数量) VALUES ('13000015', '13000010', 1)");
        // An open loan of two pieces, of which openReturnOfL1() gives back one. The row for new
        // loans leaves L1 out of its query.
        exec("INSERT INTO 资产借还信息 (编号, 资产编号, 借出日期, 借用数量, 是否归还, 借用人) "
             "VALUES ('L1', 'A001', '2026-12-01 00:00:00', 2, 0, '李四')");
    }

    // The name a window is opened by may differ from its class: OpenAssetTransfer opens
    // AssetTransferWindow. Returns null if no such window is open or it is of another class, so
    // callers check it.
    template <typename W>
    W* openByName(const char* opener, const char* className)
    {
        OpenWindow(QString::fromUtf8(opener));
        settle();
        return qobject_cast<W*>(WindowLoader::findOpen(QString::fromUtf8(className)));
    }

    // A modal name dialog of the class: typed into, then confirmed.
    template <typename W>
    void inNameDialog(const char* className, const TypeInto& type, const std::function<W*()>& make,
                      const std::function<void(W&)>& before = {})
    {
        // The handler must be in place before loadModal() runs, as the call does not come back
        // until the dialog is closed; the typing and the click happen inside it.
        windows.onModal(QString::fromUtf8(className), [&](Window& w) {
            auto& dialog = static_cast<W&>(w);
            // An empty function means that the dialog needs nothing else filled in.
            if (before)
                before(dialog);
            type(dialog.编辑框1);
            dialog.按钮1->click();
        });
        // The dialog is made here and not by the caller, after the handler is set. The references
        // the handler holds stay valid, since the call ends before this function does.
        WindowLoader::loadModal(make());
    }

    // The editor of a grid cell the user double-clicked.
    static QLineEdit* cellEditor(FlexGrid& grid, int row, int col)
    {
        // The row counts the heading, the model does not: grid row 1 is model row 0. Null comes
        // back if the cell does not open an editor or the editor is no line edit.
        DoubleClickGridRow(grid, row, col);
        if (!grid.isEditing())
            return nullptr;
        return qobject_cast<QLineEdit*>(grid.view()->indexWidget(grid.view()->model()->index(row - 1, col)));
    }

    // A member, as the rows use the fixture's windows, boxes and input answers through `this`;
    // they must not outlive it.
    std::vector<LengthRow> windowRows();

    // The return window of loan L1, one piece to return.
    AssetReturnWindow* openReturnOfL1()
    {
        // The window takes its loan from this global, so it is set before the window is made.
        gReturnLoanNo = QStringLiteral("L1");
        WindowLoader::loadModeless(new AssetReturnWindow);
        settle();
        auto* w = openWindow<AssetReturnWindow>(AssetReturnWindow::kWindowName);
        // One of the two pieces lent, so the return is a partial one. If the window did not open,
        // null is passed on for the caller to check.
        if (w)
            w->Edit_现还数量->setText(QStringLiteral("1"));
        return w;
    }
};

std::vector<LengthRow> TextLengths::windowRows()
{
    // The queries put the newest row first and the test reads the first value, so seeded rows and
    // those of earlier entries do not disturb. Where no order is given, the condition or the empty
    // table leaves one row to find.
    return {
        {"单位 名称", 50,
         [this](const TypeInto& type) {
             inNameDialog<UnitAddWindow>("UnitAddWindow", type, [] { return new UnitAddWindow; });
         },
         "SELECT 名称 FROM 单位信息 ORDER BY ID DESC"},
        {"资产类别 名称", 100,
         [this](const TypeInto& type) {
             inNameDialog<AssetCategoryAddWindow>("AssetCategoryAddWindow", type,
                                                  [] { return new AssetCategoryAddWindow; });
         },
         "SELECT 名称 FROM 资产类别 ORDER BY ID DESC"},
        {"公司名", 100,
         [this](const TypeInto& type) {
             inNameDialog<CompanyAddWindow>("CompanyAddWindow", type, [] { return new CompanyAddWindow; });
         },
         "SELECT 名称 FROM 公司信息 ORDER BY ID DESC"},
        {"部门名", 100,
         [this](const TypeInto& type) {
             // The parent is passed through a global, as for the loan, and must be set before the
             // dialog is made.
             gNewOrgUnitParent = 20001;
             inNameDialog<OrgUnitAddWindow>("OrgUnitAddWindow", type, [] { return new OrgUnitAddWindow(nullptr); });
         },
         "SELECT 名称 FROM 部门信息 ORDER BY ID DESC"},
        {"仓库名称", 100,
         [this](const TypeInto& type) {
             // The question comes up during the save, inside the modal call, so its answer has to
             // be waiting beforehand.
             boxes.answer(MessageBoxService::Yes);  // every employee sees it
             inNameDialog<WarehouseAddWindow>("WarehouseAddWindow", type, [] { return new WarehouseAddWindow; },
                                              [](WarehouseAddWindow& w) { w.Cb_公司->setCurrentIndex(0); });
         },
         "SELECT 名称 FROM 仓库信息 ORDER BY ID DESC"},
        {"商品分类名", 200,
         [this](const TypeInto& type) {
             gNewCategoryParent = 13000001;
             // Written out instead of using inNameDialog(), whose box is 编辑框1; here the box has
             // another name.
             windows.onModal(QStringLiteral("GoodsCategoryAddWindow"), [&](Window& w) {
                 auto& dialog = static_cast<GoodsCategoryAddWindow&>(w);
                 type(dialog.Edit_分类名);
                 dialog.按钮1->click();
             });
             WindowLoader::loadModal(new GoodsCategoryAddWindow(nullptr));
         },
         "SELECT 名称 FROM 商品信息 WHERE 级别 = 0 ORDER BY ID DESC"},
        {"供应商 地址", 200,
         [this](const TypeInto& type) {
             // The editor is reached as a user reaches it, through the manager's button, so two
             // windows are open and both have to be found.
             OpenPartnerManagerWindow();
             auto* manager = openWindow<PartnerManagerWindow>("PartnerManagerWindow");
             // A failed check leaves this function alone, not the test; the row then fails at its
             // stored text as well.
             ASSERT_TRUE(manager);
             manager->toolbarButton(QStringLiteral("添加"))->trigger();
             auto* editor = openWindow<PartnerEditWindow>("PartnerEditWindow");
             ASSERT_TRUE(editor);
             // The name is just filled in; the address is the box under test.
             editor->Edit_名称->setText(QStringLiteral("上海五金"));
             type(editor->Edit_地址);
             editor->Button_确认->click();
             // The manager is still open after the editor's save and is closed here, so that the
             // next row opens its own.
             manager->forceClose();
         },
         "SELECT 地址 FROM 供应商信息 WHERE 级别 = 1 ORDER BY ID DESC"},
        {"供应商 名称", 100,
         [this](const TypeInto& type) {
             OpenPartnerManagerWindow();
             auto* manager = openWindow<PartnerManagerWindow>("PartnerManagerWindow");
             ASSERT_TRUE(manager);
             manager->toolbarButton(QStringLiteral("添加"))->trigger();
             auto* editor = openWindow<PartnerEditWindow>("PartnerEditWindow");
             ASSERT_TRUE(editor);
             type(editor->Edit_名称);
             editor->Button_确认->click();
             manager->forceClose();
         },
         "SELECT 名称 FROM 供应商信息 WHERE 级别 = 1 ORDER BY ID DESC"},
        {"供应商分类 名称 (input box)", 100,
         [this](const TypeInto&) {
             // An input box has no line edit to type into, so `type` is not used. The answer is
             // one character over the length, and the stored name must still be the first 100.
             OpenPartnerManagerWindow();
             auto* manager = openWindow<PartnerManagerWindow>("PartnerManagerWindow");
             ASSERT_TRUE(manager);
             inputs.answer(QString(101, u'名'));
             manager->toolbarButton(QStringLiteral("添加分类"))->trigger();
             // Checked first, as back() on an empty list is undefined.
             ASSERT_FALSE(inputs.asked().empty());
             // The limit must have been passed to the input box itself, not just applied to the
             // text afterwards.
             EXPECT_EQ(inputs.asked().back().maxLength, 100);
             manager->forceClose();
         },
         "SELECT 名称 FROM 供应商信息 WHERE 级别 = 0 ORDER BY ID DESC"},
        {"全局定义 名称", 100,
         [this](const TypeInto& type) {
             // Emptied so that a number left from an earlier dialog is not taken up.
             gEditedCustomFieldNo.clear();
             windows.onModal(QStringLiteral("CustomFieldEditWindow"), [&](Window& w) {
                 auto& dialog = static_cast<CustomFieldEditWindow&>(w);
                 type(dialog.编辑框1);
                 dialog.按钮1->click();
             });
             WindowLoader::loadModal(new CustomFieldEditWindow);
         },
         "SELECT 名称 FROM 全局定义 ORDER BY ID DESC"},
        {"包裹 摘要 (cell)", 200,
         [this](const TypeInto& type) {
             gPackageEditItem.编号 = QStringLiteral("13000015");
             OpenPackageEditWindow();
             settle();
             auto* w = openWindow<PackageEditWindow>("PackageEditWindow");
             ASSERT_TRUE(w);
             FlexGrid& grid = *w->contentsGrid();
             QLineEdit* editor = cellEditor(grid, 1, 5);
             ASSERT_TRUE(editor);
             type(editor);
             // Return ends the editing and hands the text to the grid. Until then it stands in the
             // editor alone, where the save would not look.
             QTest::keyClick(editor, Qt::Key_Return);
             w->Button_确认->click();
             settle();
         },
         "SELECT 摘要 FROM 包裹信息 WHERE 包裹编号 = '13000015'"},
        {"流程名称", 100,
         [this](const TypeInto& type) {
             gEditedFlowId.clear();
             windows.onModal(QStringLiteral("FlowDesignerWindow"), [&](Window& w) {
                 auto& designer = static_cast<FlowDesignerWindow&>(w);
                 type(designer.Edit_流程名称);
                 // Closed without saving: this row shows just that the box stops, which is why it
                 // has no query.
                 designer.forceClose();
             });
             OpenWindow(QStringLiteral("FlowDesignerWindow"));
         },
         nullptr},
        {"修理原因", 200,
         [this](const TypeInto& type) {
             // The asset operations work on the row chosen in the list, so it is chosen before the
             // window is opened.
             list->setRow(1);
             OpenAssetRepair();
             settle();
             auto* w = openWindow<AssetRepairWindow>("AssetRepairWindow");
             ASSERT_TRUE(w);
             type(w->Edit_修理原因);
             boxes.answer(MessageBoxService::Yes);
             w->Button_保存->click();
             settle();
         },
         "SELECT 修理原因 FROM 维修信息 ORDER BY ID DESC"},
        {"转交人员", 50,
         [this](const TypeInto& type) {
             list->setRow(1);
             auto* w = openByName<AssetTransferWindow>("OpenAssetTransfer", "AssetTransferWindow");
             ASSERT_TRUE(w);
             // The click comes before the callback is called. The department is then handed over
             // directly, as the picker would do it, with its number and name.
             w->Button_选择部门1->click();
             gEmployeePickCallbackAlt({QStringLiteral("30004"), QStringLiteral("销售部")});
             type(w->Edit_转交人员);
             w->Button_保存->click();
             settle();
         },
         "SELECT 接收人员 FROM 转移日志 ORDER BY ID DESC"},
        {"借用人员", 50,
         [this](const TypeInto& type) {
             list->setRow(1);
             auto* w = openByName<AssetLoanWindow>("OpenAssetLoan", "AssetLoanWindow");
             ASSERT_TRUE(w);
             w->Button_选择部门1->click();
             gEmployeePickCallbackAlt({QStringLiteral("30004"), QStringLiteral("销售部")});
             // One piece to lend, so that the person is the one thing left to type.
             w->Edit_借出数量->setText(QStringLiteral("1"));
             type(w->Edit_借用人员);
             w->Button_保存->click();
             settle();
         },
         "SELECT 借用人 FROM 资产借还信息 WHERE 编号 <> 'L1'"},
        {"归还人员", 50,
         [this](const TypeInto& type) {
             auto* w = openReturnOfL1();
             ASSERT_TRUE(w);
             type(w->Edit_归还人员);
             w->Button_保存->click();
             settle();
         },
         "SELECT 归还人 FROM 归还日志"},
        {"清理方式 (editable list)", 50,
         [this](const TypeInto& type) {
             // Another asset than in the rows before, which have already repaired, transferred and
             // lent the first.
             list->setRow(2);
             auto* w = openByName<AssetDisposalWindow>("OpenAssetDisposal", "AssetDisposalWindow");
             ASSERT_TRUE(w);
             w->Edit_清理人员->setText(QStringLiteral("张三"));
             // An editable list keeps its typed text in a line edit of its own, so the keys go
             // there and not to the list.
             type(w->CB_清理方式->lineEdit());
             boxes.answer(MessageBoxService::Yes);
             w->Button_清理->click();
             settle();
         },
         "SELECT 清理方式 FROM 清理日志"},
        {"图片说明", 200,
         [this](const TypeInto& type) {
             gPictureMode = 1;
             windows.onModal(QStringLiteral("AssetPictureWindow"), [&](Window& w) {
                 auto& dialog = static_cast<AssetPictureWindow&>(w);
                 type(dialog.Edit_图片说明);
                 // As with the flow name, nothing is saved; that the typing took place is all this
                 // row can show.
                 dialog.forceClose();
             });
             WindowLoader::loadModal(new AssetPictureWindow);
         },
         nullptr},
        {"申领单 单据号", 50,
         [this](const TypeInto& type) {
             auto* w = openByName<RequisitionWindow>(RequisitionWindow::kWindowName, RequisitionWindow::kWindowName);
             ASSERT_TRUE(w);
             // One goods line, so that the requisition has something to save; only the document
             // number is typed.
             w->OnGoodsPicked({QStringLiteral("13000010"), QStringLiteral("打印机"), QString(), QStringLiteral("台"),
                               QStringLiteral("1"), QString(), QString(), QStringLiteral("1"), QString()});
             type(w->Edit_单号);
             boxes.answer(MessageBoxService::Yes);
             w->Button_保存->click();
             settle();
         },
         "SELECT 编号 FROM 申领单据"},
    };
}

} // namespace

// For each row, types one character too many, compares the box, then compares the database. Both
// are needed: a box may stop correctly while its save shortens the text.
TEST_P(TextLengths, BoxesStopAtTheirColumnsLengthAndWhatTheyHoldIsStoredWhole)
{
    for (const LengthRow& row : windowRows()) {
        SCOPED_TRACE(row.control);
        // The text expected in the box and in the table: for length 50, fifty times 名.
        const QString kept(row.length, u'名');
        bool typed = false;
        // Handed to the row as its `type`. A missing box ends just this function, so `typed` stays
        // false and shows that nothing was typed.
        row.act([&](QLineEdit* box) {
            ASSERT_NE(box, nullptr);
            box->setFocus();
            // The first key replaces whatever the window has put into the box, so the full length
            // is left for the typed text.
            box->selectAll();
            // Keys that carry a Chinese character each, as a user types them.
            for (int i = 0; i <= row.length; ++i)
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QStringLiteral("名"), Qt::NoModifier);
            // The loop runs to `<=`, so a length of 100 gets 101 keys and the last must have no
            // effect. Keys are used because the typing limit itself is under test.
            EXPECT_EQ(box->text(), kept);
            typed = true;
        });
        settle();
        if (row.stored) {
            // With no row stored, value(0) gives an empty text, so the check fails instead of
            // reading past the end.
            EXPECT_EQ(column(QString::fromUtf8(row.stored)).value(0), kept);
        } else {
            // Asked only where nothing is stored. The input box row never calls `type`, but it has
            // a query, which is its proof.
            EXPECT_TRUE(typed);
        }
        // A window left open could be found by the next row in place of its own.
        CloseProgramWindows();
    }
}

// Runs the typing test on each backend, as the lengths must hold on both.
SK_INSTANTIATE_BACKENDS(TextLengths);

// The walk that finds what a save stores: every free-text box and editable
// cell of a filled window gets a text of its own; after the save, a text
// found whole in a column of declared length names that input's column,
// whatever the input is called, and the input must stop at that length.
class InputWalk {
public:
    // Every enabled, writable box of the window on show, but those in `keep`
    // (numbers, dates, search boxes: the save reads them as values).
    void markBoxes(QWidget& window, const QList<QWidget*>& keep)
    {
        // Numbers the boxes for those without a name. It also counts the boxes passed over, so
        // "box 3" is the third line edit of the window.
        int count = 0;
        for (QLineEdit* box : window.findChildren<QLineEdit*>()) {
            // The line edit inside a list is treated as the list: `keep` names the list, and so
            // does the failure text.
            QWidget* control = qobject_cast<QComboBox*>(box->parentWidget()) ? box->parentWidget() : box;
            ++count;
            // The editor of a spin box holds a number. Visibility is asked relative to the window,
            // so pages not on show are passed over even though they are its children.
            if (qobject_cast<QAbstractSpinBox*>(box->parentWidget()) || !box->isVisibleTo(&window)
                || !box->isEnabled() || box->isReadOnly() || keep.contains(control))
                continue;
            const QString name = control->objectName().isEmpty() ? QStringLiteral("box %1").arg(count)
                                                                  : control->objectName();
            // The limit is read off the box, not tried out by typing. A box without one reports
            // Qt's default of 32767, which no longer agrees with a declared length once its text
            // is found in that column.
            box->setText(mark(QString::fromUtf8(window.metaObject()->className()) + u'.' + name, box->maxLength()));
        }
    }

    // Every cell of the row that opens an editor on a double click, but those
    // under a caption in `keep` and those holding a number.
    void markCells(FlexGrid& grid, int row, const QStringList& keep)
    {
        for (int col = 0; col < grid.Cols(); ++col) {
            const QString caption = grid.TextMatrix(0, col);
            // Stays false for an empty cell, which is therefore marked; a quantity that is still
            // empty has to be named in `keep`.
            bool number = false;
            grid.TextMatrix(row, col).toDouble(&number);
            if (grid.ColHidden(col) || number || keep.contains(caption))
                continue;
            // Whether a cell may be edited is left to the grid: the double click either opens an
            // editor or the cell is passed over.
            DoubleClickGridRow(grid, row, col);
            if (!grid.isEditing())
                continue;
            // The heading rows are taken off, as the model counts from the first data row: with
            // one fixed row, grid row 1 is model row 0.
            auto* editor = qobject_cast<QLineEdit*>(
                grid.view()->indexWidget(grid.view()->model()->index(row - grid.FixedRows(), col)));
            if (!editor)
                continue;
            editor->setText(mark(QString::fromUtf8(grid.window()->metaObject()->className()) + QStringLiteral(" 单元格 ")
                                     + caption,
                                 editor->maxLength()));
            // Puts the marker into the cell and closes the editor before the next cell is clicked.
            QTest::keyClick(editor, Qt::Key_Return);
        }
    }

    // Each marked text stored whole somewhere: the input stops at the
    // shortest column it went into.
    void checkStored(Connection& connection)
    {
        // Filled as columns are found. A marker may go into several tables, and the shortest of
        // those columns sets the limit for its input.
        std::map<QString, std::pair<int, QString>> shortest;  // marker → length, column
        QVariantList markers;
        QString marks;
        for (const auto& [marker, input] : m_marked) {
            markers << marker;
            // One placeholder for each marker, so three markers give "?, ?, ?". The texts
            // themselves are bound, in the same order as they were added.
            marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        }
        // Every declared column is searched, not just those of the window's own table, so a text
        // copied into a log or a second table counts as well.
        for (const DeclaredColumn& c : DeclaredColumns()) {
            Recordset rs(&connection);
            // A table of the other backend only is no failure of the window.
            if (!rs.open(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IN (%3)").arg(c.column, c.table, marks),
                         markers)) {
                // The error of a failed query is taken off the connection, so that it is not
                // mistaken for one of the next query or save.
                connection.clearError();
                continue;
            }
            for (; !rs.eof(); rs.moveNext()) {
                // A marker met for the first time gets a new entry with length 0, which here means
                // "not found yet".
                auto& [length, where] = shortest[rs.text(0)];
                // Found in a column of 200 and then in one of 50, a marker ends with 50; the other
                // way round, 50 stays.
                if (length == 0 || c.length < length) {
                    length = c.length;
                    where = c.table + u'.' + c.column;
                }
            }
        }
        // Markers found in no declared column are not checked: a text in a column without a length
        // needs no limit. That the save took place at all is checked by walkSave().
        for (const auto& [marker, stored] : shortest) {
            const Input& input = m_marked.at(marker);
            // Equality, so a limit that is too small fails too: it would keep users from a text
            // the column could hold.
            EXPECT_EQ(input.cap, stored.first)
                << input.where.toStdString() << " goes into " << stored.second.toStdString();
        }
        // Emptied so that the next window is checked for its own inputs; the counter runs on.
        m_marked.clear();
    }

private:
    // What is known of a marked input: how to name it in a failure, and the limit it had when it
    // was marked.
    struct Input {
        QString where;
        int cap;
    };

    QString mark(const QString& where, int cap)
    {
        // Never used again: the texts of earlier saves stay in the database.
        const QString marker = QStringLiteral("记") + QString::number(++m_count);
        // Markers are looked up as whole values, so 记1 is not taken for 记12. They are a few
        // characters long, to fit even short columns.
        m_marked[marker] = {where, cap};
        return marker;
    }

    // The inputs marked since the last check, by their marker.
    std::map<QString, Input> m_marked;
    int m_count = 0;
};

// The windows the walk saves, each filled with what its save needs.
class SaveWalks : public TextLengths {
protected:
    void SetUp() override
    {
        TextLengths::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The rights are written before the login, which is given nothing but the user's number.
        exec("UPDATE 员工信息 SET 权限 = '11$12$15$18$20$22$23$24$28$39$40$41$42$43$44$45' WHERE 编号 = '1000001'");
        logInAs(QStringLiteral("1000001"));
        // The user is given both warehouses, as the transfer needs one to send from and another to
        // receive.
        exec("INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES ('1', '1000001'), ('2', '1000001')");
        // One way of each type, 0 and 1, so that a window that lists ways has a first entry to
        // choose.
        exec("INSERT INTO 操作方式 (编号, 名称, 类型) VALUES ('11', '领用', 0), ('21', '退库', 1)");
        exec("INSERT INTO 供应商信息 (编号, 名称, 级别) VALUES ('5001', '甲公司', 1)");
        // Stock for the windows that take goods out: 50 pieces at 2 in batch B1 of warehouse 1.
        // Quantity and price go through Decimal4, so they are stored in the form it gives for the
        // database.
        exec("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) VALUES ('20001', '1', '13000010', "
             "'B1', ?, ?)",
             {Decimal4::parseStrict(QStringLiteral("50"))->toDb(), Decimal4::parseStrict(QStringLiteral("2"))->toDb()});
    }

    // 打印机 of batch B1, as the picker hands it over.
    static GoodsPick printer(const char* quantity = "1")
    {
        // The batch is that of the seeded stock, and one piece is asked of the 50 there.
        return {QStringLiteral("13000010"), QStringLiteral("打印机"), {}, QStringLiteral("台"), QStringLiteral("2"), {},
                QStringLiteral("B1"), QString::fromUtf8(quantity), QStringLiteral("50") + kGoodsPickSeparator};
    }

    // The save button clicked, its question answered.
    std::function<void()> answered(QAbstractButton* save, int answer = MessageBoxService::Yes)
    {
        // The button and the answer are captured by value, as walkSave() calls this after
        // answered() has returned.
        return [this, save, answer] {
            // The answer is laid ready before the click, as the question is asked while the click
            // is still being handled.
            boxes.answer(answer);
            save->click();
        };
    }

    // The receiving department picked through the window's button: 销售部.
    static void pickSalesDepartment(QPushButton* button)
    {
        button->click();
        // Called after the click, with the department's number and name, in place of choosing it
        // in the picker.
        gEmployeePickCallbackAlt({QStringLiteral("30004"), QStringLiteral("销售部")});
    }

    // Marks the filled window's boxes, saves it, and checks what the save
    // stored; the save adds a row to `table`.
    void walkSave(InputWalk& walk, QWidget* w, const QList<QWidget*>& keep, const char* table,
                  const std::function<void()>& save)
    {
        // A null window ends the walk here, before any of its boxes is asked for.
        ASSERT_TRUE(w);
        const QString rows = QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromUtf8(table);
        // Counted before the save, so that the table may already hold rows from earlier windows.
        const int before = column(rows).value(0).toInt();
        // The boxes are marked last, after the caller has filled the window, as choosing goods or
        // partners could write over the markers.
        walk.markBoxes(*w, keep);
        save();
        settle();
        // Without this check a refused save would pass: it stores no marker, and checkStored() has
        // no complaint about markers it does not find. The texts of the boxes shown are printed to
        // tell why the save did not go through.
        ASSERT_GT(column(rows).value(0).toInt(), before) << "not saved: " << boxes.texts().join(u'|').toStdString();
        walk.checkStored(gConnection);
        CloseProgramWindows();
    }

    // A receipt or issue of one line of 打印机 (batch B1 for issues) from
    // 一号库, to or from 甲公司.
    void walkEntryWindow(const char* className, InputWalk& walk)
    {
        // One class serves all eight windows, but not each has every control; those that may be
        // missing are checked for null below.
        auto* w = openByName<StockEntryWindow>(className, className);
        ASSERT_TRUE(w) << className;
        // findText() gives -1 for a missing name, which clears the choice instead of taking a
        // wrong warehouse.
        w->CB_仓库->setCurrentIndex(w->CB_仓库->findText(QStringLiteral("一号库")));
        if (w->CB_方式)
            w->CB_方式->setCurrentIndex(0);
        if (w->CB_供应商)
            w->CB_供应商->setCurrentIndex(w->CB_供应商->findText(QStringLiteral("甲公司")));
        // The partner stands in a list in some windows and in a box in others. The box is filled
        // through the window's handler, which gets the number along with the name.
        if (w->Edit_供应商)
            w->OnSupplierPicked(QStringLiteral("5001"), QStringLiteral("甲公司"));
        if (w->receiverBox())
            w->OnReceiverPicked(QStringLiteral("5001"), QStringLiteral("甲公司"), RECEIVER_PARTNER);
        // Stands in for the goods window that the button opens as a modal one: it hands over the
        // goods through the callback. It has to be set before the click.
        windows.onModal(QStringLiteral("GoodsManagerWindow"), [](Window&) { gGoodsPickCallback(printer()); });
        w->Button_添加->click();
        // The heading and one line; without the line there would be no cells to mark.
        ASSERT_EQ(w->grid()->Rows(), 2) << className;
        // An issue's batch is the one its stock stands in.
        walk.markCells(*w->grid(), 1, {QStringLiteral("发票号")});
        // The two boxes kept hold values the save reads, so a marker in them would spoil it.
        walkSave(walk, w, {w->Edit_现金付款, w->Edit_记账}, "库单信息", answered(w->Button_保存));
    }
};

TEST_P(SaveWalks, EveryInputASaveStoresInAColumnOfDeclaredLengthStopsAtThatLength)
{
    // One walk for all the windows, so that its counter gives no marker twice while the texts of
    // earlier saves are still in the tables.
    InputWalk walk;
    for (const char* entry : {"PurchaseReceiptWindow", "OtherReceiptWindow", "ProductionReceiptWindow",
                              "SalesReturnWindow", "SalesIssueWindow", "MaterialIssueWindow", "OtherIssueWindow",
                              "PurchaseReturnWindow"}) {
        SCOPED_TRACE(entry);
        walkEntryWindow(entry, walk);
    }
    {
        SCOPED_TRACE("EmployeeManagerWindow");
        auto* w = openByName<EmployeeManagerWindow>("EmployeeManagerWindow", "EmployeeManagerWindow");
        ASSERT_TRUE(w);
        // The company is chosen by its caption before the button is pressed, as the new employee
        // is added under the node chosen in the tree.
        for (int i = 0; i < w->树型框1->nodeCount(); ++i)
            if (w->树型框1->node(i)->text(0) == QStringLiteral("总公司"))
                w->树型框1->setCurrentItem(w->树型框1->node(i));
        for (int i = 0; i < w->工具条1->buttonCount(); ++i)
            if (w->工具条1->buttonCaption(i) == QStringLiteral("添加员工"))
                emit w->工具条1->buttonClicked(i);
        // Makes sure that the button was found and a new card is on show; otherwise the markers
        // could go into an existing employee's card.
        ASSERT_TRUE(w->isNewCard());
        // The amounts get a number and are kept from marking, as they are in the list below.
        for (QLineEdit* money : {w->Edit_基本工资, w->Edit_福利, w->Edit_补助})
            money->setText(QStringLiteral("0"));
        // Rights are given later.
        walkSave(walk, w, {w->Edit_搜索, w->Edit_基本工资, w->Edit_福利, w->Edit_补助, w->Edit_生日}, "员工信息",
                 answered(w->Button_保存, MessageBoxService::No));
    }
    {
        SCOPED_TRACE("AssetEditWindow");
        auto* w = openByName<AssetEditWindow>("AssetEditWindow", "AssetEditWindow");
        ASSERT_TRUE(w);
        // The activation is sent by hand, before the page is filled. sendEvent() delivers it at
        // once, so the event may live on the stack.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(w, &activate);
        AssetEditMainPage& page = *w->mainPage();
        // The goods and the department go through the page's handlers, which take numbers as well
        // as names; typed boxes could not pass the numbers on.
        page.OnGoodsPicked({QStringLiteral("13000010"), QStringLiteral("打印机"), QStringLiteral("X1"),
                            QStringLiteral("台"), QStringLiteral("1500"), QStringLiteral("某厂"), {}, {}, {}});
        page.Edit_数量->setText(QStringLiteral("2"));
        page.OnDepartmentPicked(QStringLiteral("30003"), QStringLiteral("研发组"));
        // Kept are the amounts, the years and the dates; the other writable boxes on show get
        // markers.
        walkSave(walk, w,
                 {page.Edit_数量, page.Edit_单价, page.Edit_资产总值, page.Edit_净残值率, page.Edit_使用年限,
                  page.Edit_生产日期, page.Edit_过保日期, page.Edit_入账日期},
                 "固定资产", answered(w->Button_保存));
    }
}

// The operations run one after another on the same database, each choosing its asset anew before
// its window opens.
TEST_P(SaveWalks, EveryInputOfTheAssetOperationsStopsAtItsColumnsLength)
{
    InputWalk walk;
    {
        SCOPED_TRACE("AssetRepairWindow");
        list->setRow(1);
        OpenAssetRepair();
        settle();
        auto* w = openWindow<AssetRepairWindow>("AssetRepairWindow");
        ASSERT_TRUE(w);
        walkSave(walk, w, {w->Edit_修理费用}, "维修信息", answered(w->Button_保存));
    }
    {
        SCOPED_TRACE("AssetTransferWindow");
        list->setRow(1);
        auto* w = openByName<AssetTransferWindow>("OpenAssetTransfer", "AssetTransferWindow");
        ASSERT_TRUE(w);
        pickSalesDepartment(w->Button_选择部门1);
        // This save is clicked with no answer laid ready, unlike the repair before it; the loan
        // and the return below do the same.
        walkSave(walk, w, {}, "转移日志", [&] { w->Button_保存->click(); });
    }
    {
        SCOPED_TRACE("AssetLoanWindow");
        list->setRow(1);
        auto* w = openByName<AssetLoanWindow>("OpenAssetLoan", "AssetLoanWindow");
        ASSERT_TRUE(w);
        pickSalesDepartment(w->Button_选择部门1);
        // A real quantity is needed for the loan to be saved, so the box is filled here and kept
        // from marking.
        w->Edit_借出数量->setText(QStringLiteral("1"));
        walkSave(walk, w, {w->Edit_借出数量}, "资产借还信息", [&] { w->Button_保存->click(); });
    }
    {
        SCOPED_TRACE("AssetReturnWindow");
        // Returns from the seeded loan L1, so it does not depend on the loan made just before.
        auto* w = openReturnOfL1();
        ASSERT_TRUE(w);
        walkSave(walk, w, {w->Edit_现还数量, w->Edit_借用数量, w->Edit_已还数量, w->Edit_拟还日期}, "归还日志",
                 [&] { w->Button_保存->click(); });
    }
    {
        SCOPED_TRACE("AssetDisposalWindow");
        // The second asset is disposed of, as the first has been through the operations above.
        list->setRow(2);
        auto* w = openByName<AssetDisposalWindow>("OpenAssetDisposal", "AssetDisposalWindow");
        ASSERT_TRUE(w);
        // Here the button that disposes of the asset is what saves, and its question is answered
        // with yes.
        walkSave(walk, w, {}, "清理日志", answered(w->Button_清理));
    }
}

TEST_P(SaveWalks, EveryInputOfTheMovementWindowsStopsAtItsColumnsLength)
{
    InputWalk walk;
    {
        SCOPED_TRACE("TransferWindow");
        auto* w = openByName<TransferWindow>(TransferWindow::kWindowName, TransferWindow::kWindowName);
        ASSERT_TRUE(w);
        w->CB_仓库->setCurrentIndex(w->CB_仓库->findText(QStringLiteral("一号库")));
        // Goods go from one warehouse to the other; both were opened to the user in SetUp.
        w->CB_收货仓->setCurrentIndex(w->CB_收货仓->findText(QStringLiteral("二号库")));
        // The goods are handed to the window directly, so no goods window has to be answered as in
        // walkEntryWindow().
        w->OnGoodsPicked(printer());
        walk.markCells(*w->grid(), 1, {QStringLiteral("发票号")});
        walkSave(walk, w, {}, "库单信息", answered(w->Button_保存));
    }
    {
        SCOPED_TRACE("DamageWindow");
        auto* w = openByName<DamageWindow>(DamageWindow::kWindowName, DamageWindow::kWindowName);
        ASSERT_TRUE(w);
        w->CB_仓库->setCurrentIndex(w->CB_仓库->findText(QStringLiteral("一号库")));
        // One piece from the seeded batch, taken out of the warehouse chosen above.
        w->OnGoodsPicked(printer());
        walk.markCells(*w->grid(), 1, {QStringLiteral("发票号")});
        walkSave(walk, w, {w->Edit_现金付款, w->Edit_记账}, "库单信息", answered(w->Button_保存));
    }
    {
        SCOPED_TRACE("AssemblyWindow");
        auto* w = openByName<AssemblyWindow>(AssemblyWindow::kWindowName, AssemblyWindow::kWindowName);
        ASSERT_TRUE(w);
        w->CB_仓库->setCurrentIndex(w->CB_仓库->findText(QStringLiteral("一号库")));
        // The material comes out of stock, so it keeps its batch.
        w->OnMaterialPicked(printer());
        // Starts from the material's values and then gets its own number; the batch and the remark
        // are emptied, as those belong to the stock the material is taken from. Its quantity is
        // empty as well.
        GoodsPick product = printer("");
        product.编号 = QStringLiteral("13000012");
        product.发票号.clear();
        product.备注.clear();
        w->OnProductPicked(product);
        // The batch of the material must stay B1, where the stock stands; a marker in its place
        // would name stock that does not exist.
        walk.markCells(*w->materialGrid(), 1, {QStringLiteral("发票号")});
        // Quantity and price are named because the quantity is handed over empty: an empty cell
        // does not read as a number, so markCells() would put a marker into it. The product's
        // batch is left open to marking, unlike the material's.
        walk.markCells(*w->productGrid(), 1, {QStringLiteral("数量"), QStringLiteral("单价")});
        walkSave(walk, w, {}, "库单信息", answered(w->Button_保存));
    }
}

// Runs the three walks on each backend; tables that one of them lacks are passed over in
// checkStored().
SK_INSTANTIATE_BACKENDS(SaveWalks);
