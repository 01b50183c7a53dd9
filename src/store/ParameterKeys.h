#pragma once

// Every key (NM) of the _Parameter store, so all callers use the same numbers.
// "Shipped" rows come with the database; the others are seeded where noted.

namespace yq::nm {

// Time text of the last completed source download ("yyyy/MM/dd hh:mm:ss"). Shipped.
inline constexpr int LastSourceDownload = 1;
// Time text of the last completed target download or marketplace update. Shipped.
inline constexpr int LastTargetRun = 2;
// Member name of the shop account selected last. Shipped.
inline constexpr int SelectedAccount = 3;
// Name of the selected URL group, source side. Shipped.
inline constexpr int SourceGroup = 4;
// Name of the selected URL group, target side. Seeded "默认组" by the migration.
inline constexpr int TargetGroup = 5;
// Simple SKU mode of the target download ("1" on). Seeded "1" when the main window shows.
inline constexpr int SimpleSku = 6;
// Add-by-search dialog, source side: shop address, keyword, shop type (combo index).
inline constexpr int SourceShopAddress = 10;
inline constexpr int SourceShopKeyword = 11;
inline constexpr int SourceShopType = 12;
// Add-by-search dialog, target side: shop address, keyword, shop type.
inline constexpr int TargetShopAddress = 20;
inline constexpr int TargetShopKeyword = 21;
inline constexpr int TargetShopType = 22;
// Quantity formula, five fields joined by ";" (default "0;1;0;1;0").
inline constexpr int QuantityFormula = 30;
// Price formula, six fields joined by ";" (default "0;1;0;1;0;0").
inline constexpr int PriceFormula = 31;
// Sync plan interval in minutes (4 or less is used as 5). Shipped.
inline constexpr int PlanInterval = 100;
// Sync plan downloads the source ("1"). Shipped.
inline constexpr int PlanDownload = 101;
// Sync plan uploads to the target ("1"). Shipped.
inline constexpr int PlanUpload = 102;
// Hide target rows whose association value is not unique ("1"). Seeded "0" by the migration.
inline constexpr int HideNonUnique = 200;
// Safety check before a stock upload ("同步前安全检查"; "0" off, anything else on).
inline constexpr int SyncGuard = 300;
// Share of the matched SKUs, in percent, an upload may set from non-zero to 0
// before the safety check stops it (default "30").
inline constexpr int GuardZeroShare = 301;
// SKU rows the latest source download stored ("-1" while one runs or after
// one that did not complete; empty before the first).
inline constexpr int SourceStoredRows = 302;
// SKUs the latest source download received but could not store.
inline constexpr int SourceLostRows = 303;
// Items of the latest source download whose answer could not be read.
inline constexpr int SourceUnreadItems = 304;
// Sync history ("同步记录"; "0" off, anything else on).
inline constexpr int SyncHistory = 310;
// Days the sync history keeps its rows (default "90"; pruned at start-up).
inline constexpr int HistoryRetentionDays = 311;
// One taobao.skus.quantity.update per item for its checked SKU rows
// ("按宝贝批量更新SKU库存"; "0" off, anything else on).
inline constexpr int BatchSkuUpdate = 320;
// Stock update mode: 0 overwrite ("1.全量"), 1 add ("2.增量"). Shipped.
inline constexpr int StockUpdateMode = 9998;
// Association key mode, index 0 to 9. Shipped.
inline constexpr int AssociationKey = 9999;

} // namespace yq::nm
