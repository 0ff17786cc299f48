// Approval flows: the steps and their binding to departments and document
// kinds, the to-do view over the waiting documents, and where the approval
// procedures keep each document's progress and the approvals given.
#include "schema/Schema.h"

SchemaPart WorkflowSchema()
{
    return {QStringLiteral("workflow"),
            {
                {1,
                 {
                     QStringLiteral("CREATE TABLE 流程控制 (ID {IDENTITY}, 编号 VARCHAR(50), 名称 VARCHAR(100), "
                                    "审批员名称 TEXT, 审批员编号 TEXT, 前审批员编号 VARCHAR(50), 流程类型 INTEGER, "
                                    "新流程类型 VARCHAR(50))"),
                     QStringLiteral("CREATE INDEX 流程控制_新流程类型 ON 流程控制 (新流程类型)"),
                     QStringLiteral("CREATE INDEX 流程控制_流程类型 ON 流程控制 (流程类型)"),
                     // No unique key: the flow designer resolves duplicate bindings inside its own save.
                     QStringLiteral("CREATE TABLE 流程绑定 (ID {IDENTITY}, 流程类型 VARCHAR(50), 部门编号 VARCHAR(50), "
                                    "单据类型 INTEGER, 隐性绑定 VARCHAR(50))"),
                     QStringLiteral("CREATE INDEX 流程绑定_部门类型 ON 流程绑定 (部门编号, 单据类型)"),
                     // The step (流程控制.ID) a waiting document waits for.
                     QStringLiteral("CREATE TABLE 审批进度 (单据编号 VARCHAR(50) NOT NULL PRIMARY KEY, 步骤 INTEGER)"),
                     // 结果: 1 approved, 2 rejected.
                     QStringLiteral("CREATE TABLE 审批记录 (ID {IDENTITY}, 单据编号 VARCHAR(50) NOT NULL, 步骤 INTEGER, "
                                    "员工编号 VARCHAR(50), 结果 INTEGER, 时间 {DATETIME})"),
                     QStringLiteral("CREATE INDEX 审批记录_单据 ON 审批记录 (单据编号)"),
                     // 流程类型 is the document type as text (the desk opens review windows by it);
                     // 部门编号 the initiator's department, for the "#" elements of tokens.
                     QStringLiteral("CREATE VIEW 待办工作 AS SELECT 库单信息.编号 AS 单据编号, 员工信息.名称 AS 发起人, "
                                    "库单信息.方式 AS 方式, 库单信息.用户时间 AS 发起日期, "
                                    "CAST(库单信息.单据类型 AS TEXT) AS 流程类型, 库单信息.流程 AS 流程, "
                                    "员工信息.上级 AS 部门编号 FROM 库单信息 "
                                    "LEFT JOIN 员工信息 ON 员工信息.编号 = 库单信息.经手人 WHERE 库单信息.状态 = 0"),
                 }},
            }};
}
