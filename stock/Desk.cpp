/*
 * Builds the SQL behind the desk's lists and counters, runs the counts on a connection of their
 * own, and opens the desk when a count calls for a reminder. The waiting, birthday and stock
 * builders each yield either a list or its count from the same condition, so the two agree.
 * StartDeskTimer arms a one-second timer; OnDeskTimer then runs CountDeskItems on a worker, waits
 * for it in a local event loop and leaves the texts in the gDesk globals for DeskWindow.
 * ResetDeskGlobals puts that shared state back to its starting values.
 */
#include "stock/Desk.h"

#include <QCoreApplication>
#include <QDate>
#include <QEventLoop>
#include <QThread>

#include "access/ApproverTokens.h"
#include "core/DbHelpers.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/StartThread.h"
#include "platform/ui/WindowTimer.h"

QPointer<WindowTimer> gDeskTimerId;
int gDeskAlertFlag = 0;
QStringList gDeskAlertTexts;
QStringList gDeskCounterTexts;
// Bound to the desk grid as its data source: DeskWindow creates it in onCreated and drops it in
// onWillBeDestroyed, after detaching the grid.
std::unique_ptr<Recordset> gDeskListRecordset;
QPointer<FlexGrid> gDeskGrid;
QString gDeskListTitle;

namespace {

// Stored dates read the same on both backends as "yyyy-MM-dd…" text.
const char* const kBirthdayText = "SUBSTR(CAST(生日 AS TEXT), 1, 10)";

// Both comparisons are strict: with limits 10 and 100, a sum of 100 or 10 is no alert, while 101
// or 9 is. A limit that is null or 0 counts as not set. Goods without a stock row never appear;
// the LEFT JOIN keeps goods whose parent is not found.
const char* const kStockAlerts =
    "SELECT 库存信息.商品编号 AS 商品编号, 商品信息.名称 AS 名称, 分类.名称 AS 分类名称, "
    "SUM(库存信息.数量) AS 现存数量, 商品信息.上限 AS 上限, 商品信息.下限 AS 下限 "
    "FROM 库存信息 INNER JOIN 商品信息 ON 商品信息.编号 = 库存信息.商品编号 "
    "LEFT JOIN 商品信息 分类 ON 分类.编号 = 商品信息.上级 "
    "WHERE COALESCE(商品信息.上限, 0) <> 0 AND COALESCE(商品信息.下限, 0) <> 0 "
    "GROUP BY 库存信息.商品编号, 商品信息.名称, 分类.名称, 商品信息.上限, 商品信息.下限 "
    "HAVING 商品信息.上限 < SUM(库存信息.数量) OR 商品信息.下限 > SUM(库存信息.数量)";

// The first field of the first row as a number; no value when the
// statement cannot run (a missing table).
std::optional<qint64> countOf(Connection& c, const DeskStatement& s)
{
    Recordset rs(&c);
    if (!rs.open(s.sql, s.params) || rs.eof())
        return std::nullopt;
    return rs.field(0).toLongLong();
}

} // namespace

DeskStatement WaitingDocumentsStatement(const Dialect& dialect, const UserRecord& user, bool count)
{
    const SqlCondition names = TokenNamesUserCondition(dialect, ApproverOf(user));
    const QString columns = count ? QStringLiteral("COUNT(*) AS 记录总数")
                                  : QStringLiteral("单据编号, 发起人, 方式 AS 单据类型, 发起日期, 流程类型");
    QString sql = QStringLiteral("SELECT %1 FROM 待办工作 WHERE %2").arg(columns, names.sql);
    if (!count)
        sql += QStringLiteral(" ORDER BY 发起日期, 单据编号");
    return {sql, names.params};
}

DeskStatement BirthdaysStatement(const QDate& today, bool thisMonth, bool count)
{
    const QString birthday = QString::fromUtf8(kBirthdayText);
    // Compared without the year: a person born in 1990 has a birthday today too.
    const QString condition = thisMonth ? QStringLiteral("SUBSTR(%1, 6, 2) = ?").arg(birthday)
                                        : QStringLiteral("SUBSTR(%1, 6, 5) = ?").arg(birthday);
    // The value must have the shape SUBSTR cuts out: from a text ending in -05-17, position 6
    // gives 05-17 over five characters and 05 over two.
    const QString value = today.toString(thisMonth ? QStringLiteral("MM") : QStringLiteral("MM-dd"));
    const QString columns =
        count ? QStringLiteral("COUNT(*) AS 记录总数") : QStringLiteral("名称, %1 AS 生日").arg(birthday);
    QString sql = QStringLiteral("SELECT %1 FROM 员工信息 WHERE 生日 IS NOT NULL AND %2").arg(columns, condition);
    // Sorted by the whole text, year included, so earlier birth years come first.
    if (!count)
        sql += QStringLiteral(" ORDER BY %1, 名称").arg(birthday);
    return {sql, {value}};
}

DeskStatement StockAlertsStatement(bool count)
{
    const QString list = QString::fromUtf8(kStockAlerts);
    // The grouped statement is wrapped because COUNT(*) inside it would count the rows of each
    // group, not the groups.
    if (count)
        return {QStringLiteral("SELECT COUNT(*) AS 记录总数 FROM (%1) 警报").arg(list), {}};
    return {list + QStringLiteral(" ORDER BY 库存信息.商品编号"), {}};
}

DeskStatement AssetCountStatement()
{
    return {QStringLiteral("SELECT COUNT(*) AS 记录总数 FROM 固定资产"), {}};
}

QString DeskCounterText(qint64 count)
{
    // Five blanks and 42 make seven characters; the last five are three blanks and 42.
    return (QStringLiteral("     ") + QString::number(count)).right(5);
}

DeskCounts CountDeskItems(const DatabaseTarget& target, const UserRecord& user, bool waiting)
{
    DeskCounts counts;
    Connection own;
    const bool opened = own.open(target);
    // With no connection each count has no value, so the texts still come out as four zeros.
    auto count = [&](const DeskStatement& s) { return opened ? countOf(own, s) : std::nullopt; };
    if (waiting && count(WaitingDocumentsStatement(own.dialect(), user, true)).value_or(0) > 0)
        counts.alert = true;
    // Assets on record are shown, never reminded of.
    counts.texts << DeskCounterText(count(AssetCountStatement()).value_or(0));
    // Cut to 19 characters so that fractions of a second or a zone do not make the parse fail.
    const QDate today = opened ? QDateTime::fromString(GetServerTime(own).left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss")).date()
                               : QDate::currentDate();
    const QDate day = today.isValid() ? today : QDate::currentDate();
    // The order here fixes positions 1 to 3 of the texts, which DeskWindow::showCounters reads by
    // index.
    for (const DeskStatement& s :
         {BirthdaysStatement(day, false, true), BirthdaysStatement(day, true, true), StockAlertsStatement(true)}) {
        const qint64 n = count(s).value_or(0);
        if (n > 0)
            counts.alert = true;
        counts.texts << DeskCounterText(n);
    }
    own.close();
    return counts;
}

void StartDeskTimer()
{
    // A second call restarts the second instead of leaving two timers running.
    if (gDeskTimerId)
        gDeskTimerId->stop();
    gDeskTimerId = WindowTimer::singleShot(1000, QCoreApplication::instance(), [] { OnDeskTimer(); });
}

void OnDeskTimer()
{
    if (gDeskTimerId)
        gDeskTimerId->stop();
    // Copied on the window thread, so the worker reads neither global.
    const DatabaseTarget target = gConnection.target();
    const UserRecord user = gCurrentUser;
    DeskCounts counts;
    std::unique_ptr<QThread> worker;
    // The worker writes into the local `counts` by reference, so this function must not return
    // before the wait below.
    if (!StartThread([&counts, target, user](quintptr) { counts = CountDeskItems(target, user); }, 0, &worker))
        return;
    // The window thread keeps handling its events until the worker is done.
    if (!worker->isFinished()) {
        QEventLoop loop;
        // Connected before the second check: a worker that ends in between is either seen as
        // finished or has its quit delivered inside the loop.
        QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        if (!worker->isFinished())
            loop.exec();
    }
    // The finished signal comes before the thread has fully ended; after the wait `counts` can be
    // read and the thread object destroyed.
    worker->wait();
    gDeskAlertTexts = counts.texts;
    if (counts.alert)
        gDeskAlertFlag = 1;
    if (gDeskAlertFlag == 1) {
        // Handed over before the window opens, so that its first refresh shows these texts instead
        // of counting again.
        gDeskCounterTexts = gDeskAlertTexts;
        OpenWindow(QStringLiteral("DeskWindow"));
    }
}

void ResetDeskGlobals()
{
    if (gDeskTimerId)
        gDeskTimerId->deleteLater();
    gDeskTimerId = nullptr;
    gDeskAlertFlag = 0;
    gDeskAlertTexts.clear();
    gDeskCounterTexts.clear();
    gDeskListRecordset.reset();
    gDeskGrid = nullptr;
    gDeskListTitle.clear();
}
