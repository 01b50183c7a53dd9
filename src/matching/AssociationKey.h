#pragma once

// The ten association key modes: which columns make a row's key (关联值), and
// which target/source rows are partners. Source tables: the source download
// (TB_Source) and the custom stock list (TB_Source_Stock) join by the mode's
// join condition; the custom price list (TB_Source_Price) holds whole keys in
// its outer_id. Key columns are declared COLLATE NOCASE, and every key
// expression here is compared with NOCASE too, so matching ignores ASCII
// letter case throughout.

#include <QString>
#include <QStringList>

namespace yq {

enum class KeyMode : int {
    OuterColorSku = 0,         // "主商家编码+颜色+SKU(尺码)"
    SkuOuterId = 1,            // "SKU商家编码"
    OuterColorSkuSkuOuter = 2, // "主商家编码+颜色+SKU(尺码)+SKU商家编码"
    OuterSkuOuter = 3,         // "主商家编码+SKU商家编码"
    OuterColorSkuOuter = 4,    // "主商家编码+颜色+SKU商家编码" (key order: outer_id, outer_id_sku, color)
    OuterSku = 5,              // "主商家编码+SKU(尺码)"
    OldcodeColorSku = 6,       // "货号+颜色+SKU(尺码)"
    OldcodeColor = 7,          // "货号+颜色"
    OldcodeSku = 8,            // "货号+SKU(尺码)"
    OuterId = 9,               // "主商家编码"
};

inline constexpr int kKeyModeCount = 10;

// The mode stored in parameter 9999 ("0".."9"); anything else reads as mode 0.
KeyMode KeyModeFromText(const QString &text);
QString KeyModeText(KeyMode mode);

// Items of the combo _Uniqid, in mode order.
QStringList KeyModeCaptions();

// Columns of the key expression, in concatenation order.
QStringList KeyColumns(KeyMode mode);
// The key expression over a table alias: "a.outer_id||a.color||a.sku". No
// collation attached; compare it through KeyEquals or add " COLLATE NOCASE".
QString KeyExpression(KeyMode mode, const QString &alias);
// Join condition between target alias a and a TB_Source / TB_Source_Stock
// alias b, including the emptiness test of modes 0, 1, 5, 6, 7, 8.
QString JoinCondition(KeyMode mode, const QString &a, const QString &b);
// The column whose emptiness the join condition tests; empty for modes 2, 3,
// 4 and 9, which have none.
QString NonEmptyColumn(KeyMode mode);

} // namespace yq
