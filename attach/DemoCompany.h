#pragma once

#include <QDate>
#include <QHash>
#include <QString>

#include "core/Records.h"
#include "core/WriteResult.h"

class Connection;

// The demo's tables are written as UTF-8 literals.
inline QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// What the demo has built so far, by the names the demo gave it: the later
// steps find codes here instead of asking the database again.
struct DemoCompany {
    DemoCompany(Connection& c, const QDate& day) : connection(c), today(day) {}

    Connection& connection;
    QDate today;
    QString error;  // the first step that failed and why

    QHash<QString, QString> units;       // companies and departments: name -> 编号
    QHash<QString, UserRecord> users;    // employees and the administrator: name -> as logged in
    QHash<QString, QString> warehouses;  // name -> 编号
    QHash<QString, QString> methods;     // operation methods: name -> 编号
    QHash<QString, QString> categories;  // goods categories: name -> 编号
    QHash<QString, QString> goods;       // goods items and packages: name -> 编号
    QHash<QString, QString> prices;      // goods items: name -> 单价 as typed
    QHash<QString, QString> partners;    // partners and their groups: name -> 编号

    // Keeps the first failure: `what` names the step, `why` its reason.
    bool fail(const QString& what, const QString& why);
    // True when the save was done, else the failure of `what`.
    bool check(const WriteResult& result, const QString& what);

    // The code of a name the demo made; an unknown name fails the demo
    // (a slip in the demo's own tables) and gives an empty code.
    QString code(const QHash<QString, QString>& table, const QString& name);
    const UserRecord& user(const QString& name);
};

// The logged-in user the services write into the system log; the demo
// acts as each of its people in turn and puts the real one back at the end.
class DemoActor {
public:
    DemoActor();
    ~DemoActor();
    DemoActor(const DemoActor&) = delete;
    DemoActor& operator=(const DemoActor&) = delete;

    static void actAs(const UserRecord& user);

private:
    UserRecord m_saved;
};

// Master data: organisation, dictionaries, people and their rights,
// warehouses, goods, partners and approval flows.
bool CreateDemoMasterData(DemoCompany& demo);
// The goods side of the master data: category tree, goods, packages.
bool CreateDemoGoods(DemoCompany& demo);
// Each person's rights and view rights, and the approval flows.
bool CreateDemoAccess(DemoCompany& demo);
// Stock documents of every type and state, in date order.
bool CreateDemoDocuments(DemoCompany& demo);
