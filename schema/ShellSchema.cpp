// Tables of the application shell: the audit log, the backup records and
// their files' digests, the counters behind the serial numbers, the start-up
// statements that have run, and the marks by which the data layer settles a
// COMMIT whose answer was lost.
#include "schema/Schema.h"

#include "platform/db/CommitMarks.h"

SchemaPart ShellSchema()
{
    return {QStringLiteral("shell"),
            {
                {1,
                 {
                     QStringLiteral("CREATE TABLE 系统日志 (ID {IDENTITY}, 公司 VARCHAR(100), 部门 VARCHAR(100), "
                                    "操作员 VARCHAR(50), 操作事件 TEXT, 时间 {DATETIME})"),
                     QStringLiteral("CREATE INDEX 系统日志_时间 ON 系统日志 (时间)"),
                     QStringLiteral("CREATE TABLE 备份信息 (ID {IDENTITY}, 备份记录 VARCHAR(8))"),
                     // One counter per sequence (kind, prefix); see the procedure 生成尾号.
                     QStringLiteral("CREATE TABLE 编号尾号 (编号类型 VARCHAR(50) NOT NULL, 编号序列 VARCHAR(50) NOT NULL, "
                                    "当前值 INTEGER NOT NULL, PRIMARY KEY (编号类型, 编号序列))"),
                 }},
                {2,
                 {
                     // One row per entry of Load.dat that has run, written in the transaction of the
                     // entry's statement: 脚本摘要 names the queuing (the SHA-256 of the file as queued,
                     // and for the same bytes queued again a digest of it and the count), 序号 the
                     // entry's place in it from 1 (0: the whole queuing worked through). 升级摘要, the
                     // file's MD5, names it as the update list does, so a published script that has run
                     // is not fetched again.
                     QStringLiteral("CREATE TABLE 启动语句记录 (脚本摘要 VARCHAR(64) NOT NULL, 序号 INTEGER NOT NULL, "
                                    "升级摘要 VARCHAR(32), 时间 {DATETIME}, PRIMARY KEY (脚本摘要, 序号))"),
                     // The SHA-256 of the day's backup file, written once the file is in place: only
                     // a file that has it is restored as that backup.
                     QStringLiteral("ALTER TABLE 备份信息 ADD COLUMN 备份摘要 VARCHAR(64)"),
                 }},
                {3, CommitMarksTable()},
            }};
}
