// f_GetPy gives what TextInitials gives, on both backends, so that a search
// by typed initials finds the same rows whichever database is in use.
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/db/Recordset.h"
#include "platform/text/Gbk.h"
#include "platform/text/PinyinInitials.h"
#include "platform/text/tests/InitialsCases.h"
#include "testsupport/ProgramTest.h"

namespace {

// Every hanzi of GB2312 in one text.
QString allGb2312Hanzi()
{
    QString all;
    // Lead bytes 0xB0 to 0xF7 are 72 rows and trail bytes 0xA1 to 0xFE are 94 cells, so 6768 pairs
    // are tried. Five of them are unassigned in GB2312, which leaves the 6763 characters the test
    // counts.
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const QString ch = FromGbk(QByteArray(bytes, 2));
            // Keeps a pair only if it decodes to one UTF-16 unit at or above U+4E00, since a stray
            // extra character would upset the count asserted below.
            if (ch.size() == 1 && ch.at(0).unicode() >= 0x4E00)
                all += ch;
        }
    }
    return all;
}

} // namespace

class PinyinSearch : public ProgramTest {
protected:
    // A failed query or a missing row records a test failure and returns an invalid QVariant. That
    // value is also null, so without the recorded failure the NULL check at the end of the first
    // test would pass on a broken function.
    QVariant getPy(const QVariant& value)
    {
        Recordset rs(&conn);
        if (!rs.open(QStringLiteral("SELECT f_GetPy(?)"), {value}) || rs.eof()) {
            ADD_FAILURE() << conn.errorText().toStdString();
            return {};
        }
        return rs.field(0);
    }
};

TEST_P(PinyinSearch, FunctionEqualsTextInitials)
{
    for (const InitialsCase& c : kInitialsCases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(getPy(text).toString(), QString::fromUtf8(c.initials)) << c.text;
        EXPECT_EQ(TextInitials(text), QString::fromUtf8(c.initials)) << c.text;
    }
    const QString all = allGb2312Hanzi();
    // Guards the comparison after it: if the decoding lost characters, both sides could still
    // agree on a shorter text.
    ASSERT_EQ(all.size(), 6763);
    EXPECT_EQ(getPy(all).toString(), TextInitials(all));
    // SQL NULL in must give NULL out, not an empty text.
    EXPECT_TRUE(getPy(QVariant()).isNull());
}

TEST_P(PinyinSearch, LikeOnInitialsFindsTheNames)
{
    // The initials are z-s, z-l, l-s, z-z-l and a-j, chosen so that some searches share a letter
    // or a pair of letters.
    const QStringList names{QStringLiteral("张三"), QStringLiteral("章丽"), QStringLiteral("李四"),
                            QStringLiteral("赵子龙"), QStringLiteral("安静")};
    for (int i = 0; i < names.size(); ++i)
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 级别) VALUES (?, ?, 1)"),
                                 {QString::number(1000 + i), names[i]}))
            << conn.errorText().toStdString();

    // The typed text goes through TextInitials too, so hanzi, letters and a mix of both end up as
    // the same kind of LIKE pattern. Ordering by 编号 makes the result follow the insertion order.
    const auto search = [&](const QString& typed) {
        Recordset rs(&conn);
        EXPECT_TRUE(rs.open(QStringLiteral("SELECT 名称 FROM 员工信息 WHERE f_GetPy(名称) LIKE ? ORDER BY 编号"),
                            {u'%' + TextInitials(typed) + u'%'}))
            << conn.errorText().toStdString();
        QStringList found;
        for (; !rs.eof(); rs.moveNext())
            found << rs.text(0);
        return found;
    };
    EXPECT_EQ(search(QStringLiteral("zs")), (QStringList{QStringLiteral("张三")}));
    EXPECT_EQ(search(QStringLiteral("z")), (QStringList{QStringLiteral("张三"), QStringLiteral("章丽"), QStringLiteral("赵子龙")}));
    // The leading blanks must not reach the pattern: the result is the same three names as for a
    // plain z.
    EXPECT_EQ(search(QStringLiteral("  张")), (QStringList{QStringLiteral("张三"), QStringLiteral("章丽"), QStringLiteral("赵子龙")}));
    EXPECT_EQ(search(QStringLiteral("安j")), (QStringList{QStringLiteral("安静")}));
    // The percent signs on both sides let the pair match inside a name, so 赵子龙 (z-z-l) is found as
    // well as 章丽.
    EXPECT_EQ(search(QStringLiteral("zl")), (QStringList{QStringLiteral("章丽"), QStringLiteral("赵子龙")}));
}

// Supplies the backends as parameters; without it the TEST_P bodies above have nothing to run
// with.
SK_INSTANTIATE_BACKENDS(PinyinSearch);
