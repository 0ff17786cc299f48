// Fixed assets: the register with its accessories and edit backups,
// pictures, documents and custom values, and the logs of transfers, loans,
// returns, repairs, disposals and deletions.
#include "schema/Schema.h"

SchemaPart AssetsSchema()
{
    return {QStringLiteral("assets"),
            {
                {1,
                 {
                     // 状态: 0 and 1 in use, 2 deleted, 3 disposed; a new asset is in use by default.
                     // 折旧方式: position in the method list, -1 when none was chosen.
                     QStringLiteral("CREATE TABLE 固定资产 (资产编号 VARCHAR(50) NOT NULL PRIMARY KEY, "
                                    "公司编号 VARCHAR(20), 登记日期 {DATETIME}, 登记人员编号 VARCHAR(20), "
                                    "物品编号 VARCHAR(50), 资产规格 VARCHAR(200), 生产厂家 VARCHAR(200), "
                                    "供应商 VARCHAR(100), 出厂日期 DATE, 资产数量 {MONEY}, 资产单价 {MONEY}, "
                                    "资产总价 {MONEY}, 使用部门编号 VARCHAR(20), 存放地点编号 VARCHAR(20), "
                                    "使用人编号 VARCHAR(20), 使用情况编号 VARCHAR(20), 资产来源 VARCHAR(20), "
                                    "入帐日期 DATE, 预计使用年限 {MONEY}, 净残值 {MONEY}, 备注 TEXT, 过保日期 DATE, "
                                    "操作时间 {DATETIME}, 最后修改时间 {DATETIME}, 折旧方式 SMALLINT, "
                                    "状态 SMALLINT NOT NULL DEFAULT 0)"),
                     // Every list restricts 状态 first, then the department or the branch's column.
                     QStringLiteral("CREATE INDEX 固定资产_状态部门 ON 固定资产 (状态, 使用部门编号)"),
                     QStringLiteral("CREATE INDEX 固定资产_公司 ON 固定资产 (公司编号)"),
                     QStringLiteral("CREATE INDEX 固定资产_物品 ON 固定资产 (物品编号)"),
                     QStringLiteral("CREATE INDEX 固定资产_使用人 ON 固定资产 (使用人编号)"),
                     QStringLiteral("CREATE INDEX 固定资产_存放地点 ON 固定资产 (存放地点编号)"),
                     QStringLiteral("CREATE INDEX 固定资产_使用情况 ON 固定资产 (使用情况编号)"),
                     QStringLiteral("CREATE INDEX 固定资产_来源 ON 固定资产 (资产来源)"),
                     QStringLiteral("CREATE TABLE 附属设备 (ID {IDENTITY}, 编号 VARCHAR(50) NOT NULL UNIQUE, "
                                    "主资产编号 VARCHAR(50) NOT NULL, 物品编号 VARCHAR(50), 入帐日期 DATE, "
                                    "数量 {MONEY}, 单价 {MONEY}, 备注 TEXT, 过保日期 DATE)"),
                     QStringLiteral("CREATE INDEX 附属设备_主资产 ON 附属设备 (主资产编号)"),
                     // A copy of the asset row before each modification; the modify log lists
                     // 最后修改时间 as the time of the change, which no statement writes.
                     QStringLiteral("CREATE TABLE 资产修改备份 (ID {IDENTITY}, 登记日期 {DATETIME}, "
                                    "登记人员编号 VARCHAR(20), 资产编号 VARCHAR(50) NOT NULL, 物品编号 VARCHAR(50), "
                                    "资产规格 VARCHAR(200), 生产厂家 VARCHAR(200), 供应商 VARCHAR(100), 出厂日期 DATE, "
                                    "资产数量 {MONEY}, 资产单价 {MONEY}, 资产总价 {MONEY}, 使用部门编号 VARCHAR(20), "
                                    "存放地点编号 VARCHAR(20), 使用人编号 VARCHAR(20), 使用情况编号 VARCHAR(20), "
                                    "资产来源 VARCHAR(20), 入帐日期 DATE, 过保日期 DATE, 操作时间 {DATETIME}, "
                                    "预计使用年限 {MONEY}, 折旧方式 SMALLINT, 净残值 {MONEY}, 备注 TEXT, "
                                    "备案号 VARCHAR(50), 最后修改时间 {DATETIME} DEFAULT ({NOW}))"),
                     QStringLiteral("CREATE INDEX 资产修改备份_资产 ON 资产修改备份 (资产编号)"),
                     QStringLiteral("CREATE INDEX 资产修改备份_时间 ON 资产修改备份 (最后修改时间)"),
                     QStringLiteral("CREATE TABLE 附属修改备份 (ID {IDENTITY}, 编号 VARCHAR(50), 主资产编号 VARCHAR(50), "
                                    "物品编号 VARCHAR(50), 入帐日期 DATE, 数量 {MONEY}, 单价 {MONEY}, 备注 TEXT, "
                                    "过保日期 DATE, 备案号 VARCHAR(50))"),
                     QStringLiteral("CREATE INDEX 附属修改备份_备案号 ON 附属修改备份 (备案号)"),
                     QStringLiteral("CREATE TABLE 图片信息 (图片编号 VARCHAR(20) NOT NULL PRIMARY KEY, "
                                    "资产编号 VARCHAR(50), 图片说明 VARCHAR(200), 图片数据 {BLOB})"),
                     QStringLiteral("CREATE INDEX 图片信息_资产 ON 图片信息 (资产编号)"),
                     QStringLiteral("CREATE TABLE 文档信息 (编号 VARCHAR(20) NOT NULL PRIMARY KEY, 资产编号 VARCHAR(50), "
                                    "名称 VARCHAR(260), 文档 {BLOB})"),
                     QStringLiteral("CREATE INDEX 文档信息_资产 ON 文档信息 (资产编号)"),
                     QStringLiteral("CREATE TABLE 全局定义 (ID {IDENTITY}, 编号 VARCHAR(20) NOT NULL UNIQUE, "
                                    "名称 VARCHAR(100))"),
                     // One value per asset and item, so two saves cannot both insert it.
                     QStringLiteral("CREATE TABLE 自定数据 (ID {IDENTITY}, 资产编号 VARCHAR(50) NOT NULL, "
                                    "自定编号 VARCHAR(20) NOT NULL, 自定名称 VARCHAR(100), 自定数据 TEXT, "
                                    "UNIQUE (资产编号, 自定编号))"),
                     // The logs keep names as shown, not codes.
                     QStringLiteral("CREATE TABLE 转移日志 (ID {IDENTITY}, 资产编号 VARCHAR(50), 原使用人 VARCHAR(50), "
                                    "接收人员 VARCHAR(50), 原存放地点 VARCHAR(100), 现存放地点 VARCHAR(100), "
                                    "原使用部门 VARCHAR(100), 现使用部门 VARCHAR(100), 使用情况 VARCHAR(100), "
                                    "操作人员 VARCHAR(50), 操作时间 {DATETIME}, 备注 TEXT)"),
                     QStringLiteral("CREATE INDEX 转移日志_资产 ON 转移日志 (资产编号)"),
                     QStringLiteral("CREATE INDEX 转移日志_时间 ON 转移日志 (操作时间)"),
                     QStringLiteral("CREATE TABLE 资产借还信息 (编号 VARCHAR(30) NOT NULL PRIMARY KEY, "
                                    "资产编号 VARCHAR(50), 借出日期 {DATETIME}, 借出部门 VARCHAR(100), "
                                    "借出人 VARCHAR(50), 批准人 VARCHAR(50), 拟还日期 {DATETIME}, "
                                    "借用部门 VARCHAR(100), 借用数量 {MONEY}, 借用人 VARCHAR(50), 借出备注 TEXT, "
                                    "已还数量 {MONEY}, 是否归还 SMALLINT NOT NULL DEFAULT 0, 归还日期 {DATETIME}, "
                                    "归还人 VARCHAR(50), 归还备注 TEXT)"),
                     QStringLiteral("CREATE INDEX 资产借还信息_资产 ON 资产借还信息 (资产编号)"),
                     QStringLiteral("CREATE INDEX 资产借还信息_归还 ON 资产借还信息 (是否归还)"),
                     QStringLiteral("CREATE TABLE 归还日志 (编号 VARCHAR(30) NOT NULL PRIMARY KEY, 借据编号 VARCHAR(30), "
                                    "资产编号 VARCHAR(50), 归还数量 {MONEY}, 归还人 VARCHAR(50), 验收人 VARCHAR(50), "
                                    "操作员 VARCHAR(50), 归还日期 {DATETIME}, 操作时间 {DATETIME})"),
                     QStringLiteral("CREATE TABLE 维修信息 (ID {IDENTITY}, 资产编号 VARCHAR(50), 修理日期 {DATETIME}, "
                                    "修理原因 VARCHAR(200), 修理费用 {MONEY}, 修理描述 TEXT, 申请人 VARCHAR(20), "
                                    "备注 TEXT, 登记时间 {DATETIME}, 部门编号 VARCHAR(20))"),
                     QStringLiteral("CREATE INDEX 维修信息_资产 ON 维修信息 (资产编号)"),
                     QStringLiteral("CREATE INDEX 维修信息_日期 ON 维修信息 (修理日期)"),
                     QStringLiteral("CREATE TABLE 清理日志 (ID {IDENTITY}, 资产编号 VARCHAR(50), 资产名称 VARCHAR(200), "
                                    "操作人员 VARCHAR(50), 操作日期 {DATETIME}, 清理日期 {DATETIME}, "
                                    "清理方式 VARCHAR(50), 清理原因 TEXT, 清理人员 VARCHAR(50))"),
                     QStringLiteral("CREATE TABLE 删除日志 (ID {IDENTITY}, 资产编号 VARCHAR(50), 资产名称 VARCHAR(200), "
                                    "操作人员 VARCHAR(50), 删除日期 {DATETIME}, 删除原因 TEXT)"),
                 }},
            }};
}
