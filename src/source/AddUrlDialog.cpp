/*
 * Turns shop search result pages, or addresses typed into the memo, into entries of one URL list
 * group. A search runs as a loop without blocking: search() validates and saves the inputs,
 * fetch() loads a page, tryRead() waits for both the load and the optional delay, pageRead()
 * merges the item lines into the memo and starts m_nextTimer, which calls fetch() again. The flags
 * m_searching, m_cancel and m_waiting tie these steps together, because timers and script answers
 * can arrive after the user has cancelled. Both routes end in AddMemoLines(), and the dialog is
 * accepted only once that has succeeded. prepare() has to run before the window is shown, since it
 * sets the group and mode the entries go to.
 */
#include "source/AddUrlDialog.h"
#include "store/ObjectNames.h"

#include "store/Database.h"
#include "store/Diagnostics.h"
#include "store/Parameters.h"
#include "store/ParameterKeys.h"
#include "store/Prompter.h"
#include "store/TextHelpers.h"
#include "widgets/FloatingFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <memory>

namespace yq {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Inside a QDialog push buttons are auto-default, so without this Enter in the address or
    // keyword field would press one of them.
    b->setAutoDefault(false);
    b->setAccessibleName(caption);
    return b;
}

// The box starts ticked. prepare() does not touch the boxes, so a choice the user makes lasts as
// long as the dialog object does.
QCheckBox *checkBox(const QString &name, const QString &caption, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setChecked(true);
    return c;
}

// Splits the memo so that one final line break does not count as a line: "a\nb\n" gives 2 lines,
// while "a\n\n" gives "a" and an empty line. Empty text has to return early, because split() would
// turn it into a list of one empty string and the status would show 1 instead of 0.
QStringList memoLines(const QPlainTextEdit *memo)
{
    QString text = memo->toPlainText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

} // namespace

// ------------------------------------------------------------ browser page

ShopSearchPage::ShopSearchPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
}

// Frames inside a page may load from anywhere; only the main frame is held to http or https and to
// a host that IsShopHost() accepts. Returning false drops the navigation and leaves the current
// page in place.
bool ShopSearchPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    if (!isMainFrame)
        return true;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return false;
    // QUrl::port() is -1 when the address names no port, so a plain host is checked as it is,
    // while an explicit port becomes part of the checked text, as in "host:8080".
    QString host = url.host();
    if (url.port() != -1)
        host += QLatin1Char(':') + QString::number(url.port());
    return IsShopHost(host);
}

// ------------------------------------------------------------ window

AddUrlDialog::AddUrlDialog(Database &db, Prompter &prompter, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_prompter(prompter)
    , m_delayTimer(new QTimer(this))
    , m_nextTimer(new QTimer(this))
{
    setObjectName(names::addUrl::frmFormAddURL);
    setWindowTitle(QStringLiteral("添加单个宝贝链接(URL)"));
    resize(760, 520);

    auto *outer = new QVBoxLayout(this);
    m_main = new QWidget(this);
    outer->addWidget(m_main, 1);
    auto *layout = new QVBoxLayout(m_main);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *searchPanel = new QWidget(m_main);
    searchPanel->setObjectName(names::addUrl::SearchPanel);
    auto *search = new QVBoxLayout(searchPanel);
    search->setContentsMargins(0, 0, 0, 0);
    auto *row1 = new QHBoxLayout;
    search->addLayout(row1);
    m_typeBox = new QComboBox(searchPanel);
    m_typeBox->setObjectName(names::addUrl::Type);
    m_typeBox->addItems(ShopTypeCaptions());
    m_typeBox->setAccessibleName(QStringLiteral("店铺类型"));
    row1->addWidget(m_typeBox);
    auto *addressLabel = new QLabel(QStringLiteral(" 淘宝店铺地址:"), searchPanel);
    row1->addWidget(addressLabel);
    m_address = new QLineEdit(searchPanel);
    m_address->setObjectName(names::addUrl::TaobaoURL);
    m_address->setAccessibleName(QStringLiteral(" 淘宝店铺地址:"));
    addressLabel->setBuddy(m_address);
    row1->addWidget(m_address, 1);
    auto *row2 = new QHBoxLayout;
    search->addLayout(row2);
    auto *keywordLabel = new QLabel(QStringLiteral("关键字: "), searchPanel);
    row2->addWidget(keywordLabel);
    m_keyword = new QLineEdit(searchPanel);
    m_keyword->setObjectName(names::addUrl::Keyword);
    m_keyword->setAccessibleName(QStringLiteral("关键字: "));
    keywordLabel->setBuddy(m_keyword);
    row2->addWidget(m_keyword, 1);
    QPushButton *searchButton = button(names::addUrl::Search, QStringLiteral("搜索"), searchPanel);
    connect(searchButton, &QPushButton::clicked, this, &AddUrlDialog::search);
    row2->addWidget(searchButton);
    m_delay = checkBox(names::addUrl::delay, QStringLiteral("访问淘宝较慢，启用延迟搜索"), searchPanel);
    row2->addWidget(m_delay);
    m_https = checkBox(names::addUrl::chkhttps, QStringLiteral("HTTPS加密"), searchPanel);
    row2->addWidget(m_https);
    layout->addWidget(searchPanel);

    layout->addWidget(new QLabel(QStringLiteral("请输入要下载的宝贝地址(一行一个宝贝地址):"), m_main));
    m_memo = new QPlainTextEdit(m_main);
    m_memo->setObjectName(names::addUrl::URL);
    m_memo->setAccessibleName(QStringLiteral("请输入要下载的宝贝地址(一行一个宝贝地址):"));
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The item count follows each change of the memo through this signal, including the
    // setPlainText() calls of the search and of the address correction.
    connect(m_memo, &QPlainTextEdit::textChanged, this, &AddUrlDialog::updateStatus);
    layout->addWidget(m_memo, 1);

    m_debug = new QPlainTextEdit(m_main);
    m_debug->setObjectName(names::addUrl::Debug);
    m_debug->setReadOnly(true);
    m_debug->hide();
    layout->addWidget(m_debug, 1);
    auto *toggleDebug = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+I")), this);
    connect(toggleDebug, &QShortcut::activated, this, [this] { m_debug->setVisible(m_debug->isHidden()); });

    auto *bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    m_check = checkBox(names::addUrl::check, QStringLiteral("使用自动校正宝贝地址功能"), m_main);
    bottom->addWidget(m_check);
    m_status = new QLabel(m_main);
    m_status->setObjectName(names::addUrl::StatusBar);
    bottom->addWidget(m_status, 1);
    QPushButton *add = button(names::addUrl::StartDownload, QStringLiteral("添加至下载源"), m_main);
    connect(add, &QPushButton::clicked, this, &AddUrlDialog::addToSource);
    bottom->addWidget(add);
    QPushButton *close = button(names::addUrl::Cancel, QStringLiteral("取消"), m_main);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(close);

    // The pages are read, never shown, so the search needs a browser page but
    // no view. A hidden view would put a GPU-composited widget into this
    // window's tree; after the window closed, the URL list window that owns
    // it crashed in its next repaint (flushing through a graphics context
    // that was gone). A page without a view composites nothing.
    m_profile = new QWebEngineProfile(this); // off the record: nothing kept on disk

    // The panel is a child of the dialog but is in no layout, so it floats over m_main and
    // showPanel() has to position it.
    auto *panel = new CaptionFrame(names::addUrl::ProcessCaption, names::addUrl::ProcessCancel, this);
    m_panel = panel;
    m_panelCaption = panel->captionLabel();
    connect(panel->cancelButton(), &QPushButton::clicked, this, &AddUrlDialog::cancelSearch);
    m_panel->resize(420, 48);

    m_delayTimer->setSingleShot(true);
    // Load and delay can finish in either order. Each one sets its own flag and calls tryRead(),
    // and whichever comes second gets the page read.
    connect(m_delayTimer, &QTimer::timeout, this, [this] {
        m_delayDone = true;
        tryRead();
    });
    m_nextTimer->setObjectName(names::addUrl::Timer);
    m_nextTimer->setSingleShot(true);
    connect(m_nextTimer, &QTimer::timeout, this, [this] {
        m_nextTimer->stop();
        // fetch() takes m_page, which pageRead() has already moved on to the next page.
        if (!m_cancel)
            fetch(m_page);
    });
    // "取消" and Esc close the window; a search in progress ends with it.
    connect(this, &QDialog::rejected, this, [this] {
        // Closing an idle window must not emit searchEnded(), so the search is stopped only if one
        // is running.
        if (m_searching) {
            m_cancel = true;
            stopSearch();
        }
    });
}

// The base class would delete children in the order they were added, which puts the profile before
// the page, yet a page must not outlive its profile. The lookup goes by child type and not by
// m_browser, because dropBrowser() clears that pointer while the page may still be waiting for its
// deferred deletion.
AddUrlDialog::~AddUrlDialog()
{
    // Pages go before their profile (also one whose deletion is pending).
    qDeleteAll(findChildren<ShopSearchPage *>(Qt::FindDirectChildrenOnly));
}

// Can run inside a callback of the page itself (pageRead() through stopSearch() or searchDone()),
// so the page is deleted later and not at once. Disconnecting first keeps a late loadFinished from
// setting m_loaded for a following search, and the null pointer makes the next fetch() build a new
// page.
void AddUrlDialog::dropBrowser()
{
    if (!m_browser)
        return;
    m_browser->disconnect(this);
    m_browser->deleteLater();
    m_browser = nullptr;
}

// Picks which of two parameter keys belongs to the current mode, so m_mode must be set first.
// Source mode takes the first key and any other mode the second, which keeps separate saved search
// settings.
int AddUrlDialog::modeKey(int source, int target) const
{
    return m_mode == UrlListMode::Source ? source : target;
}

void AddUrlDialog::prepare(const UrlGroup &group, UrlListMode mode, const QString &caption)
{
    m_group = group;
    m_mode = mode;
    setWindowTitle(caption);
    hidePanel();
    if (!ParameterExists(m_db, nm::SourceShopType))
        InsertParameter(m_db, nm::SourceShopType, QStringLiteral("0"), QStringLiteral("添加淘宝店铺地址-店铺类型"));
    if (!ParameterExists(m_db, nm::TargetShopAddress)) {
        InsertParameter(m_db, nm::TargetShopAddress, QString(), QStringLiteral("添加淘宝店铺地址"));
        if (!ParameterExists(m_db, nm::TargetShopKeyword))
            InsertParameter(m_db, nm::TargetShopKeyword, QString(), QStringLiteral("添加淘宝店铺地址-关键字"));
        if (!ParameterExists(m_db, nm::TargetShopType))
            InsertParameter(m_db, nm::TargetShopType, QStringLiteral("0"), QStringLiteral("添加淘宝店铺地址-店铺类型"));
    }
    m_address->setText(GetParameter(m_db, modeKey(nm::SourceShopAddress, nm::TargetShopAddress)).trimmed());
    m_keyword->setText(GetParameter(m_db, modeKey(nm::SourceShopKeyword, nm::TargetShopKeyword)).trimmed());
    const int type = GetParameter(m_db, modeKey(nm::SourceShopType, nm::TargetShopType)).trimmed().toInt();
    // Text that is no number reads as 0 through toInt(), and an index outside the list, such as
    // -1, also falls back to the first entry.
    m_typeBox->setCurrentIndex(type >= 0 && type < m_typeBox->count() ? type : 0);
    m_memo->clear();
    updateStatus();
}

int AddUrlDialog::openFor(const UrlGroup &group, UrlListMode mode, const QString &caption)
{
    prepare(group, mode, caption);
    return exec();
}

int AddUrlDialog::memoLineCount() const
{
    return int(memoLines(m_memo).size());
}

void AddUrlDialog::updateStatus()
{
    m_status->setText(QStringLiteral("共 ") + QString::number(memoLineCount()) + QStringLiteral(" 项"));
}

// Text is kept only while the debug field is visible; what passes while it is hidden is not
// collected for later.
void AddUrlDialog::debug(const QString &text)
{
    if (m_debug->isVisible())
        m_debug->appendPlainText(text);
}

void AddUrlDialog::showPanel(const QString &caption)
{
    m_panelCaption->setText(caption);
    // Centres the panel for the present window size: at 760 x 520 with a 420 x 48 panel it goes to
    // (170, 236). The position is worked out on each show and does not follow a resize in between.
    m_panel->move((width() - m_panel->width()) / 2, (height() - m_panel->height()) / 2);
    m_panel->show();
    m_panel->raise();
}

void AddUrlDialog::hidePanel()
{
    m_panel->hide();
}

void AddUrlDialog::setCaption(const QString &caption)
{
    m_panelCaption->setText(caption);
}

// ------------------------------------------------------------ shop search

void AddUrlDialog::search()
{
    // A second click during a search is ignored, since a new start would reset the page state
    // under the running one.
    if (m_searching)
        return;
    // The combo box index is the ShopType value itself, so the order of ShopTypeCaptions() must
    // match the enum. The same number is what gets saved below.
    m_type = ShopType(m_typeBox->currentIndex());
    const ShopAddress address = CheckShopAddress(m_address->text(), m_type);
    // The rewritten address goes back into the field before the check, so the user sees it even
    // when the address is refused.
    m_address->setText(address.rewritten);
    if (!address.ok()) {
        m_prompter.warn(address.warning);
        m_address->setFocus();
        m_address->selectAll();
        return;
    }
    // Saving comes before any search state changes. If the database fails here, no search has
    // started and the memo still holds its old lines.
    try {
        SetParameter(m_db, modeKey(nm::SourceShopAddress, nm::TargetShopAddress), address.address);
        SetParameter(m_db, modeKey(nm::SourceShopKeyword, nm::TargetShopKeyword), m_keyword->text().trimmed());
        SetParameter(m_db, modeKey(nm::SourceShopType, nm::TargetShopType), QString::number(int(m_type)));
    } catch (const DbError &e) {
        m_prompter.error(e.text() + kCrLf, QStringLiteral("错误"));
        return;
    }
    // From here the search works on its own copies of shop, type and keyword, so editing those
    // fields midway does not change the later pages. The delay and HTTPS boxes are read again for
    // each page.
    m_shop = address.address;
    m_cancel = false;
    m_encodedKeyword = UrlEncodeForm(m_keyword->text().trimmed());
    m_page = 1;
    // -1 means not known yet. Only the old layout fills in these two totals, from its first page.
    m_found = -1;
    m_pages = -1;
    m_searching = true;
    showPanel(QStringLiteral("正在搜索中..."));
    m_memo->clear();
    fetch(1);
}

// Starts loading one result page and returns at once. The flags are reset before load() so that a
// signal from this load finds them ready. With the delay box unticked m_delayDone is true from the
// start and the load alone decides.
void AddUrlDialog::fetch(int page)
{
    m_page = page;
    const QString url = ShopSearchUrl(m_shop, m_type, m_encodedKeyword, page);
    debug(url);
    m_loaded = false;
    m_waiting = true;
    m_delayDone = !m_delay->isChecked();
    // One page object serves all result pages of a search, so the signal is connected once, when
    // the object is made.
    if (!m_browser) {
        m_browser = new ShopSearchPage(m_profile, this);
        m_browser->setObjectName(names::addUrl::WebBrowser);
        m_browser->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, false);
        connect(m_browser, &QWebEnginePage::loadFinished, this, [this] {
            m_loaded = true;
            tryRead();
        });
    }
    m_browser->load(QUrl(url));
    if (!m_delayDone)
        m_delayTimer->start(Settings::instance().intValue(kShopPageDelayMs));
}

// Runs after the load and after the delay, and reads the page only when both are done. If the load
// ends first, this call returns at m_delayDone and the timer's call does the reading. Clearing
// m_waiting then limits each fetch() to one read, even if loadFinished fires again.
void AddUrlDialog::tryRead()
{
    if (!m_waiting || !m_loaded || !m_delayDone)
        return;
    m_waiting = false;
    if (m_cancel) {
        stopSearch();
        return;
    }
    // The script answers asynchronously, and by then the dialog may have been destroyed. The
    // QPointer turns null in that case and the answer is dropped.
    QPointer<AddUrlDialog> self(this);
    if (!m_browser)
        return;
    m_browser->runJavaScript(ShopPageFactsScript(m_type, m_https->isChecked(), m_debug->isVisible()),
                             [self](const QVariant &value) {
                                 if (self)
                                     self->pageRead(ShopPageFacts::fromVariant(value));
                             });
}

// Takes the answer of the page script, merges its lines into the memo and either ends the search
// or schedules the next page. The search may have been stopped while the script ran, so its state
// is checked again before anything is touched.
void AddUrlDialog::pageRead(const ShopPageFacts &facts)
{
    if (!m_searching)
        return;
    if (m_cancel) {
        stopSearch();
        return;
    }
    debug(facts.html);
    const bool firstPage = m_page == 1;
    const PageReading reading = ReadShopPage(m_type, facts, firstPage);
    const bool oldLayout = m_type == ShopType::OldLayout;
    // The old layout states its totals on the first page, and they steer the loop from then on. A
    // total of 0 ends the search without the question about adding.
    if (oldLayout && firstPage) {
        m_found = reading.found;
        m_pages = reading.pages;
        if (m_found == 0) {
            stopSearch();
            m_prompter.inform(QStringLiteral("完成搜索,共搜索到 0 个符合条件的商品.") + kCrLf
                              + QStringLiteral("（友情提示：请注意检查选择店铺类型是否正确）"));
            return;
        }
    }
    const int current = oldLayout ? m_page : reading.currentPage;
    setCaption(QStringLiteral("正在搜索中...(第") + QString::number(current) + QStringLiteral("页) 找到:")
               + QString::number(memoLineCount()));
    // The memo is read afresh for each page and only new lines are appended: with A and B present,
    // a page with B and C leaves A, B, C. The changed flag avoids a needless setPlainText(), which
    // would reset the cursor and the undo history.
    QStringList lines = memoLines(m_memo);
    bool changed = false;
    for (const QString &line : reading.lines) {
        if (!lines.contains(line)) {
            lines << line;
            changed = true;
        }
    }
    if (changed)
        m_memo->setPlainText(lines.join(QLatin1Char('\n')));

    // The old layout counts up to m_pages: with 3 pages, pages 1 and 2 go on and page 3 ends the
    // loop. The other types go by the page number read from the page itself, and a value below 1
    // means there is nothing further.
    const bool last = oldLayout ? m_page >= m_pages : current < 1;
    if (last) {
        searchDone();
        return;
    }
    m_page = current + 1;
    m_nextTimer->start(Settings::instance().intValue(kShopPageNextMs));
}

// Ends a search that ran to its last page and offers to add the result. It does not go through
// stopSearch(), so each way out hides the panel and emits searchEnded() itself. m_searching is
// cleared before the question, so rejecting the window from here on does not count as cancelling a
// search.
void AddUrlDialog::searchDone()
{
    const QString question = QStringLiteral("完成搜索,共搜索到 ") + QString::number(memoLineCount())
                             + QStringLiteral(" 个符合条件的商品.是否马上加入下载源?");
    m_searching = false;
    dropBrowser();
    if (m_prompter.askYesNo(question)) {
        // All memo lines are added with the prefix length of the searched shop type, whereas
        // addToSource() chooses a prefix for each line.
        const QString prefix = ReaderItemPrefix(m_type);
        try {
            AddMemoLines(
                m_db, int(m_mode), m_group.uniqid, memoLines(m_memo),
                [&](const QString &) { return int(prefix.size()); },
                [this](int n, int total) {
                    setCaption(QStringLiteral("正在添加至下载源...(") + QString::number(n) + QLatin1Char('/')
                               + QString::number(total) + QLatin1Char(')'));
                    // The insertion runs on the window's own thread, so without this the caption
                    // would not repaint until the end.
                    QCoreApplication::processEvents();
                });
        } catch (const DbError &e) {
            // The window stays open after a failure and the memo keeps its lines.
            hidePanel();
            m_prompter.error(e.text() + kCrLf, QStringLiteral("错误"));
            Q_EMIT searchEnded();
            return;
        }
        hidePanel();
        Q_EMIT searchEnded();
        accept();
        return;
    }
    hidePanel();
    Q_EMIT searchEnded();
}

void AddUrlDialog::cancelSearch()
{
    // Ends the wait for a page at once (also the delay of "_delay"); an
    // answer of the page script that comes later is dropped.
    m_cancel = true;
    stopSearch();
}

// Common end for cancelled and empty searches, and callable when nothing is running. The old value
// of m_searching decides about the signal, so a second call stays silent. Both timers must stop,
// or a pending one would still fire and carry on with the next page or the read.
void AddUrlDialog::stopSearch()
{
    const bool was = m_searching;
    m_searching = false;
    m_waiting = false;
    m_nextTimer->stop();
    m_delayTimer->stop();
    if (m_browser)
        m_browser->triggerAction(QWebEnginePage::Stop);
    dropBrowser();
    hidePanel();
    if (was)
        Q_EMIT searchEnded();
}

// ------------------------------------------------------------ manual addresses

void AddUrlDialog::addToSource()
{
    if (m_searching)
        return;
    // A memo holding nothing but spaces and line breaks counts as empty.
    if (m_memo->toPlainText().trimmed().isEmpty()) {
        m_prompter.warn(EmptyMemoMessage());
        m_memo->setFocus();
        return;
    }
    QStringList lines = memoLines(m_memo);
    // Corrected lines are written back to the memo, so the user sees what will be stored before
    // being asked to confirm.
    if (m_check->isChecked()) {
        for (QString &line : lines)
            line = CorrectItemAddressLine(line);
        m_memo->setPlainText(lines.join(QLatin1Char('\n')));
    }
    // The check covers the whole list before anything is written; one malformed line stops them
    // all.
    const QString malformed = CollectMalformedLines(lines);
    if (!malformed.isEmpty()) {
        m_prompter.warn(MalformedLinesMessage(malformed));
        m_memo->setFocus();
        return;
    }
    if (!m_prompter.askYesNo(QStringLiteral("是否确认添加至下载源?")))
        return;
    showPanel(QStringLiteral("正在添加至下载源..."));
    const QString market = MarketItemPrefix();
    const QString mall = MallItemPrefix();
    try {
        AddMemoLines(
            m_db, int(m_mode), m_group.uniqid, lines,
            [&](const QString &line) {
                // Gives the length of the prefix the line starts with. A line without the market
                // prefix is taken to carry the mall prefix.
                return int(line.startsWith(market, Qt::CaseInsensitive) ? market.size() : mall.size());
            },
            [this](int n, int total) {
                QCoreApplication::processEvents();
                setCaption(QStringLiteral("正在添加至下载源...(") + QString::number(n) + QLatin1Char('/')
                           + QString::number(total) + QLatin1Char(')'));
            });
    } catch (const DbError &e) {
        hidePanel();
        m_prompter.error(e.text() + kCrLf, QStringLiteral("错误"));
        return;
    }
    hidePanel();
    accept();
}

// The returned function holds references to db and prompter, so both must outlive it. Its copies
// share one QPointer through the shared_ptr and therefore reuse the same dialog.
FromDownloadDialog::SearchDialogFactory MakeAddUrlDialogFactory(Database &db, Prompter &prompter)
{
    // The dialog made on first use stays the URL list window's child and is
    // shown again on later clicks (it keeps its browser and its fields).
    auto kept = std::make_shared<QPointer<AddUrlDialog>>();
    return [&db, &prompter, kept](QWidget *parent, const UrlGroup &group, UrlListMode mode, const QString &caption) {
        // The QPointer turns null when the parent window deletes the dialog, and a different
        // parent also calls for a new one. The result is true only if the dialog was accepted,
        // that is, after entries were added.
        if (!*kept || kept->data()->parentWidget() != parent)
            *kept = new AddUrlDialog(db, prompter, parent);
        return kept->data()->openFor(group, mode, caption) == QDialog::Accepted;
    };
}

} // namespace yq
