#pragma once

#include <QString>

// A code and a name, in this order.
struct CodeName {
    QString 编号;
    QString 名称;
};

// The logged-in user. The field order is part of the module interface: the
// module libraries read the user's code and name and the department and
// company names from the same object.
struct UserRecord {
    CodeName 用户;
    QString 职位;
    QString 权限;  // right codes joined by "$"
    CodeName 部门;
    CodeName 公司;
    CodeName 其他;  // never filled
};

// The four values of Client.dat, in file order.
struct ConnectionSettings {
    QString server;
    QString login;
    QString password;
    QString database;
};

// Windows colour values (0x00BBGGRR) of the asset list.
struct GridColors {
    quint32 fontColor = 0;
    quint32 backColor = 0;
    quint32 backColorAlternate = 0;
    quint32 backColorSel = 0;
};
