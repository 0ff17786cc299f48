#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

#include "masterdata/GoodsCatalogue.h"

class Dialect;

// A statement with its values, ready for a recordset.
struct GoodsStatement {
    QString sql;
    QVariantList params;
};

// The goods lists of the goods manager, all with the columns 编号, 名称,
// 规格, 单位, 单价, 产地, 备注, 级别 and without hidden goods or categories.
// With a warehouse only goods that have stock rows there are listed.
struct GoodsListRequest {
    GoodsCategoryFilter filter;
    QString warehouse;
    // The first list and the search also show goods filed in no category;
    // a chosen tree node shows only goods of visible categories.
    bool withUnfiled = true;
    std::optional<QString> searchInitials;  // 简称 contains these
    std::optional<QString> category;        // 上级 equals this code
};
GoodsStatement GoodsListStatement(const Dialect& dialect, const GoodsListRequest& request);

// The hidden goods and packages, whatever the category.
GoodsStatement HiddenGoodsStatement();

// The stock batches of one goods item in one warehouse held by the company
// (the one an issue posts from): the goods columns with the batch's 单价,
// then 发票号 and 数量.
GoodsStatement GoodsBatchesStatement(const QString& goodsNo, const QString& warehouse, const QString& company);

// The contents of a package as the picker hands them over: the content
// item's 编号, 名称, 规格, 单位, 单价, 产地, the line's 数量, the item's 备注.
GoodsStatement PackagePickStatement(const QString& packageNo);
