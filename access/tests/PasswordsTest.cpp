/*
 * Checks how passwords are digested, stored, verified and changed, and how a code is looked up in
 * an employee's rights text, against a database on each configured backend. The fixture puts four
 * employees in the table, three with a salted hash and one with a bare digest. Tests log in
 * through one helper and read the password column back, because a successful login may rewrite it;
 * several checks therefore depend on the order of logins. Later tests drop or empty the table to
 * reach the failure path and the creation of the first administrator.
 */
#include "access/Passwords.h"

#include <gtest/gtest.h>

#include "access/InitialAdministrator.h"
#include "core/RightCheck.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/db/Recordset.h"
#include "platform/text/Gbk.h"
#include "testsupport/ProgramTest.h"

namespace {

class Passwords : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it must
        // be tested here; otherwise the inserts would run without a working set-up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // 1000002 is the ordinary case, a salted hash over the GBK digest. 1000003 has the same
        // form but may not log in, and 1000004 holds the bare digest. 1000005 has a name of two
        // blanks and a valid empty password, so a refusal there is due to the name.
        addEmployee(QStringLiteral("1000002"), QStringLiteral("张三"), StoredPasswordForDigest(PasswordDigest("s3cret")), 1);
        addEmployee(QStringLiteral("1000003"), QStringLiteral("李四"), StoredPasswordForDigest(PasswordDigest("pw")), 0);
        addEmployee(QStringLiteral("1000004"), QStringLiteral("王五"), PasswordDigest(QStringLiteral("旧密码")), 1);
        addEmployee(QStringLiteral("1000005"), QStringLiteral("  "), StoredPasswordForDigest(PasswordDigest("")), 1);
    }

    // The ASSERT ends this helper, not the calling test, which goes on after a failed insert.
    void addEmployee(const QString& code, const QString& name, const QString& stored, int allowed)
    {
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 密码, 允许登录) VALUES (?, ?, ?, ?)"),
                                 {code, name, stored, allowed}))
            << conn.errorText().toStdString();
    }

    // A code without a row gives an empty text; the test of the initial administrator relies on
    // that to see that none was added.
    QString stored(const QString& code)
    {
        Recordset rs(&conn);
        EXPECT_TRUE(rs.open(QStringLiteral("SELECT 密码 FROM 员工信息 WHERE 编号 = ?"), {code}));
        return rs.text(0);
    }

    // Works on a copy, since the check overwrites the typed password in place. The digest is
    // expected there after a refusal too, even when the query itself failed.
    bool login(const QString& name, const QString& password, QString* code = nullptr)
    {
        QString typed = password;
        const bool ok = CheckUserPassword(conn, name, typed, code, code != nullptr);
        EXPECT_EQ(typed, Utf8PasswordDigest(password)) << "the caller keeps no plain copy";
        return ok;
    }
};

} // namespace

TEST_P(Passwords, DigestIsMd5OfGbkBytes)
{
    // The first two are the well-known MD5 values of empty input and of "abc". ASCII has the same
    // bytes in GBK and UTF-8, so only the third check tells the encodings apart.
    EXPECT_EQ(PasswordDigest(QString()), QStringLiteral("d47674ac2c7e54972b55dccb0338e717"));
    EXPECT_EQ(PasswordDigest(QStringLiteral("abc")), QStringLiteral("9098b617171e5464c43a69093fed6963"));
    // GBK bytes, not UTF-8: "仓" is B2 D6.
    EXPECT_EQ(PasswordDigest(QStringLiteral("仓")), Md5Hex(QByteArray("\xB2\xD6")));
}

TEST_P(Passwords, LoginCases)
{
    struct Case {
        QString name, password;
        bool ok;
    };
    // The trailing blank, 李四 and the blank name each come with a password that would be right, so
    // it cannot be the password that refuses them.
    const Case cases[] = {
        {QStringLiteral("张三"), QStringLiteral("s3cret"), true},
        {QStringLiteral("张三"), QStringLiteral("wrong"), false},
        {QStringLiteral("张三 "), QStringLiteral("s3cret"), false},   // trailing blank
        {QStringLiteral("赵六"), QStringLiteral("s3cret"), false},    // unknown
        {QStringLiteral("李四"), QStringLiteral("pw"), false},        // not allowed to log in
        {QStringLiteral("  "), QString(), false},                     // blank name never logs in
    };
    for (const Case& c : cases)
        EXPECT_EQ(login(c.name, c.password), c.ok) << c.name.toStdString() << "/" << c.password.toStdString();
    QString code;
    EXPECT_TRUE(login(QStringLiteral("张三"), QStringLiteral("s3cret"), &code));
    EXPECT_EQ(code, QStringLiteral("1000002"));
}

TEST_P(Passwords, LegacyDigestLogsInOnceAndIsThenStoredSalted)
{
    const QString legacy = PasswordDigest(QStringLiteral("旧密码"));
    // The wrong password is tried while the bare digest is stored and again at the end against the
    // salted form, so both forms are seen to refuse it.
    EXPECT_FALSE(login(QStringLiteral("王五"), QStringLiteral("错的")));
    EXPECT_EQ(stored(QStringLiteral("1000004")), legacy) << "a failed login upgrades nothing";
    EXPECT_TRUE(login(QStringLiteral("王五"), QStringLiteral("旧密码")));
    const QString now = stored(QStringLiteral("1000004"));
    EXPECT_TRUE(IsPasswordHash(now));
    EXPECT_FALSE(now.contains(legacy));
    EXPECT_TRUE(login(QStringLiteral("王五"), QStringLiteral("旧密码")));
    EXPECT_FALSE(login(QStringLiteral("王五"), QStringLiteral("错的")));
}

// GBK writes "😀" as "??": a password holding it has a digest of its own,
// and one stored before over the GBK digest matches only what GBK kept of it.
TEST_P(Passwords, APasswordGbkCannotWriteMatchesNoOther)
{
    const QString face = QStringLiteral("密码\U0001F600");
    // Stops the test if the two texts no longer share their GBK bytes, since the refusals below
    // would then prove nothing.
    ASSERT_EQ(ToGbk(face), ToGbk(QStringLiteral("密码??"))) << "the fault this guards against";
    // One password in three stored forms: set by SetUserPassword for 1000002, salted over the GBK
    // digest for 1000006, and as the bare GBK digest for 1000007.
    ASSERT_TRUE(SetUserPassword(conn, QStringLiteral("1000002"), face));
    addEmployee(QStringLiteral("1000006"), QStringLiteral("赵六"), StoredPasswordForDigest(PasswordDigest(face)), 1);
    addEmployee(QStringLiteral("1000007"), QStringLiteral("钱七"), PasswordDigest(face), 1);
    struct Case {
        const char* name;
        QString password;
        bool ok;
    };
    // Tried on 张三, whose password went through SetUserPassword. U+1F603 is also outside GBK, so a
    // comparison of GBK digests would accept it as the right password.
    const Case cases[] = {
        {"张三", face, true},
        {"张三", QStringLiteral("密码??"), false},
        {"张三", QStringLiteral("密码\U0001F603"), false},
        {"张三", QStringLiteral("密码"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(login(QString::fromUtf8(c.name), c.password), c.ok) << c.name << "/" << c.password.toStdString();
    EXPECT_EQ(stored(QStringLiteral("1000007")), PasswordDigest(face)) << "no failed login upgrades";

    // A form stored before keeps logging in with the password its owner
    // typed, and from that login on matches that password alone.
    for (const char* name : {"赵六", "钱七"}) {
        // The right password has to come first: that login replaces the form in which the
        // look-alikes share a digest. The last login shows that the replacement still accepts its
        // owner.
        EXPECT_TRUE(login(QString::fromUtf8(name), face)) << name;
        EXPECT_FALSE(login(QString::fromUtf8(name), QStringLiteral("密码??"))) << name;
        EXPECT_FALSE(login(QString::fromUtf8(name), QStringLiteral("密码\U0001F603"))) << name;
        EXPECT_TRUE(login(QString::fromUtf8(name), face)) << name;
    }
    EXPECT_TRUE(IsPasswordHash(stored(QStringLiteral("1000007"))));
}

// A password GBK writes whole, stored salted over its GBK digest as every
// password was before: it keeps logging in and is stored anew at the first.
TEST_P(Passwords, APasswordStoredOverItsGbkDigestKeepsLoggingIn)
{
    const QString before = stored(QStringLiteral("1000002"));
    EXPECT_FALSE(login(QStringLiteral("张三"), QStringLiteral("S3cret")));
    EXPECT_EQ(stored(QStringLiteral("1000002")), before);
    EXPECT_TRUE(login(QStringLiteral("张三"), QStringLiteral("s3cret")));
    const QString now = stored(QStringLiteral("1000002"));
    EXPECT_NE(now, before);
    // A different text could be just a new salt over the same digest; this shows that the new hash
    // is over Utf8PasswordDigest.
    EXPECT_TRUE(VerifyPasswordHash(now, Utf8PasswordDigest(QStringLiteral("s3cret")).toLatin1()));
    EXPECT_TRUE(login(QStringLiteral("张三"), QStringLiteral("s3cret")));
    EXPECT_EQ(stored(QStringLiteral("1000002")), now) << "stored anew once";
}

TEST_P(Passwords, ChangedPasswordReplacesTheOldOne)
{
    ASSERT_TRUE(SetUserPassword(conn, QStringLiteral("1000002"), QString()));
    EXPECT_FALSE(login(QStringLiteral("张三"), QStringLiteral("s3cret")));
    EXPECT_TRUE(login(QStringLiteral("张三"), QString())) << "an empty password is a password";
    EXPECT_FALSE(SetUserPassword(conn, QStringLiteral("没有的人"), QStringLiteral("x")));
}

// The check shows nothing itself: it refuses and gives the text its
// window shows.
TEST_P(Passwords, FailedQueryRefusesAndSaysWhy)
{
    // Starts with a leftover text to show that a successful check empties it.
    QString failure = QStringLiteral("old");
    QString typed = QStringLiteral("s3cret");
    EXPECT_TRUE(CheckUserPassword(conn, QStringLiteral("张三"), typed, nullptr, false, &failure));
    EXPECT_TRUE(failure.isEmpty());

    ASSERT_TRUE(conn.execute(QStringLiteral("DROP VIEW 待办工作")));  // it reads the table
    ASSERT_TRUE(conn.execute(QStringLiteral("DROP TABLE 员工信息")));
    EXPECT_FALSE(login(QStringLiteral("张三"), QStringLiteral("s3cret")));
    // Typed again, because the earlier check left a digest in this variable.
    typed = QStringLiteral("s3cret");
    EXPECT_FALSE(CheckUserPassword(conn, QStringLiteral("张三"), typed, nullptr, false, &failure));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("程序出错了，出错信息：\r\n"))) << failure.toStdString();
    EXPECT_GT(failure.size(), 12) << "the database's reason follows";
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_P(Passwords, InitialAdministratorOnlyForAnEmptyTable)
{
    // Finding rows already there counts as success, so true does not mean that an administrator
    // was created.
    EXPECT_TRUE(EnsureInitialAdministrator(conn));
    EXPECT_EQ(stored(QStringLiteral("1000001")), QString()) << "the table already had rows";
    ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM 员工信息")));
    EXPECT_TRUE(EnsureInitialAdministrator(conn));
    EXPECT_TRUE(login(QStringLiteral("管理员"), QString())) << "the initial password is empty by default";
    EXPECT_TRUE(CheckRight(conn, {QStringLiteral("1000001"), {}}, QStringLiteral("96")));
    // Called again with one row present, it must not add a second; the count below shows that.
    EXPECT_TRUE(EnsureInitialAdministrator(conn));
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT COUNT(*) FROM 员工信息")));
    EXPECT_EQ(rs.field(0).toInt(), 1);
}

SK_INSTANTIATE_BACKENDS(Passwords);

class RightCheck : public ProgramTest {};

TEST_P(RightCheck, PiecesAreComparedWhole)
{
    struct Case {
        const char* rights;
        const char* code;
        bool held;
    };
    // Rights are pieces between $ signs. "15$150" holds 15 but not 1, although both pieces begin
    // with 1. Empty pieces at the ends do no harm, a blank is not trimmed, and an empty code is
    // not held.
    const Case cases[] = {
        {"1$12$123", "1", true},   {"1$12$123", "12", true}, {"1$12$123", "123", true},
        {"1$12$123", "2", false},  {"1$12$123", "23", false}, {"1$2$50", "50", true},
        {"1$2$50", "5", false},    {"1$2$50", "0", false},   {"15$150", "15", true},
        {"15$150", "1", false},    {"$50$", "50", true},     {" 50", "50", false},
        {"", "50", false},         {"50", "", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Gives each case its own employee, 91 for the first, 92 for the next. The update further
        // down relies on 91 being the case that held right 1.
        const QString code = QStringLiteral("9%1").arg(++n);
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 权限) VALUES (?, ?, ?)"),
                                 {code, code, QString::fromUtf8(c.rights)}));
        EXPECT_EQ(CheckRight(conn, {code, {}}, QString::fromUtf8(c.code)), c.held) << c.rights << " / " << c.code;
    }
    EXPECT_FALSE(CheckRight(conn, {QStringLiteral("不存在"), {}}, QStringLiteral("1")));
    // Read afresh: a change counts at the next check.
    ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 员工信息 SET 权限 = '2' WHERE 编号 = '91'")));
    EXPECT_FALSE(CheckRight(conn, {QStringLiteral("91"), {}}, QStringLiteral("1")));
}

SK_INSTANTIATE_BACKENDS(RightCheck);
