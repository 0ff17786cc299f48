/*
 * Builds the desk window, with reminder links on the left and one grid on the right that shows a
 * single list at a time. Each list goes through showList, which opens the statement in
 * gDeskListRecordset, binds it to gDeskGrid and keeps the title for export and printing; the
 * grid's refresh signal then leads to FormatDeskGrid. The counters take a separate path:
 * RefreshDeskCounters uses the texts left by the desk timer or counts on a worker thread, and
 * showCounters writes the captions. A double click on a waiting document opens its review window.
 */
#include "stock/DeskWindow.h"

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "core/DbHelpers.h"
#include "core/Globals.h"
#include "core/GridReport.h"
#include "core/ReadableColumns.h"
#include "core/StyledGrid.h"
#include "core/WindowRegistry.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowLoader.h"
#include "stock/Desk.h"
#include "stock/ReviewWindowRegistration.h"

namespace {

const QString kWaitingTitle = QStringLiteral("待处理单据");

QPushButton* linkButton(const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: #1a4fa0; text-align: left; border: none; }"));
    return button;
}

// The same date rule as in CountDeskItems, so a birthday list and its counter agree even when this
// machine's clock differs from the server's.
QDate serverToday()
{
    const QDate today = QDateTime::fromString(GetServerTime(gConnection).left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss")).date();
    return today.isValid() ? today : QDate::currentDate();
}

} // namespace

DeskWindow::DeskWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("工作提示"));
    resize(640, 400);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("事件提醒栏"), this));
    超级按钮1 = linkButton(QStringLiteral("需要审核的单据：　　 个"), this);
    Cbutton_本日生日员工 = linkButton(QStringLiteral("本日生日的员工：　　 个"), this);
    Cbutton_本月生日员工 = linkButton(QStringLiteral("本月生日的员工：　　 个"), this);
    Cbutton_本月生日员工2 = linkButton(QStringLiteral("本月生日的员工：　　 个"), this);
    Cbutton_本月生日员工2->hide();
    Cbutton_库存上下限警报 = linkButton(QStringLiteral("库存上下限警报：　　 个"), this);
    LB_固定资产数量 = new QLabel(QStringLiteral("已录固定资产数：     条"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{超级按钮1, Cbutton_本日生日员工, Cbutton_本月生日员工,
                                                      Cbutton_库存上下限警报, LB_固定资产数量})
        left->addWidget(w);
    left->addStretch();

    图形按钮2 = new QPushButton(QStringLiteral("_"), this);
    图形按钮1 = new QPushButton(QStringLiteral("×"), this);
    for (QPushButton* b : {图形按钮1, 图形按钮2})
        b->setFixedSize(22, 22);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("当前事项："), this));
    top->addStretch();
    top->addWidget(图形按钮2);
    top->addWidget(图形按钮1);

    外形框1 = new QFrame(this);
    外形框1->setMinimumSize(380, 240);

    刷新显示 = linkButton(QStringLiteral("刷新显示"), this);
    导出数据 = linkButton(QStringLiteral("导出数据"), this);
    打印表格 = linkButton(QStringLiteral("打印表格"), this);
    关闭窗口 = linkButton(QStringLiteral("关闭窗口"), this);
    auto* links = new QHBoxLayout;
    links->addStretch();
    for (QPushButton* b : {刷新显示, 导出数据, 打印表格, 关闭窗口})
        links->addWidget(b);

    auto* right = new QVBoxLayout;
    right->addLayout(top);
    right->addWidget(外形框1, 1);
    right->addLayout(links);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    connect(超级按钮1, &QPushButton::clicked, this, [this] { showWaitingDocuments(); });
    connect(刷新显示, &QPushButton::clicked, this, [this] { LoadTodoList(); });
    connect(Cbutton_本日生日员工, &QPushButton::clicked, this,
            [this] { showList(BirthdaysStatement(serverToday(), false, false), QStringLiteral("本日生日员工")); });
    connect(Cbutton_本月生日员工, &QPushButton::clicked, this,
            [this] { showList(BirthdaysStatement(serverToday(), true, false), QStringLiteral("本月生日员工")); });
    connect(Cbutton_库存上下限警报, &QPushButton::clicked, this,
            [this] { showList(StockAlertsStatement(false), QStringLiteral("库存警报商品")); });
    // The grid and title are read at the click, so export and print take whichever list is showing
    // then.
    connect(导出数据, &QPushButton::clicked, this,
            [this] { OutputGridReport(gDeskGrid, gDeskListTitle, {}, 0, false, this); });
    connect(打印表格, &QPushButton::clicked, this,
            [this] { OutputGridReport(gDeskGrid, gDeskListTitle, {}, 0, true, this); });
    connect(关闭窗口, &QPushButton::clicked, this, &QWidget::close);
    connect(图形按钮1, &QPushButton::clicked, this, &QWidget::close);
    connect(图形按钮2, &QPushButton::clicked, this, &QWidget::showMinimized);
}

DeskWindow::~DeskWindow()
{
    // The worker writes m_counted through `this`, so the window must outlive it; destroying a
    // QThread that still runs would also abort the program.
    if (m_counter)
        m_counter->wait();
}

void DeskWindow::onCreated()
{
    // Created before the first list is loaded, because showList returns silently without a
    // recordset or a grid.
    gDeskListRecordset = std::make_unique<Recordset>(&gConnection);
    FlexGrid* grid = CreateStyledGrid(this, 外形框1);
    gDeskGrid = grid;
    grid->setBackColorAlternate(16777215);
    grid->setBackColorFixed(16774384);
    grid->setBackColorSel(16709877);
    grid->setGridLines(0);
    grid->setBackColor(16777215);
    grid->setEditable(FlexGrid::EditNone);
    grid->setExtendLastCol(true);
    // Connected before showWaitingDocuments below, so that the first load is formatted too.
    connect(grid, &FlexGrid::afterDataRefresh, this, [this] { FormatDeskGrid(); });
    connect(grid, &FlexGrid::dblClick, this, [this] { OpenTodoDocument(); });
    showWaitingDocuments();
}

void DeskWindow::onFirstActivated()
{
    RefreshDeskCounters();
}

void DeskWindow::onWillBeDestroyed()
{
    // The grid is detached first, since it was given a plain pointer to the recordset that is
    // destroyed next.
    if (gDeskGrid)
        gDeskGrid->setDataSource(nullptr);
    gDeskListRecordset.reset();
}

void DeskWindow::showList(const DeskStatement& statement, const QString& title)
{
    // Both can be gone after onWillBeDestroyed or ResetDeskGlobals.
    if (!gDeskListRecordset || !gDeskGrid)
        return;
    if (!gDeskListRecordset->open(statement.sql, statement.params))
        MessageBoxService::show(QStringLiteral("程序出错了，出错信息：\r\n") + gConnection.errorText());
    gDeskGrid->setDataSource(gDeskListRecordset.get());
    gDeskListTitle = title;
}

void DeskWindow::showWaitingDocuments()
{
    showList(WaitingDocumentsStatement(gConnection.dialect(), gCurrentUser, false), kWaitingTitle);
    // Taken from the opened list rather than from a COUNT statement, so the caption matches the
    // rows in the grid; 0 when the list could not be opened.
    const int count = gDeskListRecordset && gDeskListRecordset->isOpen() ? gDeskListRecordset->recordCount() : 0;
    超级按钮1->setText(QStringLiteral("需要审核的单据：") + DeskCounterText(count) + QStringLiteral("个"));
}

void DeskWindow::LoadTodoList()
{
    showWaitingDocuments();
    RefreshDeskCounters();
}

void DeskWindow::RefreshDeskCounters()
{
    // The handed texts serve one refresh: they are copied and cleared before they are shown, so
    // the next call counts anew.
    if (!gDeskCounterTexts.isEmpty()) {
        const QStringList handed = gDeskCounterTexts;
        gDeskCounterTexts.clear();
        showCounters(handed);
        return;
    }
    if (m_counter)
        return;  // a count is under way; its captions come
    // Target and user are copied here because the worker must not read the window thread's
    // globals.
    const DatabaseTarget target = gConnection.target();
    const UserRecord user = gCurrentUser;
    // The false leaves the waiting documents out, as showWaitingDocuments has already set their
    // caption. Until the thread has been waited for, m_counted belongs to the worker.
    m_counter.reset(QThread::create([this, target, user] { m_counted = CountDeskItems(target, user, false).texts; }));
    // Connected before the start, so a quick count is never missed.
    connect(
        m_counter.get(), &QThread::finished, this,
        [this] {
            if (!m_counter)
                return;
            // finished is emitted while the thread is still winding down, so it is waited for
            // before its object is deleted.
            m_counter->wait();
            // Reset before the captions change, so that countingCounters() is already false when
            // countersShown is emitted and a new refresh may start.
            m_counter.reset();
            showCounters(m_counted);
        },
        Qt::QueuedConnection);
    m_counter->start();
}

void DeskWindow::showCounters(const QStringList& texts)
{
    // The index follows the order in which CountDeskItems appends: 0 assets, 1 birthdays today, 2
    // birthdays this month, 3 stock alerts. A position missing from the list shows as 0.
    auto text = [&texts](int i) { return texts.value(i, DeskCounterText(0)); };
    LB_固定资产数量->setText(QStringLiteral("已录固定资产数：") + text(0) + QStringLiteral("条"));
    Cbutton_本日生日员工->setText(QStringLiteral("本日生日的员工：") + text(1) + QStringLiteral("个"));
    Cbutton_本月生日员工->setText(QStringLiteral("本月生日的员工：") + text(2) + QStringLiteral("个"));
    Cbutton_库存上下限警报->setText(QStringLiteral("库存上下限警报：") + text(3) + QStringLiteral("个"));
    emit countersShown();
}

void DeskWindow::FormatDeskGrid()
{
    FlexGrid* grid = gDeskGrid;
    if (!grid)
        return;
    // Runs for each list the grid shows, so columns are recognised by caption and a list without
    // them is left alone. The hidden 流程类型 column keeps its text, which OpenTodoDocument reads.
    for (int col = 0; col < grid->Cols(); ++col) {
        if (grid->TextMatrix(0, col) == QStringLiteral("流程类型"))
            grid->setColHidden(col, true);
        // A document number cut short cannot be told from its neighbours.
        if (grid->TextMatrix(0, col) == QStringLiteral("单据编号"))
            grid->AutoSize(col);
        // Currency marks are taken out of the column's format, leaving the rest of it as it was.
        QString format = grid->ColFormat(col);
        format.remove(u'$');
        format.remove(QStringLiteral("Currency"));
        grid->setColFormat(col, format);
    }
    // The birthday lists have just two columns, hence the check.
    if (grid->Cols() > 3)
        grid->setColAlignment(3, FlexGrid::AlignLeftCenter);
    WidenToShowWhole(*grid);
}

void DeskWindow::OpenTodoDocument()
{
    FlexGrid* grid = gDeskGrid;
    // A double click on the caption row opens nothing.
    if (!grid || grid->lastMousePos().y() <= 25)
        return;
    // A window kept on top would cover the review window about to open. Changing a window flag
    // hides the window in Qt, so it has to be shown again.
    if (windowFlags() & Qt::WindowStaysOnTopHint) {
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        show();
    }
    // The grid also shows employees and goods; the first caption tells the waiting list from
    // these, as the stock list begins with 商品编号 instead.
    if (grid->Row() < 1 || grid->TextMatrix(0, 0) != QStringLiteral("单据编号"))
        return;
    // Column 4 is 流程类型 by the column order in WaitingDocumentsStatement, counted from 0; a change
    // of that order must be followed here.
    const QString type = grid->TextMatrix(grid->Row(), 4).trimmed();
    // A type outside this list, such as 4 or 6, opens nothing.
    static const QStringList kTypesWithReview = {QStringLiteral("1"),  QStringLiteral("2"),  QStringLiteral("3"),
                                                 QStringLiteral("5"),  QStringLiteral("7"),  QStringLiteral("8"),
                                                 QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
                                                 QStringLiteral("12"), QStringLiteral("13")};
    if (!kTypesWithReview.contains(type))
        return;
    OpenReviewWindowForType(type, grid->TextMatrix(grid->Row(), 0));
}

void RegisterDeskWindows()
{
    RegisterWindow(QString::fromLatin1(DeskWindow::kWindowName), [] {
        WindowLoader::loadModeless(QString::fromLatin1(DeskWindow::kWindowName), [] { return new DeskWindow; });
    });
    // Registered by name like a window, but running it just arms the timer; the desk itself opens
    // later if a count asks for it.
    RegisterWindow(QStringLiteral("StartDeskTimer"), [] { StartDeskTimer(); });
}
