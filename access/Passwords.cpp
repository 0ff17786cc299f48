/*
 * Turns passwords into their stored form and checks logins against it. A password is first reduced
 * to a digest, and the digest is then hashed with a salt, so rows holding only the older digest
 * can be recognised too. A login that matches an older form rewrites the row in the current one.
 * Setting a password runs in a transaction that first checks the acting user.
 */
#include "access/Passwords.h"

#include "core/Globals.h"
#include "core/InstallationSettings.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/text/Gbk.h"

namespace {

const char* const kSelectLoginRows = "SELECT 编号, 名称, 密码 FROM 员工信息 WHERE 名称 = ? AND 允许登录 = ?";
// Comparing the old value as well means that a password changed between reading the row and this
// update is not overwritten.
const char* const kUpgradeLegacyPassword = "UPDATE 员工信息 SET 密码 = ? WHERE 编号 = ? AND 密码 = ?";
const char* const kUpdatePassword = "UPDATE 员工信息 SET 密码 = ? WHERE 编号 = ?";

// Text that is no number and values below 1000 fall back to 100000: "abc" and "500" both give
// 100000, while "200000" is used as it is.
int hashIterations()
{
    bool ok = false;
    const int n = InstallationSetting(QStringLiteral("Security/PasswordIterations"), QStringLiteral("100000")).toInt(&ok);
    return ok && n >= 1000 ? n : 100000;
}

bool isLegacyDigest(const QString& stored)
{
    if (stored.size() != 32)
        return false;
    for (QChar c : stored)
        if (!c.isDigit() && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F'))
            return false;
    return true;
}

// Counts ordinary and full-width (U+3000) spaces; empty text is blank as well.
bool isBlank(const QString& text)
{
    for (QChar c : text)
        if (c != u' ' && c != QChar(0x3000))
            return false;
    return true;
}

// The two digests of a typed password: the one passwords are stored over
// now, and the GBK one every password was stored over before. A form stored
// before cannot tell a character GBK lacks from "?", so it takes either, as
// it always did, until the first login stores the password as typed.
struct TypedDigests {
    QString utf8;
    QString gbk;
};

TypedDigests digestsOf(const QString& password)
{
    return {Utf8PasswordDigest(password), PasswordDigest(password)};
}

// Current means a match over the UTF-8 digest. Older means one over the GBK digest, hashed or
// bare, and makes the login store the password anew.
enum class Match { None, Current, Older };

// A hash is tried with the UTF-8 digest first, so a row already in the current form is not
// rewritten. A bare digest is lower-cased before comparing because Md5Hex results are compared in
// lower case.
Match matchOf(const QString& stored, const TypedDigests& typed)
{
    if (IsPasswordHash(stored)) {
        if (VerifyPasswordHash(stored, typed.utf8.toLatin1()))
            return Match::Current;
        return VerifyPasswordHash(stored, typed.gbk.toLatin1()) ? Match::Older : Match::None;
    }
    return isLegacyDigest(stored) && stored.toLower() == typed.gbk ? Match::Older : Match::None;
}

} // namespace

QString PasswordDigest(const QString& password)
{
    return Md5Hex(ToGbk(password));
}

QString Utf8PasswordDigest(const QString& password)
{
    // The marker makes this 3 + 32 = 35 characters long, so isLegacyDigest, which demands 32,
    // cannot accept it.
    return QStringLiteral("u8:") + Md5Hex(password.toUtf8());
}

QString StoredPasswordForDigest(const QString& digest)
{
    return HashPassword(digest.toLatin1(), hashIterations());
}

QString StoredPassword(const QString& password)
{
    return StoredPasswordForDigest(Utf8PasswordDigest(password));
}

bool CheckUserPassword(Connection& connection, const QString& name, QString& password, QString* code, bool wantCode,
                       QString* failure)
{
    if (failure)
        failure->clear();
    const TypedDigests typed = digestsOf(password);
    // Happens before the query, so the caller's text is replaced even when the login fails. A
    // second try needs the typed password again, or the digest itself would be digested.
    password = typed.utf8;

    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kSelectLoginRows), {name, 1})) {
        if (failure)
            *failure = QStringLiteral("程序出错了，出错信息：\r\n") + connection.errorText();
        return false;
    }
    // Several employees may share a name, so a row whose password does not match is passed over
    // and the next one is tried.
    for (; !rs.eof(); rs.moveNext()) {
        const QString stored = rs.text(QStringLiteral("密码"));
        const Match match = matchOf(stored, typed);
        if (match == Match::None)
            continue;
        const QString storedName = rs.text(QStringLiteral("名称"));
        // The database may compare names ignoring case or trailing blanks;
        // the login does not.
        if (storedName != name || isBlank(storedName))
            return false;
        const QString employee = rs.text(QStringLiteral("编号"));
        if (match == Match::Older) {
            // Best effort: a failed upgrade leaves the old form, which
            // still logs in next time.
            connection.execute(QString::fromUtf8(kUpgradeLegacyPassword),
                               {StoredPasswordForDigest(typed.utf8), employee, stored});
        }
        if (wantCode && code)
            *code = employee;
        return true;
    }
    return false;
}

bool CheckUserPassword(const QString& name, QString& password, QString* code, bool wantCode, QString* failure)
{
    return CheckUserPassword(gConnection, name, password, code, wantCode, failure);
}

bool SetUserPassword(Connection& connection, const QString& employeeCode, const QString& password,
                     QString* failure, const std::optional<ActingUser>& acting)
{
    // Hashing is deliberately slow, so it is finished before the transaction opens.
    const QString stored = StoredPassword(password);
    const WriteResult result = stored.isEmpty()
        ? WriteResult::refused(QStringLiteral("无法生成密码摘要。"))
        : InTransaction(connection, [&]() -> WriteResult {
              // Asked inside the transaction, so the permission check and the update belong to the
              // same unit of work.
              if (const std::optional<WriteResult> stop = ActingUserStop(connection, acting))
                  return *stop;
              qint64 rows = 0;
              if (!connection.execute(QString::fromUtf8(kUpdatePassword), {stored, employeeCode}, &rows))
                  return WriteResult::failed(connection.errorText());
              // The update itself succeeds when no row has this code; only the row count reveals
              // that the employee is gone.
              return rows == 1 ? WriteResult::done() : WriteResult::refused(QStringLiteral("员工已不存在。"));
          });
    if (failure)
        *failure = result.ok() ? QString() : result.message;
    return result.ok();
}

QString DefaultPassword()
{
    return InstallationSetting(QStringLiteral("Security/DefaultPassword"), QStringLiteral("123456"));
}

QString InitialAdministratorPassword()
{
    return InstallationSetting(QStringLiteral("Security/InitialAdministratorPassword"), QString());
}
