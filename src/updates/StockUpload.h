#pragma once

// "上传库存到目标店铺" (_Upload): one taobao.item.quantity.update per checked
// row of the matched view on WinHTTPUpload, paced by _TimerUpload, shown on
// progress panel 2. Full mode replaces the shop's quantity (type 1), increment
// mode adds the new quantity to it (type 2). After each accepted call the row
// is unchecked and "数量" and TB_Object.num (and bcheck := 0 in increment
// mode) are written by the row's Uniqid. Platform-side errors and transport
// errors are retried after a countdown; the completed run writes NM 2,
// refreshes the quota and reloads the view.
//
// A new quantity that is not a whole number in the marketplace's range
// (kMaxUploadQuantity; below 0 only in increment mode) is never sent: the run
// stops naming the row and the text.
//
// An increment is applied once. When an increment call fails on the way (its
// answer lost, cut or replaced by another page) the marketplace may have
// carried it out, so before the retry the row's current quantity is read back
// (taobao.item.skus.get for a SKU, taobao.items.seller.list.get for an item
// without SKUs): still "数量" → the increment is sent again; "数量" + the
// amount → the row is done as after an accepted call; anything else (the
// shop's stock moved meanwhile) → nothing more is sent for the row, it stays
// checked, the run goes on and names it when it completes. A row still in
// doubt when a run ends is read back first by the next increment run. Increment calls
// travel on a connection that nothing resends by itself. Full-mode calls set
// a value and are simply sent again.
//
// An increment of 0 changes nothing: such a row is settled without a call
// (unchecked, bcheck := 0) and counts in the percentage like a sent one.
//
// The sync plan drives it through PlanHooks: with planMode() true start()
// asks nothing and warns nothing, uploadFinished runs after a completed run,
// uploadFoundNothing when nothing was checked, uploadProgress at each pacing
// caption; ended(reason) (CallChain) tells every end, final failures included.

#include "updates/RowUpdateChain.h"

#include <QHash>

#include <optional>
#include <functional>

namespace yq {

inline constexpr char kUploadEmptyWarning[] = "目标店铺没有勾选要更新新库存的宝贝.";
inline constexpr char kUploadQuestion[] = "是否要上传更新目标店铺的宝贝库存数量?";
inline constexpr char kUploadDoneCaption[] = "上传完成.";
inline constexpr char kUploadUnsureHead[] =
    "以下宝贝的库存在上传期间已变动,无法确认增量是否已生效,未再上传,仍保持勾选,请核对后处理:";

// The largest quantity sent (nine digits); increments may be as negative.
inline constexpr qint64 kMaxUploadQuantity = 999999999;

// The whole number a quantity text reads as ("12", "-3", " +4 "); nothing for
// any other text ("1.5", "9.2e+18", "abc", "").
std::optional<qint64> ReadWholeQuantity(const QString &text);

// sku_id → quantity of each <sku> of an answer (taobao.skus.quantity.update).
QHash<QString, qint64> AnswerSkuQuantities(const QString &answer);

// The quantity a read-back answer shows: the `quantity` of the SKU `skuId`,
// or (skuId empty) the `num` of the item `numIid`; nothing when absent.
std::optional<qint64> ReadBackQuantity(const QString &answer, const QString &numIid, const QString &skuId);

class StockUpload : public RowUpdateChain
{
    Q_OBJECT
public:
    StockUpload(ChainHost &host, Database &db, MatchedViewAccess &view, const PlanHooks &plan,
                QObject *parent = nullptr);

    // The click of _Upload.
    StartResult start();

    static QString progressText(int percent);

    // The settings of the matched view, for the safety check's count of
    // matched SKUs; unset, the rows the view shows are counted.
    void setMatchSettings(std::function<MatchSettings()> settings) { m_matchSettings = std::move(settings); }
    // The safety check's text of the last start it stopped; empty when it passed.
    QString guardText() const { return m_guardText; }

protected:
    bool prepareSend(const WorkItem &item) override;
    ApiRequest buildRequest(const WorkItem &item) override;
    Step handleAnswer(const WorkItem &item, const QString &answer) override;
    QString progressCaption(int percent) const override { return progressText(percent); }
    void captionShown(const QString &caption) override;
    void finish() override;
    void onTransportError() override;
    void foundNothing() override;
    void resetRun() override;
    void onSendFailed(const WorkItem &item) override;
    bool attemptedChange(const WorkItem &item, HistoryEntry &entry) const override;
    std::optional<WorkItem> currentItem() override;
    bool settleRefusal(const WorkItem &item) override;
    int progressDone() const override { return doneCount() + m_extraRowsDone; }

private:
    // An increment whose outcome is unknown: the row's "数量" before it and the amount.
    struct InDoubt {
        qint64 before = 0;
        qint64 amount = 0;
    };
    qint64 checkedQuantity(const WorkItem &item) const; // throws StopBeforeSend
    Step writeBack(const WorkItem &item, qint64 quantity);
    // One row's write-back inside the transaction of applyAccepted().
    void writeRow(const WorkItem &item, qint64 quantity, bool record = true);
    Step writeBatch(const WorkItem &item, const QString &answer);
    Step settleInDoubt(const WorkItem &item, const QString &answer);
    static QString rowName(const WorkItem &item);

    // The safety check: true when the upload may start (or the user chose to go on).
    bool passesGuard(bool &asked);

    std::function<MatchSettings()> m_matchSettings;
    QString m_guardText;
    StockUpdateMode m_mode = StockUpdateMode::Full;     // fixed for one run
    QHash<QString, InDoubt> m_inDoubt;                  // by Uniqid
    bool m_readingBack = false;                         // the request in flight reads a quantity back
    QStringList m_unsure;                               // rows left checked, for the completion message
    bool m_batch = false;                               // "按宝贝批量更新SKU库存", fixed for one run
    QHash<QString, QList<QPair<int, qint64>>> m_groups; // checked SKU rows by owner + item
    QSet<QString> m_noBatch;                            // items going SKU by SKU for the rest of the run
    int m_extraRowsDone = 0;                            // rows written by batches beyond one per call
};

} // namespace yq
