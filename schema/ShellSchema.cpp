// Tables of the application shell: the audit log, the backup records, the
// counters behind the serial numbers, and the marks by which the data layer
// settles a COMMIT whose answer was lost.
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
                {2, CommitMarksTable()},
            }};
}
