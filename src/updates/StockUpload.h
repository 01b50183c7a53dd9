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
// The sync plan drives it through PlanHooks: with planMode() true start()
// asks nothing and warns nothing, uploadFinished runs after a completed run,
// uploadFoundNothing when nothing was checked, uploadProgress at each pacing
// caption; ended(reason) (CallChain) tells every end, final failures included.

#include "updates/RowUpdateChain.h"

namespace yq {

inline constexpr char kUploadEmptyWarning[] = "目标店铺没有勾选要更新新库存的宝贝.";
inline constexpr char kUploadQuestion[] = "是否要上传更新目标店铺的宝贝库存数量?";
inline constexpr char kUploadDoneCaption[] = "上传完成.";

class StockUpload : public RowUpdateChain {
    Q_OBJECT
public:
    StockUpload(ChainHost &host, Database &db, MatchedViewAccess &view, const PlanHooks &plan,
                QObject *parent = nullptr);

    // The click of _Upload.
    StartResult start();

    static QString progressText(int percent);

protected:
    ApiRequest buildRequest(const WorkItem &item) override;
    Step handleAnswer(const WorkItem &item, const QString &answer) override;
    QString progressCaption(int percent) const override { return progressText(percent); }
    void captionShown(const QString &caption) override;
    void finish() override;
    void onTransportError() override;
    void foundNothing() override;
    void resetRun() override;

private:
    StockUpdateMode m_mode = StockUpdateMode::Full; // fixed for one run
};

} // namespace yq
