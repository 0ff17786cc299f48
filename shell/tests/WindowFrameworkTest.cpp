// A small window built from the window framework, the grid and the shell's
// list services, driven the way a user would drive it.
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowLoader.h"
#include "core/GradientButton.h"
#include "core/Globals.h"
#include "testsupport/ProgramTest.h"
#include "core/ListFilling.h"
#include "core/StyledGrid.h"

namespace {

// A stock query form: onCreated fills the lists and makes the grid, query shows the lines for the
// chosen warehouse and category, and deleteCurrent removes the selected line. Both slots use
// m_grid, so the buttons may be clicked only after onCreated has run.
class StockListWindow : public Window {
    Q_OBJECT
public:
    StockListWindow()
    {
        setWindowTitle(QStringLiteral("库存查询"));
        resize(640, 420);
        CB_仓库 = new QComboBox(this);
        CB_仓库->setGeometry(10, 10, 160, 24);
        树型框1 = new TreeBox(this);
        树型框1->setGeometry(10, 44, 160, 360);
        外形框1 = new QFrame(this);
        外形框1->setGeometry(180, 52, 450, 352);
        Button_查询 = new PictureButton(this);
        Button_查询->setGeometry(180, 10, 89, 33);
        Button_查询->setTag(QStringLiteral("查询"));
        Button_删除 = new PictureButton(this);
        Button_删除->setGeometry(280, 10, 89, 33);
        Button_删除->setTag(QStringLiteral("删除"));
        // Kept hidden: it is the surface that m_painter is bound to before it paints the buttons.
        按钮缓冲板 = new Canvas(this);
        按钮缓冲板->hide();
        connect(Button_查询, &QAbstractButton::clicked, this, &StockListWindow::query);
        connect(Button_删除, &QAbstractButton::clicked, this, &StockListWindow::deleteCurrent);
    }

    QComboBox* CB_仓库;
    TreeBox* 树型框1;
    QFrame* 外形框1;
    PictureButton* Button_查询;
    PictureButton* Button_删除;
    Canvas* 按钮缓冲板;
    FlexGrid* m_grid = nullptr;

protected:
    void onCreated() override
    {
        FillComboFromTable(CB_仓库, QStringLiteral("仓库信息"));
        FillTreeFromQuery(QStringLiteral("商品类别"), 树型框1, QStringLiteral("SELECT 编号, 上级, 名称 FROM 商品类别 ORDER BY ID"),
                          10000);
        m_grid = CreateStyledGrid(外形框1, 外形框1);
        m_painter.Bind(按钮缓冲板);
        m_painter.Paint(Button_查询);
        m_painter.Paint(Button_删除);
    }

private:
    void query()
    {
        // The list data is read as a number but bound as text to match the column, so 80002
        // becomes "80002". With nothing picked the data converts to 0, which asks for warehouse
        // "0".
        const QString warehouse = QString::number(CB_仓库->currentData().toLongLong());
        const QString category = QString::number(TreeBox::value(树型框1->currentItem()));
        m_records.setActiveConnection(&gConnection);
        m_records.open(QStringLiteral("SELECT 编号, 名称, 数量, 单价, 数量 * 单价 AS 金额 FROM 库存 "
                                      "WHERE 仓库编号 = ? AND 类别编号 = ? ORDER BY 名称"),
                       {warehouse, category});
        m_grid->setDataSource(&m_records);
        // Column 0 keeps the line's code out of sight but still in the grid, where deleteCurrent
        // reads it.
        m_grid->setColHidden(0, true);
        // The 2 here lands on grid column 3, the price, and leaves the quantity in column 2
        // unformatted; the first test checks both.
        FormatGridNumberColumn(*m_grid, 2);
    }

    void deleteCurrent()
    {
        const int row = m_grid->Row();
        // Row 0 holds the headings, so anything below 1 means that no line is selected, and the
        // question isn't asked.
        if (row < 1 || !MessageBoxService::ask(QStringLiteral("是否要删除选中的项目")))
            return;
        // The table goes first: if the delete fails, the line stays in the grid and both still
        // agree.
        if (!gConnection.execute(QStringLiteral("DELETE FROM 库存 WHERE 编号 = ?"), {m_grid->TextMatrix(row, 0)})) {
            MessageBoxService::show(QStringLiteral("删除数据出错！"));
            return;
        }
        m_grid->RemoveItem(row);
    }

    Recordset m_records;
    GradientButton m_painter;
};

// The warehouses, and a category table and a stock list of the test's own.
class WindowFrameworkTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Only S1 and S2 match warehouse 80002 with category 1003. S3 differs in the warehouse and
        // S4 in the category, so a query that lost either condition would show an extra line.
        const char* fixture[] = {
            "CREATE TABLE 商品类别 (ID {IDENTITY}, 编号 VARCHAR(20), 上级 VARCHAR(20), 名称 VARCHAR(50))",
            "CREATE TABLE 库存 (编号 VARCHAR(20), 仓库编号 VARCHAR(20), 类别编号 VARCHAR(20), 名称 VARCHAR(50), "
            "数量 NUMERIC(19,4), 单价 NUMERIC(19,4))",
            "INSERT INTO 仓库信息 (编号, 名称) VALUES ('80001', '一号库'), ('80002', '二号库')",
            // The screws come before their parent category.
            "INSERT INTO 商品类别 (编号, 上级, 名称) VALUES ('1003', '1001', '螺丝'), ('1001', '0', '五金'), "
            "('1002', '0', '电器')",
            "INSERT INTO 库存 VALUES ('S1', '80002', '1003', '六角螺丝', 10, 2.5), "
            "('S2', '80002', '1003', '十字螺丝', 4, 0.125), ('S3', '80001', '1003', '木螺丝', 1, 1), "
            "('S4', '80002', '1002', '开关', 2, 8)",
        };
        // Each text passes through the dialect's ddl because {IDENTITY} is a placeholder, not SQL.
        // The first failure ends SetUp with the database's message.
        for (const char* sql : fixture)
            ASSERT_TRUE(conn.execute(conn.dialect().ddl(QString::fromUtf8(sql)))) << conn.errorText().toStdString();
    }
};

} // namespace

TEST_P(WindowFrameworkTest, UserPicksWarehouseAndCategoryQueriesAndDeletesALine)
{
    QPointer<StockListWindow> window = new StockListWindow;
    ASSERT_TRUE(WindowLoader::loadModeless(window));
    settle();

    // Two warehouses: none preselected until the user picks one.
    ASSERT_EQ(window->CB_仓库->count(), 2);
    EXPECT_EQ(window->CB_仓库->currentIndex(), -1);
    FindListItemByText(window->CB_仓库, QStringLiteral("二号库"));
    EXPECT_EQ(window->CB_仓库->currentData().toLongLong(), 80002);

    // Without MatchRecursive only top-level items would be searched, and the screws sit one level
    // down.
    const QList<QTreeWidgetItem*> screws =
        window->树型框1->findItems(QStringLiteral("螺丝"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(screws.size(), 1);
    // The screws were inserted before their category, so this shows that filling the tree doesn't
    // depend on parents coming first.
    ASSERT_NE(screws[0]->parent(), nullptr);
    EXPECT_EQ(screws[0]->parent()->text(0), QStringLiteral("五金"));
    window->树型框1->setCurrentItem(screws[0]);

    EXPECT_FALSE(window->Button_查询->normalPicture().isNull());
    QTest::mouseClick(window->Button_查询, Qt::LeftButton);

    FlexGrid& grid = *window->m_grid;
    // One heading row plus S1 and S2.
    ASSERT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(0, 1), QStringLiteral("名称"));
    EXPECT_TRUE(grid.ColHidden(0));
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("六角螺丝"));
    EXPECT_EQ(grid.TextMatrix(2, 1), QStringLiteral("十字螺丝"));
    EXPECT_DOUBLE_EQ(grid.ValueMatrix(1, 4), 25.0);
    EXPECT_EQ(grid.ColFormat(3), QStringLiteral("0#.##"));
    EXPECT_EQ(grid.ColFormat(2), QString());
    const QModelIndex price = grid.view()->model()->index(1, 3);
    // 0.125 rounds up to two decimals, and 0# gives at least two digits before the point, hence
    // 00.13.
    EXPECT_EQ(grid.view()->model()->data(price).toString(), QStringLiteral("00.13"));
    EXPECT_EQ(grid.Row(), 1);

    // Refuse once, then confirm: only the confirmed delete removes the line.
    grid.setRow(2);
    // The answer has to be set before the click, because the question is asked while the click is
    // handled.
    boxes.answer(MessageBoxService::No);
    QTest::mouseClick(window->Button_删除, Qt::LeftButton);
    EXPECT_EQ(grid.Rows(), 3);
    boxes.answer(MessageBoxService::Yes);
    QTest::mouseClick(window->Button_删除, Qt::LeftButton);
    ASSERT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("六角螺丝"));
    // Two questions and nothing else, so the delete raised no error box.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("是否要删除选中的项目"));
    EXPECT_EQ(boxes.shown()[0].flags, MessageBoxService::Question);
    Recordset rest(&conn);
    ASSERT_TRUE(rest.open(QStringLiteral("SELECT 名称 FROM 库存 WHERE 编号 = ?"), {QStringLiteral("S2")}));
    EXPECT_EQ(rest.recordCount(), 0);

    window->close();
    settle();
    EXPECT_FALSE(window);
}

TEST_P(WindowFrameworkTest, WindowRendersOffscreenToAnImage)
{
    QPointer<StockListWindow> window = new StockListWindow;
    ASSERT_TRUE(WindowLoader::loadModeless(window));
    settle();
    FindListItemByData(window->CB_仓库, 80002);
    // value(0) gives null instead of reading past the end when nothing is found.
    window->树型框1->setCurrentItem(
        window->树型框1->findItems(QStringLiteral("螺丝"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
    QTest::mouseClick(window->Button_查询, Qt::LeftButton);

    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The image is measured in device pixels, so at a ratio of 2 it would be 1280 by 840.
    EXPECT_EQ(shot.size(), QSize(640, 420) * shot.devicePixelRatio());
    QSet<QRgb> colours;
    // Every third pixel each way is enough: 214 by 140 samples at a ratio of 1.
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20);  // frames, text, the painted buttons and the grid, not a blank
    // The directory and the picture in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    EXPECT_TRUE(shot.save(dir.filePath(QStringLiteral("库存查询.png"))));
    window->close();
    settle();
}

SK_INSTANTIATE_BACKENDS(WindowFrameworkTest);

#include "WindowFrameworkTest.moc"
