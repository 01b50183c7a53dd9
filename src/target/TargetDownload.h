#pragma once

// The target item list download: the SKU rows of the selected account's own
// shop, for the ticked entries of the target URL list (TB_URL, tag 1), in
// batches of 20 item numbers, on progress panel 2. The account's old rows in
// TB_Object are replaced.
//
// Two request forms, chosen by "下载时不使用别名属性" (_chkEasy) when the run
// starts: simple SKU mode asks taobao.item.skus.get and stores through the
// SKU row writer; full item mode asks taobao.items.seller.list.get and stores
// through the target item row builder (seller check, aliases, item rows).
// Rows arrive pending (bcheck 1) in both modes, so an increment upload sends
// each downloaded row once. An answer that cannot be read costs its batch
// only: the run goes on and the completion message counts the lost items.

#include "api/CallChain.h"
#include "source/SkuRowWriter.h"
#include "target/TargetItemRows.h"

#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;

namespace yq {

class Database;

inline constexpr char kTargetDownloadDoneText[] = "完成\"使用目标店铺配置下载目标店铺宝贝列表\",请确认.";
inline constexpr char kTargetClosingCaption[] = "下载完毕,正在刷新并保存数据...";

class TargetDownload : public CallChain
{
    Q_OBJECT
public:
    TargetDownload(Database &db, ChainHost &host, QObject *parent = nullptr);

    // Where the run reads its inputs: the account box's text, "_chkEasy"
    // (simple SKU mode) and "_chkNoOuter_id" (no item outer ids).
    void setAccountSource(std::function<QString()> account) { m_accountSource = std::move(account); }
    void setSimpleSkuOption(std::function<bool()> ticked) { m_simpleSku = std::move(ticked); }
    void setNoOuterIdOption(std::function<bool()> ticked) { m_noOuterId = std::move(ticked); }
    // The same from the main window's controls (TargetDownloadControls.cpp,
    // in the ui library).
    void bindControls(QComboBox *accountBox, QCheckBox *simpleSku, QCheckBox *noOuterId);

    // "下载目标店铺宝贝数据" / "下载目标宝贝库存数据". Does nothing while a
    // progress panel is showing.
    void startDownload();

    // The run's account and mode (fixed when it starts).
    QString account() const { return m_account; }
    bool simpleSkuMode() const { return m_simpleMode; }

Q_SIGNALS:
    // Empty the matched target view (the account's rows are gone).
    void viewClearRequested();
    // Reload the matched target view without search keyword (after completion).
    void viewReloadRequested();
    // Refresh the API quota display (after the completion message).
    void quotaRefreshRequested();

protected:
    ApiRequest buildRequest(const WorkItem &item) override;
    Step handleAnswer(const WorkItem &item, const QString &answer) override;
    QString progressCaption(int percent) const override;
    void finish() override;

private:
    bool noOuterId() const { return m_noOuterId && m_noOuterId(); }
    void applyCompletionSteps();
    void reportStorageError(const QString &text);

    Database &m_db;
    std::function<QString()> m_accountSource;
    std::function<bool()> m_simpleSku;
    std::function<bool()> m_noOuterId;

    QString m_account;
    bool m_simpleMode = true;
    QString m_startTime;
    int m_unsavedSkus = 0;
    int m_unreadItems = 0; // items of answers that could not be read
    std::optional<SkuRowWriter> m_skuWriter;
    std::optional<TargetItemRowBuilder> m_itemBuilder;
};

// The ticked target entries' item numbers (tag 1, bcheck 1, num_iid not
// blank), trimmed, in table order; duplicates are kept.
QStringList TargetDownloadItems(Database &db);

} // namespace yq
