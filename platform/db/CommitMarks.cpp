#include "platform/db/CommitMarks.h"

// Now, by the server's clock, as the marks keep it.
#define SK_NOW_SECONDS "CAST(extract(epoch FROM statement_timestamp()) AS BIGINT)"

// 时间 is seconds since 1970 by the server's clock: no time zone of a
// client can make a fresh row look old.
QStringList CommitMarksTable()
{
    return {QStringLiteral("CREATE TABLE 提交标记 (连接 VARCHAR(40) NOT NULL PRIMARY KEY, 序号 BIGINT NOT NULL, "
                           "时间 BIGINT NOT NULL)")};
}

const char* const kCommitMarksPresent = "SELECT to_regclass('提交标记') IS NOT NULL";

// The connection's row is updated in place; made only by its first commit
// (or again after a connection idle for days lost it to the clean-up). An
// update alone writes less than an upsert, which locks the row first.
const char* const kWriteCommitMark =
    "WITH written AS (UPDATE 提交标记 SET 序号 = CAST(? AS BIGINT), 时间 = " SK_NOW_SECONDS " WHERE 连接 = ? RETURNING 1) "
    "INSERT INTO 提交标记 (连接, 序号, 时间) SELECT CAST(? AS VARCHAR(40)), CAST(? AS BIGINT), " SK_NOW_SECONDS
    " WHERE NOT EXISTS (SELECT 1 FROM written)";

QVariantList CommitMarkValues(const QByteArray& key, qint64 number)
{
    const QString text = QString::fromLatin1(key);
    return {number, text, text, number};
}

const char* const kReadCommitMark = "SELECT 序号 FROM 提交标记 WHERE 连接 = $1";

// A lost answer is settled within two minutes at most; two days leave room
// for any clock.
const char* const kRemoveOldCommitMarks = "DELETE FROM 提交标记 WHERE 时间 < " SK_NOW_SECONDS " - 172800";
