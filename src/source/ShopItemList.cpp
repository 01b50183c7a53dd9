/*
 * Fetches a shop's item list page by page, adds missing items to TB_URL under a chosen group, and
 * ties that download to a dialog. start asks the user, resets the run's counters and begins the
 * chain. Then currentItem names a page, buildRequest asks for it, and handleAnswer stores its
 * records and either advances m_page or sets m_lastPage, after which currentItem returns nothing.
 * AttachShopItemList makes the panel adapter, chain host and download live with the dialog and
 * routes its commands and cancel button to them.
 */
#include "source/ShopItemList.h"
#include "store/ObjectNames.h"

#include "widgets/FloatingFrame.h"

#include "api/ApiConfig.h"
#include "source/FromDownloadDialog.h"
#include "source/ItemPageReader.h"
#include "store/AccountNames.h"
#include "store/Database.h"
#include "store/Diagnostics.h"
#include "store/ProgressDisplay.h"
#include "store/Prompter.h"
#include "store/TextHelpers.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace yq {

namespace {

// Reads a value from a flattened record: for "outer_id" it cuts from "<outer_id>=" to the next
// CRLF.
QString field(const QString &record, const char *name)
{
    return TextBetween(record, QLatin1Char('<') + QLatin1String(name) + QStringLiteral(">="), QStringLiteral("\r\n"));
}

} // namespace

ShopItemListDownload::ShopItemListDownload(Database &db, ChainHost &host, QObject *parent)
    : CallChain(host,
                {QString::fromLatin1(kComponentSale), kPaceSaleMs, 1, QStringLiteral("下载失败."),
                 MarketErrorPolicy::Stop, TransportErrorPolicy::SingleShot, names::chain::TimerSale},
                parent)
    , m_db(db)
{
}

QString ShopItemListDownload::listCaption() const
{
    return QStringLiteral("正在下载当前店铺") + m_word + QStringLiteral("列表...");
}

// Names are compared trimmed on both sides. 0 means no Tag 1 group has the name, and new entries
// then carry uGroup 0.
qint64 ShopItemListDownload::lookUpGroup(const QString &name)
{
    Statement st = m_db.prepare(QStringLiteral("select Uniqid from TB_Groups where trim(GroupName) = ? and Tag = 1"));
    st.bindAll(name.trimmed());
    return st.step() ? st.int64(0) : 0;
}

void ShopItemListDownload::start(bool onSale, const QString &q)
{
    // Checked before m_onSale and m_word change, since buildRequest and the captions read them
    // while pages are fetched.
    if (!canStart())
        return;
    m_onSale = onSale;
    m_word = onSale ? QStringLiteral("销售中") : QStringLiteral("仓库中");
    const std::optional<QString> group = m_group ? m_group() : std::nullopt;
    if (!group) {
        prompter().warn(QStringLiteral("使用下载当前店铺") + m_word
                        + QStringLiteral("列表前,请先选择组.(如果选择多组,将以第一个组为准)"));
        return;
    }
    if (!prompter().askYesNo(QStringLiteral("是否下载当前店铺") + m_word + QStringLiteral("列表?")))
        return;
    // Leftovers of an earlier run must go before begin: a set m_lastPage would leave currentItem
    // with no page to ask for.
    m_q = q.trimmed();
    m_page = 1;
    m_lastPage = false;
    m_total = 0;
    m_unsaved = 0;
    m_totalResults.clear();
    // The group is looked up before the chain begins, so a database failure here ends in a message
    // with no request sent.
    try {
        m_groupNumber = lookUpGroup(*group);
    } catch (const DbError &e) {
        prompter().warn(e.text());
        return;
    }
    m_caption = listCaption();
    begin(m_caption);
}

// The chain's work items are pages, not goods. The id is a label such as "page 3"; the request
// itself is built from m_page.
std::optional<WorkItem> ShopItemListDownload::currentItem()
{
    if (m_lastPage)
        return std::nullopt;
    WorkItem page;
    page.id = QStringLiteral("page ") + QString::number(m_page);
    return page;
}

// The number of pages is not known ahead, so an unfinished list counts as one remaining item.
int ShopItemListDownload::remainingCount() const
{
    return m_lastPage ? 0 : 1;
}

ApiRequest ShopItemListDownload::buildRequest(const WorkItem &)
{
    return BuildItemsOnsaleGet(m_onSale, m_q, m_page);
}

CallChain::Step ShopItemListDownload::handleAnswer(const WorkItem &, const QString &answer)
{
    QString xmlError;
    const QString flat = FlattenResponseXmlText(answer, &xmlError);
    if (!xmlError.isEmpty()) {
        hidePanel();
        prompter().warn(xmlError);
        return Step::Stop;
    }
    if (m_page == 1)
        m_total = 0;
    // Kept as text because it serves the caption alone; paging does not depend on it.
    m_totalResults = TextBetween(answer, QStringLiteral("<total_results>"), QStringLiteral("</total_results>"));
    const QStringList records = SplitTextLimited(flat, FlattenSeparator(QStringLiteral("item")), 0);
    const QString account = m_account ? m_account() : apiConfig().accountName;
    // A sub-account ("shop:op") lists the items of its shop; the entries
    // carry the shop's nick as the answer spells it (or the sub-account, once
    // a target download has refreshed them, or none when added by hand).
    const QString shop = AccountMainPart(account);
    const QString detailPrefix = MarketItemPrefix();
    int pageCount = 0;
    QStringList statements;
    // One item number can have several entries, so rows are read until one has an empty nick or a
    // nick of the same shop. With shop "abc", a row of "xyz" is passed over and a later "abc:op"
    // gives true; "xyz" alone gives false, and the item is inserted beside it.
    auto listedFor = [&](const QString &numIid) {
        Statement listed = m_db.prepare(QStringLiteral("select nick from TB_URL where Tag = 1 and num_iid = ?"));
        listed.bindAll(numIid);
        statements << QStringLiteral("select TB_URL: shop=") + shop + QStringLiteral(", num_iid=") + numIid;
        while (listed.step()) {
            const QString nick = listed.text(0).trimmed();
            if (nick.isEmpty() || SameSeller(shop, AccountMainPart(nick)))
                return true;
        }
        return false;
    };
    // Record 0 is the text ahead of the first item.
    for (qsizetype i = 1; i < records.size(); ++i) {
        const QString &record = records.at(i);
        const QString numIid = field(record, "num_iid");
        statements.clear();
        try {
            if (!listedFor(numIid)) {
                Statement insert = m_db.prepare(QStringLiteral(
                    "insert into TB_URL (Tag, uGroup, nick, approve_status, title, outer_id, num_iid, detail_url) "
                    "values (1, ?, ?, ?, ?, ?, ?, ?)"));
                statements << QStringLiteral("insert into TB_URL: num_iid=") + numIid;
                insert
                    .bindAll(m_groupNumber, field(record, "nick"), field(record, "approve_status"),
                             field(record, "title"), field(record, "outer_id"), numIid, detailPrefix + numIid)
                    .exec();
            }
            // Counts items already listed as well as new ones; a DbError skips it and costs just
            // this item. Of 200 items with 150 listed, 48 inserted and 2 failing, m_total grows by
            // 198 and m_unsaved by 2.
            ++pageCount;
        } catch (const DbError &e) {
            ++m_unsaved;
            Diagnostics::instance().append(QStringLiteral("sql error:") + e.text() + QStringLiteral("\r\n")
                                           + statements.join(QStringLiteral("\r\n")));
        }
    }
    m_total += pageCount;
    // Built anew from listCaption so that new counts replace the old: "(198/523)", then
    // "(398/523)".
    m_caption = listCaption() + QLatin1Char('(') + QString::number(m_total) + QLatin1Char('/') + m_totalResults
                + QLatin1Char(')');
    setCaption(m_caption);
    // A full page asks for the next one, also when one of its items could
    // not be stored (that would otherwise end the list early, unsaid).
    if (records.size() - 1 == kShopListPageSize)
        ++m_page;
    else
        m_lastPage = true;
    // m_page and m_lastPage must be settled by now, as currentItem decides from them what follows.
    // With 400 items, pages 1 and 2 are full, and page 3, holding none, ends the list.
    return Step::ItemDone;
}

// The panel goes last, after the hook, so a hook that reloads the list has to defer the load.
void ShopItemListDownload::finish()
{
    QString done = QStringLiteral("完成\"下载当前店铺") + m_word + QStringLiteral("列表\",请确认.");
    if (m_unsaved > 0)
        done += QStringLiteral("\r\n(有 %1 个宝贝未能保存,详情见调试信息.)").arg(m_unsaved);
    prompter().inform(done);
    if (m_finished)
        m_finished();
    hidePanel();
}

// ------------------------------------------------------------ window binding

namespace {

// The URL list window's own progress panel as a chain's panel.
class WindowPanel : public ProgressDisplay
{
public:
    explicit WindowPanel(FromDownloadDialog &dialog)
        : m_dialog(&dialog)
        , m_frame(dialog.progressFrame())
        , m_caption(dialog.progressFrame()->captionLabel())
        , m_main(dialog.mainPanel())
    {
    }
    void showPanel() override { setVisible(true); }
    void hidePanel() override { setVisible(false); }
    // isHidden tells whether the frame itself was hidden; isVisible would also be false while the
    // dialog around it is hidden.
    bool isPanelVisible() const override { return m_frame && !m_frame->isHidden(); }
    void setCaption(const QString &caption) override
    {
        if (m_caption)
            m_caption->setText(caption);
    }
    void setRetryText(const QString &) override {}
    void hideRetry() override {}
    void setCounters(const QString &, const QString &) override {}

private:
    void setVisible(bool visible)
    {
        if (!m_frame || !m_dialog)
            return;
        if (m_main)
            m_main->setEnabled(!visible);
        m_frame->setVisible(visible);
        if (visible) {
            // Centred for the dialog's present size: a width of 800 and a frame of 300 put the
            // left edge at 250.
            m_frame->move((m_dialog->width() - m_frame->width()) / 2, (m_dialog->height() - m_frame->height()) / 2);
            m_frame->raise();
        }
    }
    // QPointers, because this adapter goes down with the dialog's children, when the widgets may
    // already be gone.
    QPointer<FromDownloadDialog> m_dialog;
    QPointer<QFrame> m_frame;
    QPointer<QLabel> m_caption;
    QPointer<QWidget> m_main;
};

// Owns the panel adapter and the chain host for the window's lifetime, and
// tells the window at each showing whether a shop is logged in.
class ShopListBinding : public QObject
{
public:
    ShopListBinding(FromDownloadDialog &dialog, Prompter &prompter, std::function<bool()> loggedIn)
        : QObject(&dialog)
        , m_dialog(dialog)
        , m_panel(dialog)
        , m_host(new ChainHost(prompter, m_panel, m_panel, this))
        , m_loggedIn(std::move(loggedIn))
    {
        dialog.installEventFilter(this);
    }
    ChainHost &host() { return *m_host; }

protected:
    // Runs ahead of the dialog's own handling of the event; returning false lets the event go on
    // to it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::Show && m_loggedIn)
            m_dialog.setShopLoggedIn(m_loggedIn());
        return false;
    }

private:
    FromDownloadDialog &m_dialog;
    // Declared before m_host, since members are initialised in this order and the host is built
    // from the panel.
    WindowPanel m_panel;
    ChainHost *m_host;
    std::function<bool()> m_loggedIn;
};

} // namespace

ShopItemListDownload *AttachShopItemList(FromDownloadDialog &dialog, Database &db, Prompter &prompter,
                                         std::function<bool()> loggedIn, std::function<void()> afterDownload)
{
    // The dialog owns the binding and the binding owns the download, so the caller must not delete
    // the result.
    auto *binding = new ShopListBinding(dialog, prompter, std::move(loggedIn));
    auto *download = new ShopItemListDownload(db, binding->host(), binding);
    FromDownloadDialog *window = &dialog;
    download->setGroupSource([window]() -> std::optional<QString> {
        for (const UrlGroup &g : window->config().groups()) {
            if (g.checked)
                return g.name;
        }
        return std::nullopt;
    });
    // The dialog is the timer's context, so a pending reload is dropped if the dialog is destroyed
    // first.
    download->setFinishedHook([window, afterDownload] {
        if (afterDownload)
            afterDownload();
        // The list follows once the panel is gone (a load is refused while it shows).
        QTimer::singleShot(0, window, [window] {
            try {
                window->config().loadList();
            } catch (const DbError &) {
            }
        });
    });
    QObject::connect(&dialog, &FromDownloadDialog::shopListDownloadRequested, download,
                     [download](bool onSale, const QString &q) { download->start(onSale, q); });
    if (QPushButton *cancel = dialog.progressFrame()->cancelButton()) {
        QObject::connect(cancel, &QPushButton::clicked, download, [download, window, binding] {
            // The button also serves the window's own loading; a click with no download under way
            // is left to that.
            if (download->state() == CallChain::State::Idle)
                return;
            // The window's list loading shares its cancel flag; this cancel is the download's.
            window->config().clearCancel();
            binding->host().cancel(1);
        });
    }
    return download;
}

} // namespace yq
