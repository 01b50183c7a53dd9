#pragma once

// The settings of the matched target view and the statements one reload
// runs: the duplicate key check, the unique-key scratch tables and the one
// set-oriented query that yields every list column, the new quantity and
// price (formula included), the check mark and the difference flags. Every
// value taken from the controls is a bound parameter.

#include "matching/AssociationKey.h"
#include "matching/Formula.h"
#include "matching/MatchedRows.h"
#include "matching/SqlText.h"

#include <QList>
#include <QString>

namespace yq {

class Database;

// The radio group above the list (exactly one is selected).
enum class DisplayFilter {
    All,              // _chkstock1 "显示所有"
    StockDiffers,     // _chkstock2 "仅显示有库存差异的宝贝" / "仅显示未上传增量更新过宝贝"
    StockEqual,       // _chkstock3 "仅显示无库存差异宝贝" / "仅显示已上传增量更新过的宝贝"
    PriceList,        // _chkUsePrice "使用自定义商品价格列表"
    StockList,        // _chkUseStock "使用自定义商品库存列表"
    NotInStockList,   // _chkUnStockShow "仅显不在商品库存列表宝贝"
    SourcePriceAbove, // _chkbig "仅显示源价大于目标价"
    SourcePriceBelow, // _chksmall "仅显示源价小于目标价"
};

// _UpgradeStock, parameter 9998: "1.全量" (0) and "2.增量" (1).
enum class StockUpdateMode { Full = 0, Increment = 1 };

// cmbShowPrice / cmbShowDigit items.
enum class SubFilter { All = 0, Differs = 1, Equal = 2 };

// Items of _fields1. Item 4, "SKU商家编码", searches the SKU's merchant code.
enum class SearchField { Title = 0, OuterId, Color, Sku, SkuOuterId, NumIid, OldCode };

struct MatchSettings {
    KeyMode keyMode = KeyMode::OuterColorSku;
    StockUpdateMode updateMode = StockUpdateMode::Full;
    DisplayFilter filter = DisplayFilter::All;
    SubFilter priceSubFilter = SubFilter::All; // used with PriceList
    SubFilter stockSubFilter = SubFilter::All; // used with StockList
    bool uniqueKeysOnly = false;               // _NoShowOnly "不显示不是唯一关联值的宝贝"
    bool ignoreKeyCheck = false;               // _chkIgore "忽略关联值检查"
    bool noOuterIdDownload = false;            // _chkNoOuter_id
    QString account;                           // current account; several names joined by ","
    QString keyword;                           // trimmed text of _ObjectKeyword
    bool searchInField = false;                // chksearch1 "仅搜索"
    SearchField searchField = SearchField::OldCode;
    FormulaSettings formula; // the formula editor's current values
};

// More distinct duplicated key values than this and the view is refused.
inline constexpr int kDuplicateKeyLimit = 10;

inline const QString kDuplicateKeyWarning =
    QStringLiteral("检查到目标店铺过多关联值不是唯一的，请维护或改变关联值设定,确保商品可以一一对应.\r\n\r\n"
                   "(可通过“关联值自动检查工具”查看哪些关联值不唯一)");

// The text bound to the keyword's LIKE: in a field search the user's own
// pattern ("%" and "_" wildcards, no escape), else "%keyword%" with the
// backslash, "%" and "_" escaped by a backslash (used only when the keyword
// is not empty).
QString SearchPattern(const MatchSettings &settings);

// Whether a reload runs the duplicate key check for these settings.
bool RunsDuplicateKeyCheck(const MatchSettings &settings);
// Whether the formula applies (not with the custom price or stock list).
bool AppliesFormula(const MatchSettings &settings);
// Whether the query keeps only keys of the scratch tables.
bool RestrictsToUniqueKeys(const MatchSettings &settings);

// The account's target rows' key values (the outer id first, unless the
// outer ids are not downloaded), for CountDuplicateKeys to group: the
// groups are the joined key texts, ignoring ASCII letter case.
SqlText DuplicateKeySql(const MatchSettings &settings);
// Empties and refills TB_Source_Tmp, then TB_Object_Tmp, with the key values
// that occur exactly once. Keys are stored whole, whatever their length.
QList<SqlText> UniqueKeySql(const MatchSettings &settings);
// The reload query. Result columns: the MatchedRows columns 0..17 (the
// quantities and prices as stored values), then is_fenxiao and bcheck.
SqlText MatchedViewSql(const MatchSettings &settings);
// What a loaded row's check mark follows: in incremental mode the row's
// bcheck, else the price (custom price list) or the quantity difference.
MatchedRows::CheckedWhen CheckedRule(const MatchSettings &settings);

// Stored modes (parameters 9999 and 9998).
KeyMode LoadKeyMode(Database &db);
StockUpdateMode LoadStockUpdateMode(Database &db);

} // namespace yq
