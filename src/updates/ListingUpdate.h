#pragma once

// "执行商品上架" (_listing) and "执行商品下架" (_delisting): one call per item
// over the checked rows of the matched view, on WinHTTP_listing /
// WinHTTP_Delisting, paced by _TimerListing / _TimerDelisting, on progress
// panel 2. Several checked rows of one item (account + num_iid) cause one
// call; the later rows take over the accepted result without a call. An
// accepted call sets "状态" ("销售中" / "已下架") and TB_Object.approve_status
// ("onsale" / "instock") of every row of the item. Listing sends num as the
// item's total quantity over all its TB_Object rows.
//
// An ordinary error skips the row with _IgnoreError, and the later rows of
// that item are skipped with it (unchecked, unchanged): the shop refused the
// item, so its rows are not marked. Platform-side errors always end the run;
// a transport error ends it at once.

#include "updates/RowUpdateChain.h"

#include <QSet>

namespace yq {

class ListingUpdate : public RowUpdateChain
{
    Q_OBJECT
public:
    enum class Kind { Listing, Delisting };

    ListingUpdate(Kind kind, ChainHost &host, Database &db, MatchedViewAccess &view, const PlanHooks &plan,
                  QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    StartResult start();

    // The sum of num over every TB_Object row of the item (all accounts).
    static qint64 ItemTotal(Database &db, const QString &numIid);

protected:
    bool prepareSend(const WorkItem &item) override;
    ApiRequest buildRequest(const WorkItem &item) override;
    Step handleAnswer(const WorkItem &item, const QString &answer) override;
    QString progressCaption(int percent) const override;
    void finish() override;
    void onSkipped(const WorkItem &item) override;
    bool attemptedChange(const WorkItem &item, HistoryEntry &entry) const override;
    void resetRun() override;

private:
    QString verb() const; // "上架" / "下架"
    QString stateText() const;
    QString approveStatus() const;
    static QString itemKey(const WorkItem &item);
    void markRow(const WorkItem &item);

    Kind m_kind;
    QSet<QString> m_handled; // account + num_iid of every item sent in this run
    QSet<QString> m_refused; // of those, the items whose call was skipped
};

} // namespace yq
