/*
 * Builds the features one after another over a finished window frame and connects their signals,
 * commands and callbacks. Each wire step makes its objects from the window's controls and hands on
 * pointers to what earlier steps made, so the order of the steps is part of the contract. Links
 * that point forward, such as an account change reloading the matched view, are lambdas that read
 * the member when they run. After construction the window calls loadSettings() and then
 * fillViews(). While the program runs, features come back through the ShellServices methods at the
 * end, which pass each request to the window or the desktop.
 */
#include "app/Composition.h"
#include "store/ObjectNames.h"

#include "app/DesktopServices.h"
#include "app/MainWindow.h"
#include "widgets/ProgressPanel.h"
#include "accounts/AccountBox.h"
#include "accounts/AppKeyDialog.h"
#include "accounts/LoginFlow.h"
#include "accounts/SessionKeys.h"
#include "api/ApiConfig.h"
#include "api/CallChain.h"
#include "source/AddUrlDialog.h"
#include "source/CustomListsController.h"
#include "source/ShopItemList.h"
#include "source/SourceViewController.h"
#include "target/TargetCommands.h"
#include "matching/MatchModes.h"
#include "matching/MatchedViewController.h"
#include "updates/MarketUpdates.h"
#include "updates/WindowBinding.h"
#include "plan/PlanBinding.h"
#include "plan/SyncPlan.h"
#include "tools/CheckTools.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableView>

namespace yq {

// The window is the QObject parent, and its controls are used at once: both progress panels are
// dereferenced below, so they must exist before this runs.
Composition::Composition(MainWindow &window, Database &db, Prompter &prompter)
    : QObject(&window)
    , m_w(window)
    , m_db(db)
    , m_prompter(prompter)
    , m_modes(new MatchModes(this))
{
    setObjectName(names::composition::Composition);
    // Every chain runs on the host over the window's two progress panels.
    m_chainHost = new ChainHost(m_prompter, *m_w.progressPanel1(), *m_w.progressPanel2(), this);
    // The numbers follow the order in which the panels went into ChainHost: 1 is the source side
    // and 2 the target side, as in progress(). Swapping them would make a cancel button stop the
    // other side's chain.
    connect(m_w.progressPanel1(), &ProgressPanel::cancelRequested, this, [this] { m_chainHost->cancel(1); });
    connect(m_w.progressPanel2(), &ProgressPanel::cancelRequested, this, [this] { m_chainHost->cancel(2); });

    // Later steps copy pointers out of earlier ones: updates need m_matchedView, the plan needs
    // m_sourceView and m_updates, and the tools add to the menus of both views. Moved ahead of its
    // source, a step would hand on a null pointer. No signal or hook that reaches a later feature
    // may fire before the last step is done.
    wireAccounts();
    wireLogin();
    wireSource();
    wireTarget();
    wireMatching();
    wireUpdates();
    wirePlan();
    wireTools();
}

Composition::~Composition()
{
    // The features hold this object as their shell: they go first, the last
    // wired first.
    delete m_tools;
    // The plan holds pointers to the updates, the matched view and the source view's download
    // object, so it has to go before those three. Deleting a QObject also takes it off its
    // parent's child list, so the base destructor does not delete it again.
    delete m_plan;
    delete m_updates;
    delete m_matchedView;
    delete m_target;
    delete m_customLists;
    delete m_sourceView;
    delete m_login;
    delete m_accounts;
    delete m_chainHost;
    delete m_modes;
}

// --- Accounts: the account box, its administration, the application key ------

void Composition::wireAccounts()
{
    // Made first because accountAdminCommand() dereferences it. The busy check below is a
    // callback, so it gives the state at the moment of asking and not the one at wiring time.
    m_accounts = new AccountBox(m_w.accountBox(), m_db, m_prompter, this);
    m_accounts->setBusyCheck([this] { return busy(); });
    connect(m_accounts, &AccountBox::accountChanged, this, [this] {
        refreshQuota();
        // The new account's rows under the keyword the box shows.
        m_matchedView->reloadWithKeyword();
    });
    // The menu entry and the tool-bar button are separate QActions, so both are connected to the
    // same slot.
    const MainCommands &c = m_w.commands();
    for (QAction *action : {c.accountAdmin, c.accountAdminTool})
        connect(action, &QAction::triggered, this, &Composition::accountAdminCommand);
    connect(c.appKey, &QAction::triggered, this, &Composition::appKeyCommand);
}

void Composition::accountAdminCommand()
{
    // The window pointer is a member, so a later click finds the window of an earlier one; as a
    // QPointer it turns null if that window is destroyed. The simple SKU box is read through a
    // callback, so a tick changed while the window is open still counts.
    AccountAdminClick(
        m_accountWindow, &m_w, m_db, m_prompter, *m_accounts, [this] { return busy(); },
        [this] { return m_w.simpleSkuBox()->isChecked(); });
}

void Composition::appKeyCommand()
{
    AppKeyConfigClick(m_appKeyDialog, &m_w, m_db, m_prompter, [this] { return busy(); });
}

void Composition::wireLogin()
{
    const MainCommands &c = m_w.commands();
    // Gathers what the login needs from several places of the window. The struct is moved into
    // LoginFlow at the end, so nothing may read it after that.
    LoginControls controls;
    controls.window = &m_w;
    controls.browserPanel = m_w.browserPanel1();
    controls.browserHost = m_w.browserHost1();
    controls.framePanel = m_w.browserPanel2();
    controls.closeLabel = m_w.browserCloseLabel();
    controls.regoButton = m_w.forceAuthButton();
    controls.progress = m_w.progressPanel2();
    controls.accountBox = m_w.accountBox();
    controls.loginAction = c.login;
    controls.shortAuthAction = c.shortAuth;
    controls.updatePriceAction = c.uploadPrice;
    // Menu and tool-bar upload are both listed, being separate actions. The price update is not in
    // this list; it goes in on its own above.
    controls.sessionCommands = {c.sourceDownloadTool, c.targetDownloadTool, c.uploadTool, c.upload, c.listing,
                                c.delisting,          c.otherFunction,      c.shortAuth};
    controls.permissionCheck = m_w.loginPermissionBox();
    controls.shell = this;
    // The model is looked up on each call, because a feature may have replaced the placeholder the
    // frame put there. A list without a model is left alone.
    controls.clearTargetList = [this] {
        if (QAbstractItemModel *model = m_w.targetList()->model())
            model->removeRows(0, model->rowCount());
    };
    // m_matchedView is still null here. The lambda captures this object and reads the member
    // later, so it works once wireMatching() has run.
    controls.refreshTargetList = [this] { m_matchedView->reload(); };
    m_login = new LoginFlow(std::move(controls), m_prompter, this);

    // Besides the enabled commands, the status bar says which shop is logged in.
    auto *loginStatus = new QLabel(m_w.statusBar());
    loginStatus->setObjectName(names::composition::LoginStatus);
    m_w.statusBar()->insertWidget(1, loginStatus);
    // The label is the context object, so the connection ends with it. The account name is read
    // from the box when the signal arrives.
    connect(m_login, &LoginFlow::loggedIn, loginStatus,
            [this, loginStatus] { loginStatus->setText(QStringLiteral("已登录: ") + currentAccount()); });
    connect(m_login, &LoginFlow::loggedOut, loginStatus, &QLabel::clear);

    // The last session of each account stays for yunque-sync, which cannot log in.
    const auto keepSession = [this] { RememberSessionKey(m_db, apiConfig().accountName, apiConfig().sessionKey); };
    // A full login and a short authorization both store the key. keepSession reads apiConfig()
    // when the signal comes, so the account name and the key must already be in place by then.
    connect(m_login, &LoginFlow::loggedIn, this, keepSession);
    connect(m_login, &LoginFlow::shortAuthorized, this, keepSession);
    // The name again comes from apiConfig(), so it must still be that of the account logging out
    // when this signal is emitted.
    connect(m_login, &LoginFlow::loggedOut, this, [this] { ForgetSessionKey(m_db, apiConfig().accountName); });
}

// --- Source: the supplier's list, its download, the custom lists ----------------

void Composition::wireSource()
{
    // These hooks let the source view resize its pane and reload the target list without knowing
    // the window or the matched view. The last one may not be called until wireMatching() has run.
    SourceViewController::Hooks pane;
    pane.expandPane = [this] { m_w.expandSourcePane(); };
    pane.collapsePane = [this] { m_w.collapseSourcePane(); };
    pane.reloadTargetView = [this] { m_matchedView->reload(); };
    m_sourceView = new SourceViewController(m_w.sourceViewControls(), &m_w, m_db, m_prompter, *m_chainHost, *this,
                                            *m_modes, std::move(pane), this);

    CustomListsController::Hooks lists;
    lists.refreshSource = [this] { m_sourceView->refreshAfterChange(); };
    lists.reloadTargetView = [this] { m_matchedView->reload(); };
    // Comes after the source view, which its refreshSource hook calls. Both share the one
    // MatchModes object, so a mode change is seen by each of them.
    m_customLists =
        new CustomListsController(m_w.customListsControls(), m_db, m_prompter, *this, *m_modes, std::move(lists), this);
    m_customLists->setObjectName(names::composition::CustomLists);
}

// --- Target: the seller's own SKUs and their download --------------------------

void Composition::wireTarget()
{
    const MainCommands &c = m_w.commands();
    m_target = new TargetCommands(m_db, m_prompter, *m_chainHost, &m_w, this);
    // The download object belongs to m_target and is used here by reference. It asks for list and
    // quota changes through signals, so it needs no pointer to the matched view, which does not
    // exist yet.
    TargetDownload &download = m_target->download();
    download.bindControls(m_w.accountBox(), m_w.simpleSkuBox(), m_w.noOuterIdBox());
    connect(&download, &TargetDownload::viewClearRequested, this, [this] { m_matchedView->clearList(); });
    connect(&download, &TargetDownload::viewReloadRequested, this, [this] { m_matchedView->reload(); });
    connect(&download, &TargetDownload::quotaRefreshRequested, this, [this] { refreshQuota(); });
    // Registered for side 2, the target side.
    m_chainHost->setCancelRefresh(2, [this] { m_matchedView->cancelRefresh(); });
    for (QAction *action : {c.targetDownloadTool, c.targetDownload})
        connect(action, &QAction::triggered, &download, &TargetDownload::startDownload);
    for (QAction *action : {c.targetConfigTool, c.targetConfig})
        connect(action, &QAction::triggered, m_target, &TargetCommands::configureSource);
    m_target->bindSimpleSkuBox(m_w.simpleSkuBox());
    // The target URL list window: add-by-search and the logged-in shop's item
    // list (a shop is logged in while the account selector is disabled).
    connect(m_target, &TargetCommands::sourceDialogCreated, this, [this](FromDownloadDialog *dialog) {
        // Runs for each dialog that m_target creates, so a newly made one gets its search factory
        // and shop list too. The login test is a callback because the account box can be enabled
        // or disabled while the dialog is open.
        dialog->setSearchDialogFactory(MakeAddUrlDialogFactory(m_db, m_prompter));
        AttachShopItemList(
            *dialog, m_db, m_prompter, [this] { return !m_w.accountBox()->isEnabled(); }, [this] { refreshQuota(); });
    });
}

// --- Matching: the matched list, its filters, modes and formula ----------------

void Composition::wireMatching()
{
    // The three steps after this one take the pointer or the tool entries from it, so it has to
    // exist before them.
    m_matchedView = new MatchedViewController(m_w.matchedViewControls(), m_db, m_prompter, *this, *m_modes, this);
}

// --- Updates: stock, price, listing and delisting on the matched list ----------

void Composition::wireUpdates()
{
    const MainCommands &c = m_w.commands();
    UpdateWindowParts parts;
    // Here the window part is this composition, whereas wirePlan() passes the main window itself.
    parts.window = this;
    parts.host = m_chainHost;
    parts.db = &m_db;
    parts.matchedView = m_matchedView;
    parts.shell = this;
    parts.ignoreError = m_w.ignoreErrorBox();
    parts.upload = {c.uploadTool, c.upload};
    parts.priceUpdate = c.uploadPrice;
    parts.listing = c.listing;
    parts.delisting = c.delisting;
    m_updates = BindMarketUpdates(parts);
}

// --- Plan: source download then stock upload, unattended ------------------------

void Composition::wirePlan()
{
    const MainCommands &c = m_w.commands();
    PlanWindowParts parts;
    parts.window = &m_w;
    parts.db = &m_db;
    parts.prompter = &m_prompter;
    parts.host = m_chainHost;
    // Points into the source view, which must therefore outlive the plan; the destructor's order
    // keeps to that.
    parts.download = &m_sourceView->download();
    parts.updates = m_updates;
    parts.matchedView = m_matchedView;
    parts.shell = this;
    parts.upload = c.uploadTool;
    parts.run = c.runPlan;
    parts.settings = c.planSettings;
    parts.optionBar = m_w.targetOptionBar();
    m_plan = BindSyncPlan(parts);
}

// --- Tools: statistics, association value check, downloaded data viewer --------

void Composition::wireTools()
{
    const MainCommands &c = m_w.commands();
    m_tools = new CheckTools(m_db, m_prompter, *this, *m_modes, &m_w, this);
    m_tools->setObjectName(names::composition::CheckTools);

    // The source list's popup gains the sub-menu "简易排查工具".
    QMenu *sourcePopup = m_sourceView->popupMenu();
    sourcePopup->addSeparator();
    QMenu *checkMenu = sourcePopup->addMenu(QStringLiteral("简易排查工具"));
    checkMenu->setObjectName(names::composition::mnuSourceCheckTools);
    QAction *sourceStats = checkMenu->addAction(QStringLiteral("源与目标宝贝检查统计工具"));
    sourceStats->setObjectName(names::composition::actSourceCheckStats);
    QAction *sourceKeyCheck = checkMenu->addAction(QStringLiteral("关联值自动检查工具"));
    sourceKeyCheck->setObjectName(names::composition::actSourceKeyCheck);

    // Each check opens from four places: the main menu, the source tool bar, the target list's
    // entries and the source list's popup. They share one slot, so the result does not depend on
    // where the click came from.
    const MatchedViewController::ToolEntries &target = m_matchedView->toolEntries();
    for (QAction *action : {c.checkStats, c.checkStatsTool, target.checkStats, sourceStats})
        connect(action, &QAction::triggered, m_tools, &CheckTools::showCheckStats);
    for (QAction *action : {c.keyCheck, c.keyCheckTool, target.keyCheck, sourceKeyCheck})
        connect(action, &QAction::triggered, m_tools, &CheckTools::showKeyCheck);
    connect(target.showData, &QAction::triggered, m_tools, &CheckTools::showTargetData);
    connect(m_w.targetDataButton(), &QAbstractButton::clicked, m_tools, &CheckTools::showTargetData);
}

// --- Start-up ---------------------------------------------------------------------

void Composition::loadSettings()
{
    // A database without the simple SKU parameter gets it with the value 1 first, so the box
    // starts ticked. The value is then read back: "1" ticks the box and anything else, such as
    // "0", clears it.
    m_matchedView->loadFormula();
    if (!ParameterExists(m_db, nm::SimpleSku))
        InsertParameter(m_db, nm::SimpleSku, QStringLiteral("1"), QStringLiteral("使用简易sku(尺码)"));
    m_w.simpleSkuBox()->setChecked(GetParameter(m_db, nm::SimpleSku) == QLatin1String("1"));
    m_matchedView->loadModes();
}

void Composition::fillViews()
{
    // With the list hidden its rows are not loaded, and the label shows just the time of the last
    // download.
    if (m_sourceView->isListShown())
        m_sourceView->load();
    else
        m_w.sourceUpdateLabel()->setText(QStringLiteral("更新时间:") + GetParameter(m_db, nm::LastSourceDownload));
    m_sourceView->showTotalsLater();
    // Passes on the state of the simple SKU box, so loadSettings() must have set that box before.
    m_accounts->GetUserList(m_w.simpleSkuBox()->isChecked());
    m_matchedView->reload();
    refreshQuota();
}

// --- ShellServices ------------------------------------------------------------------

bool Composition::busy() const
{
    // A visible progress panel on either side counts as busy; there is no separate flag to keep in
    // step.
    return m_w.isProgressShowing();
}

void Composition::enableControls(bool enabled)
{
    m_w.EnableControl(enabled);
}

// This is the text the box shows now, so it follows the selection.
QString Composition::currentAccount() const
{
    return m_w.accountBox()->currentText();
}

void Composition::refreshQuota()
{
    m_w.showQuota();
}

void Composition::openUrl(const QUrl &url)
{
    DesktopServices::instance().openUrl(url);
}

void Composition::appendDebug(const QString &text)
{
    // The text is added even while the pane is hidden, so it is there when the pane is opened.
    m_w.debugPane()->appendPlainText(text);
}

ProgressDisplay &Composition::progress(Side side)
{
    return side == Side::Source ? *m_w.progressPanel1() : *m_w.progressPanel2();
}

void Composition::placeProgress(Side side)
{
    // A collapsed source pane is little more than one line high, so the panel is then centred over
    // the whole central area instead.
    if (side == Side::Source)
        m_w.progressPanel1()->centreOver(m_w.isSourceListShown() ? m_w.sourcePane() : m_w.centralWidget());
    else
        m_w.progressPanel2()->centreOver(m_w.targetPane());
}

} // namespace yq
