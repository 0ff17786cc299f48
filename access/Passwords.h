#pragma once

#include <QString>

#include <optional>

#include "core/RightCheck.h"

class Connection;

// The digest passwords were reduced to before: MD5 of the password's GBK
// bytes as 32 lower-case hexadecimal digits. GBK writes a character it has
// not as "?", so two passwords that differ there share it.
QString PasswordDigest(const QString& password);
// The digest passwords are reduced to now: a marker and MD5 of the UTF-8
// bytes, so it never equals a GBK digest and every password has its own.
QString Utf8PasswordDigest(const QString& password);

// What 员工信息.密码 stores for a digest: a salted PBKDF2 hash of it.
QString StoredPasswordForDigest(const QString& digest);
// What 员工信息.密码 stores for a password now.
QString StoredPassword(const QString& password);

// Checks a login. The password argument is replaced by its UTF-8 digest
// during the call, so the caller keeps no plain copy. True only for a row
// with exactly this name that may log in and whose password matches; with
// wantCode the employee's 编号 goes to *code. A password stored over the GBK
// digest (salted, or bare as older installations kept it) matches only a
// password GBK writes whole, and is then stored anew over the UTF-8 one.
// A query that cannot run gives false and, in *failure, the text the
// window shows for it ("程序出错了，出错信息：" and the error).
bool CheckUserPassword(const QString& name, QString& password, QString* code, bool wantCode,
                       QString* failure = nullptr);
bool CheckUserPassword(Connection& connection, const QString& name, QString& password, QString* code, bool wantCode,
                       QString* failure = nullptr);

// Stores a new password for the employee; false when the row was not
// updated, with why in `failure` (the database's text, that there is no
// such employee any more, or, with `acting`, ActingUserRefusal's reason).
bool SetUserPassword(Connection& connection, const QString& employeeCode, const QString& password,
                     QString* failure = nullptr, const std::optional<ActingUser>& acting = {});

// Installation settings (storekeeper.ini) with the values older
// installations used as their defaults.
QString DefaultPassword();               // of new accounts
QString InitialAdministratorPassword();  // of the first administrator
