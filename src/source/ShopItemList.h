#pragma once

// "下载当前店铺宝贝列表": the logged-in shop's items on sale
// (taobao.items.onsale.get) or in the warehouse (taobao.items.inventory.get),
// page by page (200 per page, until a page is not full), added to the target
// URL list as entries of the first ticked group. Entries already listed for
// the account's shop (a sub-account "shop:op" lists the items of "shop") are
// counted but never changed.
//
// It runs on the URL list window's own component (WinHTTP_Sale), timer
// (_TimerSale) and progress panel. A marketplace error ends it at once;
// a transport error ends it with the server failure message (no retry).

#include "api/CallChain.h"

#include <functional>
#include <optional>

namespace yq {

class Database;
class FromDownloadDialog;

inline constexpr int kShopListPageSize = 200;

class ShopItemListDownload : public CallChain
{
    Q_OBJECT
public:
    ShopItemListDownload(Database &db, ChainHost &host, QObject *parent = nullptr);

    // Name of the first ticked target group; nullopt when none is ticked.
    void setGroupSource(std::function<std::optional<QString>()> source) { m_group = std::move(source); }
    // The logged-in account (the shop's nick, or "shop:operator").
    void setAccountSource(std::function<QString()> source) { m_account = std::move(source); }
    // After a completed download: the quota display and the list reload.
    void setFinishedHook(std::function<void()> hook) { m_finished = std::move(hook); }

    // The two commands; q is the keyword box "下载条件:".
    void start(bool onSale, const QString &q);

    int pageNo() const { return m_page; }
    int runningTotal() const { return m_total; }
    qint64 groupNumber() const { return m_groupNumber; }

protected:
    std::optional<WorkItem> currentItem() override;
    int remainingCount() const override;
    ApiRequest buildRequest(const WorkItem &item) override;
    Step handleAnswer(const WorkItem &item, const QString &answer) override;
    QString progressCaption(int) const override { return m_caption; }
    void finish() override;

private:
    QString listCaption() const;
    qint64 lookUpGroup(const QString &name);

    Database &m_db;
    std::function<std::optional<QString>()> m_group;
    std::function<QString()> m_account;
    std::function<void()> m_finished;
    bool m_onSale = true;
    QString m_word;
    QString m_q;
    int m_page = 1;
    bool m_lastPage = false;
    qint64 m_groupNumber = 0;
    int m_total = 0;
    int m_unsaved = 0; // items that could not be stored (named in the diagnostic pane)
    QString m_totalResults;
    QString m_caption;
};

// Connects a target-mode URL list window to the download: its drop-down
// commands, its progress panel and cancel button, its group filter, the
// logged-in account of apiConfig(). `loggedIn` tells at each showing whether
// a shop is logged in (the account selector of the main window is disabled);
// `afterDownload` refreshes the quota display. The objects live as long as
// the window.
ShopItemListDownload *AttachShopItemList(FromDownloadDialog &dialog, Database &db, Prompter &prompter,
                                         std::function<bool()> loggedIn, std::function<void()> afterDownload = {});

} // namespace yq
