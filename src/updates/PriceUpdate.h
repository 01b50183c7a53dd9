#pragma once

// "上传更新商品价格" (entry actUploadPrice of _OtherFunction): the new price of
// every checked row of the matched view, one call per row on
// WinHTTP_UpdateSKUPrice, paced by _TimerUpdateSKUPrice, on progress panel 2.
// A row with SKU properties goes by taobao.item.sku.update, with item_price
// when its item has two or more SKU rows with stock (the current price when
// two or more of those have the row's current price, else the new price); a
// row without them by taobao.item.price.update. An accepted call copies the
// new price into "价格" and TB_Object.price (by num_iid and Uniqid).
//
// "Insufficient session permissions" (no short authorization yet) shows its
// message once and ends the run: every further row would be refused alike;
// the rows not sent stay checked. Other ordinary errors skip the row only
// with _IgnoreError; platform-side errors ("isp.", "Invalid method",
// "Limited") always end the run. A transport error ends the run at once.

#include "updates/RowUpdateChain.h"

namespace yq {

inline constexpr char kPriceEmptyWarning[] = "目标店铺没有勾选要更新价格的宝贝.";
inline constexpr char kPriceQuestion[] =
    "是否要对目标店铺的勾选的宝贝执行商品更新价格?\r\n(提示:淘宝规定,SKU价格只能在主价格的上下10%,否则无法更改)";
inline constexpr char kPricePermissionText[] =
    "商品更新价格失败,更改价格需要淘宝进行短授权，请重新获取短授权.\r\n错误原因: ";
inline constexpr char kInsufficientPermissions[] = "Insufficient session permissions";

// The two counts over the account's TB_Object rows of one item with num <> 0.
struct PriceCounts {
    int inStock = 0;   // rows with stock
    int samePrice = 0; // of those, rows whose price equals `currentPrice`
};
PriceCounts CountPriceRows(Database &db, const QString &account, const QString &numIid, const QString &currentPrice);

class PriceUpdate : public RowUpdateChain
{
    Q_OBJECT
public:
    PriceUpdate(ChainHost &host, Database &db, MatchedViewAccess &view, const PlanHooks &plan,
                QObject *parent = nullptr);

    StartResult start();

protected:
    ApiRequest buildRequest(const WorkItem &item) override;
    Step handleAnswer(const WorkItem &item, const QString &answer) override;
    QString progressCaption(int percent) const override;
    void finish() override;
    bool ignoreErrors() const override;
    void onSkipped(const WorkItem &item) override;
    void showFailure(const QString &text) override;
    bool attemptedChange(const WorkItem &item, HistoryEntry &entry) const override;
};

} // namespace yq
