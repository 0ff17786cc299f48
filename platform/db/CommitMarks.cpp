#include "platform/db/CommitMarks.h"

// 时间 is seconds since 1970 by the server's clock: no time zone of a
// client can make a fresh row look old.
QStringList CommitMarksTable()
{
    return {QStringLiteral("CREATE TABLE 提交标记 (连接 VARCHAR(40) NOT NULL PRIMARY KEY, 序号 BIGINT NOT NULL, "
                           "时间 BIGINT NOT NULL)")};
}

const char* const kCommitMarksPresent = "SELECT to_regclass('提交标记') IS NOT NULL";

const char* const kWriteCommitMark =
    "INSERT INTO 提交标记 (连接, 序号, 时间) VALUES (?, ?, CAST(extract(epoch FROM statement_timestamp()) AS BIGINT)) "
    "ON CONFLICT (连接) DO UPDATE SET 序号 = EXCLUDED.序号, 时间 = EXCLUDED.时间";

const char* const kReadCommitMark = "SELECT 序号 FROM 提交标记 WHERE 连接 = $1";

// A lost answer is settled within two minutes at most; two days leave room
// for any clock.
const char* const kRemoveOldCommitMarks =
    "DELETE FROM 提交标记 WHERE 时间 < CAST(extract(epoch FROM statement_timestamp()) AS BIGINT) - 172800";
