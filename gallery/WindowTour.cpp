#include "gallery/WindowTour.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QWidget>

#include "assets/AssetLogWindows.h"
#include "assets/AssetMainWindow.h"
#include "core/Globals.h"
#include "core/SharedWindowNames.h"
#include "core/WindowRegistry.h"
#include "gallery/DemoProgram.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/TreeBox.h"
#include "platform/testing/ScriptedWindows.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowLoader.h"
#include "stock/DeskWindow.h"
#include "stock/ReviewWindowRegistration.h"
#include "testsupport/ProgramTest.h"

namespace {

// The newest document of a type, a waiting one first: what an approver
// opens from the desk.
const char* const kSelectDocumentOfType =
    "SELECT 编号 FROM 库单信息 WHERE 单据类型 = ? ORDER BY CASE WHEN 状态 = 0 THEN 0 ELSE 1 END, 用户时间 DESC, 编号 DESC";

const char* const kAdministrator = "管理员";
// The demo's purchasing manager approves the waiting receipts and watches the desk.
const char* const kApprover = "赵敏";

constexpr int kLastDocumentType = 14;
constexpr int kCountingTime = 10000;  // ms

// Registered names that start work instead of showing a window.
const char* const kCommands[] = {
    "BackupCommand", "CompressDatabaseCommand", "StartOnlineUpdate", "StartDeskTimer", "FixedColumnsCommand",
    "LoadAssetDetailTabs", "QueryAssetList", "GroupAssetGridByName", "CopyAsset", "OpenAssetEditor",
    "打印选中的资产卡片(大)", "打印选中的资产卡片(小)", "打印全部资产档案卡(大)", "打印全部资产档案卡(小)",
    "表格导出到Excel文件", "只导选中到Excel文件",
};

const char* const kOpenedByTheApprover[] = {"DeskWindow"};
// Windows whose list a user fills with 查询 before reading it: their picture
// shows the demo company's rows.
const char* const kQueriedFirst[] = {"StocktakingWindow"};
// Reached by logging in with 登录仓库管理中心 unticked.
const char* const kOpenedInAssetMode[] = {kAssetMainWindowName, "OpenAssetLoan", "OpenAssetTransfer",
                                          "OpenAssetDisposal", "OpenAssetRepair"};
// Commands of the asset register that act on its current asset: they are
// given the register, its first asset current, to act on.
const char* const kOverTheAssetList[] = {"OpenAssetLoan", "OpenAssetTransfer", "OpenAssetDisposal",
                                         "OpenAssetRepair"};
// The asset logs reach back over the whole demo year.
constexpr int kLogDays = 400;

void settle()
{
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QString documentOfType(int type)
{
    Recordset rs(&gConnection);
    if (!rs.open(QString::fromUtf8(kSelectDocumentOfType), {type}) || rs.eof())
        return {};
    return rs.text(0);
}

template <size_t N>
bool listed(const char* const (&names)[N], const QString& name)
{
    for (const char* listedName : names)
        if (name == QString::fromUtf8(listedName))
            return true;
    return false;
}

bool inWarehouseMode(const QString& name)
{
    return !listed(kOpenedInAssetMode, name);
}

QString userFor(const QString& name)
{
    for (const char* approved : kOpenedByTheApprover)
        if (name == QString::fromUtf8(approved))
            return QString::fromUtf8(kApprover);
    return QString::fromUtf8(kAdministrator);
}

class Tour {
public:
    Tour(DemoProgram& program, const WindowVisitor& visit) : m_program(program), m_visit(visit)
    {
        m_previousModal = WindowLoader::setModalHandler([this](Window& window) { show(window); });
    }
    ~Tour() { WindowLoader::setModalHandler(std::move(m_previousModal)); }

    // Runs `open` as `user` and visits what it showed; false when it showed nothing.
    bool run(const QString& name, const QString& user, const std::function<void()>& open)
    {
        m_name = name;
        m_shown = 0;
        m_visited.clear();
        m_program.logInAs(user, inWarehouseMode(name));
        if (listed(kOverTheAssetList, name)) {
            OpenWindow(QString::fromUtf8(kAssetMainWindowName));
            settle();
        }
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        open();
        settle();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (!before.contains(widget) && widget->isVisible() && !widget->isHidden())
                show(*widget);
        CloseProgramWindows();
        m_program.takeMessages();
        return m_shown > 0;
    }

    QSet<QString> seenClasses;

private:
    void show(QWidget& window)
    {
        QPointer<QWidget> guard(&window);
        if (m_visited.contains(guard.data()))
            return;
        settle();
        if (auto* desk = qobject_cast<DeskWindow*>(guard.data()))
            showCounters(*desk);
        if (guard)
            queryFirst(*guard);
        if (!guard)
            return;
        m_visited << guard.data();
        if (auto* w = qobject_cast<Window*>(guard.data()))
            seenClasses << w->className();
        ++m_shown;
        m_visit(m_name, *guard);
        if (auto* assets = qobject_cast<AssetMainWindow*>(guard.data()))
            showAssetPages(*assets);
        else if (auto* logQuery = qobject_cast<AssetLogQueryWindow*>(guard.data()))
            showAssetLogs(*logQuery);
    }

    // Each list page under the asset register, shown for the first asset that has rows on it.
    void showAssetPages(AssetMainWindow& window)
    {
        QPointer<AssetMainWindow> guard(&window);
        FlexGrid* list = window.资产列表;
        QTabWidget* pages = window.资产信息夹;
        for (int page = 0; guard && page < pages->count(); ++page) {
            FlexGrid* grid = pages->widget(page)->findChild<FlexGrid*>();
            if (!grid)
                continue;
            pages->setCurrentIndex(page);
            for (int row = list->FixedRows(); row < list->Rows(); ++row) {
                list->setRow(row);
                settle();
                if (grid->Rows() > grid->FixedRows())
                    break;
            }
            if (grid->Rows() <= grid->FixedRows())
                continue;
            m_visit(m_name + u' ' + pages->tabText(page), window);
        }
        if (guard) {
            pages->setCurrentIndex(0);
            list->setRow(list->FixedRows());
            settle();
        }
    }

    // The dialog's query over the demo year opens the log list; each kind is shown in turn.
    void showAssetLogs(AssetLogQueryWindow& query)
    {
        if (auto* start = qobject_cast<DateBox*>(query.Time_开始时间))
            start->setDate(QDate::currentDate().addDays(-kLogDays));
        query.CB_日志类型->setCurrentIndex(0);
        const int kinds = query.CB_日志类型->count();
        // The dialog closes itself once it has opened the list.
        query.Button_查询->click();
        settle();
        QPointer<AssetLogWindow> logs = qobject_cast<AssetLogWindow*>(WindowLoader::findOpen(AssetLogWindow::kWindowName));
        if (!logs)
            return;
        m_visited << logs.data();
        for (int kind = 1; logs && kind <= kinds; ++kind) {
            logs->ShowKind(kind);
            settle();
            if (logs && logs->grid()->Rows() > logs->grid()->FixedRows())
                m_visit(m_name + QStringLiteral(" 操作日志 ") + logs->树型框1->node(kind)->text(0), *logs);
        }
    }

    static void queryFirst(QWidget& window)
    {
        auto* w = qobject_cast<Window*>(&window);
        if (!w)
            return;
        for (const char* name : kQueriedFirst)
            if (w->className() == QString::fromUtf8(name))
                if (auto* query = window.findChild<QAbstractButton*>(QStringLiteral("Button_查询"))) {
                    query->click();
                    settle();
                }
    }

    // The desk counts on a worker once it is first active; its picture shows the counts.
    static void showCounters(DeskWindow& desk)
    {
        if (!desk.wasActivated() && !desk.countingCounters())
            desk.RefreshDeskCounters();
        QDeadlineTimer deadline(kCountingTime);
        while (desk.countingCounters() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        settle();
    }

    DemoProgram& m_program;
    const WindowVisitor& m_visit;
    // The desk timer a main window starts would open the desk during a
    // later name's turn: every window shows under its own name.
    ManualTimers m_timers;
    WindowLoader::ModalHandler m_previousModal;
    QString m_name;
    int m_shown = 0;
    QSet<QWidget*> m_visited;
};

} // namespace

QStringList TourRegisteredWindows(DemoProgram& program, const WindowVisitor& visit)
{
    Tour tour(program, visit);
    for (int type = 1; type <= kLastDocumentType; ++type) {
        const QString number = documentOfType(type);
        if (number.isEmpty() || !HasReviewOpener(type))
            continue;
        tour.run(QStringLiteral("单据类型%1 %2").arg(type).arg(number), QString::fromUtf8(kApprover),
                 [&] { OpenReviewWindowForType(type, number); });
    }

    QSet<QString> commands;
    for (const char* command : kCommands)
        commands << QString::fromUtf8(command);
    QStringList nothingShown;
    for (const QString& name : RegisteredWindowNames()) {
        if (commands.contains(name) || tour.seenClasses.contains(name))
            continue;
        if (!tour.run(name, userFor(name), [&] { OpenWindow(name); }))
            nothingShown << name;
    }
    return nothingShown;
}
