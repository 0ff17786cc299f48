#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

#include "core/Records.h"

class Connection;
class Dialect;
class FlexGrid;
class Recordset;
class WindowTimer;
struct DatabaseTarget;

// A statement of the desk with its values.
struct DeskStatement {
    QString sql;
    QVariantList params;
};

// The documents waiting for the user's approval, oldest first (发起日期,
// 单据编号): 单据编号, 发起人, 单据类型, 发起日期, 流程类型; or their count.
DeskStatement WaitingDocumentsStatement(const Dialect& dialect, const UserRecord& user, bool count);
// Employees whose birthday is today (month and day) or in this month,
// whatever the year: 名称 and 生日 ("yyyy-MM-dd"); or their count. `today`
// is the server's date.
DeskStatement BirthdaysStatement(const QDate& today, bool thisMonth, bool count);
// Goods whose stock over every company, warehouse and batch lies above
// their 上限 or below their 下限 (only goods with both limits set); or
// their count.
DeskStatement StockAlertsStatement(bool count);
DeskStatement AssetCountStatement();

// A count as the desk shows it: right-aligned in five characters.
QString DeskCounterText(qint64 count);

// What a desk count found: whether anything should be reminded of, and the
// four counter texts (assets, birthdays today, birthdays this month, stock
// alerts). A count that cannot be read shows 0 and reminds of nothing.
struct DeskCounts {
    bool alert = false;
    QStringList texts;
};
// The counts on a connection of the worker's own, opened on `target`. With
// `waiting` the user's waiting documents count too (they add no text).
DeskCounts CountDeskItems(const DatabaseTarget& target, const UserRecord& user, bool waiting = true);

// --- the desk's globals -------------------------------------------------------
extern QPointer<WindowTimer> gDeskTimerId;  // the one-shot timer of StartDeskTimer
extern int gDeskAlertFlag;                   // 1 once a count found something to remind of
extern QStringList gDeskAlertTexts;          // the counter texts the timer's worker found
extern QStringList gDeskCounterTexts;        // handed to the desk the timer opens; used once
extern std::unique_ptr<Recordset> gDeskListRecordset;
extern QPointer<FlexGrid> gDeskGrid;
extern QString gDeskListTitle;

// The main windows call it at their first activation: a second later the
// counts run on a worker and the desk opens when there is something to
// remind of.
void StartDeskTimer();
void OnDeskTimer();

void ResetDeskGlobals();
