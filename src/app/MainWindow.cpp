#include "app/MainWindow.h"

#include "app/AboutWindow.h"
#include "app/CommandIcons.h"
#include "app/DesktopServices.h"
#include "app/MarqueeLabel.h"
#include "app/NewsTips.h"
#include "app/PlatformServices.h"
#include "widgets/ProgressPanel.h"
#include "app/ShellSettings.h"
#include "accounts/AccountBox.h"
#include "accounts/AppKeyConfig.h"
#include "accounts/AppKeyDialog.h"
#include "accounts/LoginFlow.h"
#include "api/CallChain.h"
#include "api/QuotaDisplay.h"
#include "source/AddUrlDialog.h"
#include "source/CustomListsController.h"
#include "source/SourceViewController.h"
#include "source/ShopItemList.h"
#include "matching/MatchedViewController.h"
#include "store/AppPaths.h"
#include "widgets/ColumnWidths.h"
#include "store/DataModule.h"
#include "store/DatabaseOptimizer.h"
#include "store/Diagnostics.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Prompter.h"
#include "store/Version.h"
#include "target/TargetCommands.h"
#include "tools/CheckTools.h"
#include "updates/MarketUpdates.h"
#include "updates/WindowBinding.h"
#include "plan/PlanBinding.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace yq {

namespace {

// The custom price and stock lists and the CSV imports of the source area
// (findChild<CustomListsController *>()).
void wireImports(MainWindow &w)
{
    CustomListsController::Hooks hooks;
    hooks.busy = [&w] { return w.isProgressShowing(); };
    hooks.placePanel = [&w] { w.progressPanel1()->centreOver(w.sourcePane()); };
    hooks.appendDebug = [&w](const QString &text) { w.debugPane()->appendPlainText(text); };
    hooks.refreshSource = [&w] { w.sourceView().refreshAfterChange(); };
    hooks.reloadTargetView = [&w] { w.matchedView().reload(); };
    auto *lists = new CustomListsController(&w, w.db(), w.prompter(), *w.progressPanel1(), std::move(hooks), &w);
    lists->setObjectName(QStringLiteral("CustomLists"));
}

} // namespace

QString MainWindow::productName()
{
    return QStringLiteral("云鹊店铺");
}

MainWindow::MainWindow(Database &db, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent)
    , m_db(db)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmMain"));
    resize(1024, 662);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(213, 211, 211));
    setPalette(pal);
    setAutoFillBackground(true);

    buildMenus();
    buildSourceToolbar();
    buildHiddenToolbar();

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralArea"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    buildSourcePane(central);
    buildTargetPane(central);
    layout->addWidget(m_panelSource);
    layout->addWidget(m_panelObject, 1);
    m_debug = new QPlainTextEdit(central);
    m_debug->setObjectName(QStringLiteral("_Debug"));
    m_debug->setReadOnly(true);
    m_debug->setMaximumBlockCount(20000);
    m_debug->setFixedHeight(160);
    m_debug->hide();
    layout->addWidget(m_debug);
    setCentralWidget(central);

    buildStatusBar();
    buildFloatingPanels();
    nameTextlessControls();
    wireMatchedView();

    m_chainHost = new ChainHost(m_prompter, *m_panel1, *m_panel2, this);
    m_accounts = new AccountBox(m_users, m_db, this);
    wireCommands();
    wireSourceView();
    wireImports(*this);
    wireTargetDownload();
    // Stock upload, price update, listing and delisting on the matched list
    // (findChild<MarketUpdates *>() for the sync plan).
    BindMarketUpdates({this, m_chainHost, &m_db, m_matchedView, m_ignoreError, [this] { showQuota(); },
                       [this](const QString &name) { return command(name); }});

    wireTools();
    // Both lists widen their columns to what they hold, or keep the user's widths.
    ColumnWidths::attach(m_sourceList, QStringLiteral("source"), 0);
    ColumnWidths::attach(m_targetList, QStringLiteral("target"), 1);
    ApplyCommandIcons(*this);

    // The window sees Ctrl+Alt+I whichever control has the focus.
    auto *toggleDebug = new QAction(QStringLiteral("调试信息"), this);
    toggleDebug->setObjectName(QStringLiteral("actToggleDebug"));
    toggleDebug->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    toggleDebug->setShortcutContext(Qt::WindowShortcut);
    connect(toggleDebug, &QAction::triggered, this, &MainWindow::toggleDebugPane);
    addAction(toggleDebug);

    // The sync plan over the source download and the stock upload
    // (findChild<SyncPlan *>()).
    BindSyncPlan({this, &m_db, &m_prompter, m_chainHost, &m_sourceView->download(),
                  findChild<MarketUpdates *>(QStringLiteral("MarketUpdates")), m_matchedView, m_users,
                  [this](const QString &name) { return command(name); }});

    m_timerShow = new QTimer(this);
    m_timerShow->setObjectName(QStringLiteral("_TimerShow"));
    m_timerShow->setSingleShot(true);
    m_timerShow->setInterval(200);
    connect(m_timerShow, &QTimer::timeout, this, &MainWindow::timerShowTick);

    const QString version = FileVersionText();
    m_versionStatus->setText(QStringLiteral("版本:") + version);
    setWindowTitle(productName() + QStringLiteral(" V") + version.left(3));
    SetColor();
    loadApiConfiguration();
}

MainWindow::~MainWindow()
{
    if (isDebugPaneShown())
        Diagnostics::instance().setSink({});
}

bool MainWindow::isProgressShowing() const
{
    return m_panel1->isPanelVisible() || m_panel2->isPanelVisible();
}

void MainWindow::EnableControl(bool enabled)
{
    m_sourcePage->setEnabled(enabled);
    m_objectPage->setEnabled(enabled);
    m_sourceToolbar->setEnabled(enabled);
    m_objectToolbar->setEnabled(enabled);
}

void MainWindow::SetColor()
{
    // Menus: light icon bar, light background, salmon selection with a dark
    // red frame; tool buttons highlight the same way.
    menuBar()->setStyleSheet(QStringLiteral(
        "QMenuBar { background: rgb(246,246,246); }"
        "QMenuBar::item:selected { background: rgb(237,128,128); border: 1px solid rgb(168,4,4); }"
        "QMenu { background: rgb(246,246,246); border: 1px solid rgb(168,168,168); }"
        "QMenu::item { padding: 3px 24px 3px 28px; border: 1px solid transparent; }"
        "QMenu::item:selected { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
        " stop:0 rgb(237,128,128), stop:1 rgb(237,128,128)); border: 1px solid rgb(168,4,4); }"
        "QMenu::item:disabled { color: rgb(150,150,150); }"
        "QMenu::icon { background: rgb(233,238,238); }"
        "QMenu::separator { height: 1px; background: rgb(210,210,210); margin: 2px 4px 2px 28px; }"));
    const QString buttons = QStringLiteral(
        "QToolButton { border: 1px solid transparent; padding: 2px 4px; }"
        "QToolButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 rgb(237,128,128), stop:1 rgb(237,128,128)); border: 1px solid rgb(168,4,4); }"
        "QToolButton:pressed { background: rgb(237,128,128); border: 1px solid rgb(168,4,4); }");
    m_sourceToolbar->setStyleSheet(buttons);
    m_objectToolbar->setStyleSheet(buttons);
    for (QMenu *menu : findChildren<QMenu *>()) {
        if (menu->parent() == this)
            menu->setStyleSheet(menuBar()->styleSheet());
    }
}

QColor MainWindow::modeColour(int value)
{
    return value == 0 ? QColor(237, 128, 128) : QColor(252, 247, 186);
}

void MainWindow::colourModeBox(QComboBox *box, int value)
{
    const QColor colour = modeColour(value);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Button, colour);
    pal.setColor(QPalette::Base, colour);
    box->setPalette(pal);
    box->setStyleSheet(QStringLiteral("QComboBox { background-color: %1; }").arg(colour.name()));
}

bool MainWindow::isSourceListShown() const
{
    return !m_sourceList->isHidden();
}

void MainWindow::expandSourcePane()
{
    m_sourceList->show();
    m_sourceTop->show();
    m_sourcePage->tabBar()->show();
    m_panelSource->setFixedHeight(kExpandedSourceHeight);
}

void MainWindow::collapseSourcePane()
{
    // Only the total line stays: list, filter bar and tabs go.
    m_sourcePage->setCurrentIndex(0);
    m_sourceList->hide();
    m_sourceTop->hide();
    m_sourcePage->tabBar()->hide();
    m_panelSource->setFixedHeight(m_sourceTotal->sizeHint().height() + 5);
}

QLabel *MainWindow::newsLine() const
{
    return m_news;
}

bool MainWindow::isDebugPaneShown() const
{
    return !m_debug->isHidden();
}

void MainWindow::setDebugPaneShown(bool shown)
{
    m_debug->setVisible(shown);
    if (shown) {
        QPointer<QPlainTextEdit> pane = m_debug;
        Diagnostics::instance().setSink([pane](const QString &line) {
            if (pane)
                pane->appendPlainText(line);
        });
    } else {
        Diagnostics::instance().setSink({});
    }
}

void MainWindow::toggleDebugPane()
{
    setDebugPaneShown(!isDebugPaneShown());
}

QAction *MainWindow::command(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    runFirstShowSteps();
    Q_EMIT firstShown();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    centreBrowserPanel();
}

void MainWindow::centreBrowserPanel()
{
    const int top = int(std::lround(height() / 2.0 - m_browser1->height() / 2.0));
    const int left = int(std::lround(width() / 2.0 - m_browser1->width() / 2.0));
    m_browser1->move(left, top);
}

void MainWindow::runFirstShowSteps()
{
    m_showPrice->setCurrentIndex(0);
    m_showDigit->setCurrentIndex(0);
    m_noShowOnly->setChecked(DataModule::instance().hideNonUniqueOption() == 1);

    m_browser1->lower();
    m_browser2->lower();
    collapseSourcePane();
    m_sourcePage->setCurrentIndex(0);
    m_objectPage->setCurrentIndex(0);

    loadFormula();

    if (!ParameterExists(m_db, nm::SimpleSku))
        InsertParameter(m_db, nm::SimpleSku, QStringLiteral("1"), QStringLiteral("使用简易sku(尺码)"));
    m_chkEasy->setChecked(GetParameter(m_db, nm::SimpleSku) == QLatin1String("1"));

    // A stored mode outside the box's entries falls back to the first one.
    const auto readMode = [this](int key, QComboBox *box) {
        int mode = GetParameter(m_db, key).trimmed().toInt();
        if (mode < 0 || mode >= box->count())
            mode = 0;
        box->setCurrentIndex(mode);
        box->setProperty("tag", mode);
        colourModeBox(box, mode);
    };
    readMode(nm::AssociationKey, m_uniqid);
    readMode(nm::StockUpdateMode, m_upgradeStock);

    applyAssociationKeyOptions();

    m_timerShow->start();
    QTimer::singleShot(Settings::instance().intValue(kTipsDelayMs), this, &MainWindow::startNewsTips);
}

void MainWindow::timerShowTick()
{
    m_timerShow->stop();
    if (isSourceListShown())
        fillSourceList();
    else
        m_sourceUpdate->setText(QStringLiteral("更新时间:") + GetParameter(m_db, nm::LastSourceDownload));
    showSourceTotals();
    loadAccountList();
    reloadTargetView();
    showQuota();
}

void MainWindow::startNewsTips()
{
    // The fetch refreshes the cache for the next start; this start shows the
    // copy already there.
    const QString path = NewsTipsFilePath();
    NewsTipsFetch::start(Settings::instance().value(kMakerBaseUrl) + QStringLiteral("/YQTIPS.asp"), path,
                         Settings::instance().intValue(kTipsTimeoutMs), this);
    if (const auto tips = ReadNewsTipsFile(path)) {
        m_news->setText(tips->text);
        m_news->setToolTip(tips->hint);
    }
}

void MainWindow::loadApiConfiguration()
{
    LoadApiConfig(m_db, &m_prompter);
}

void MainWindow::wireCommands()
{
    connect(m_panel1, &ProgressPanel::cancelRequested, this, [this] { m_chainHost->cancel(1); });
    connect(m_panel2, &ProgressPanel::cancelRequested, this, [this] { m_chainHost->cancel(2); });
    m_accounts->setBusyCheck([this] { return isProgressShowing(); });
    connect(m_accounts, &AccountBox::accountChanged, this, [this] {
        showQuota();
        // The new account's rows under the keyword the box shows.
        m_matchedView->reloadWithKeyword();
    });
    for (const char *name : {"actAccountAdmin", "_AccountAdmin"}) {
        if (QAction *action = command(QString::fromLatin1(name)))
            connect(action, &QAction::triggered, this, &MainWindow::accountAdminCommand);
    }
    if (QAction *action = command(QStringLiteral("actAppKey")))
        connect(action, &QAction::triggered, this, &MainWindow::appKeyCommand);
    m_flow->installEventFilter(this);
    wireLogin();
}

void MainWindow::wireLogin()
{
    LoginControls controls;
    controls.window = this;
    controls.browserPanel = m_browser1;
    controls.browserHost = m_browserHost1;
    controls.framePanel = m_browser2;
    controls.closeLabel = m_browser1->findChild<QLabel *>(QStringLiteral("_lblCloseBrowser"));
    controls.regoButton = m_browser1->findChild<QAbstractButton *>(QStringLiteral("_rego"));
    controls.progress = m_panel2;
    controls.accountBox = m_users;
    controls.loginAction = command(QStringLiteral("_Login"));
    controls.shortAuthAction = command(QStringLiteral("actShortAuth"));
    controls.updatePriceAction = command(QStringLiteral("actUploadPrice"));
    for (const char *name : {"_FromDownload", "_DownloadGroup", "_Upload", "actUpload", "_listing", "_delisting",
                             "_OtherFunction", "actShortAuth"})
        controls.sessionCommands << command(QString::fromLatin1(name));
    controls.permissionCheck = findChild<QCheckBox *>(QStringLiteral("chkLogin"));
    controls.panelShowing = [this] { return isProgressShowing(); };
    controls.clearTargetList = [this] {
        if (QAbstractItemModel *model = m_targetList->model())
            model->removeRows(0, model->rowCount());
    };
    controls.refreshTargetList = [this] { reloadTargetView(); };
    m_login = new LoginFlow(std::move(controls), m_prompter, this);

    // Besides the enabled commands, the status bar says which shop is logged in.
    auto *loginStatus = new QLabel(statusBar());
    loginStatus->setObjectName(QStringLiteral("_LoginStatus"));
    statusBar()->insertWidget(1, loginStatus);
    connect(m_login, &LoginFlow::loggedIn, loginStatus,
            [this, loginStatus] { loginStatus->setText(QStringLiteral("已登录: ") + m_users->currentText()); });
    connect(m_login, &LoginFlow::loggedOut, loginStatus, &QLabel::clear);
}

void MainWindow::wireTargetDownload()
{
    m_target = new TargetCommands(m_db, m_prompter, *m_chainHost, this, this);
    TargetDownload &download = m_target->download();
    download.bindControls(m_users, m_chkEasy, findChild<QCheckBox *>(QStringLiteral("_chkNoOuter_id")));
    connect(&download, &TargetDownload::viewClearRequested, this, [this] { m_matchedView->clearList(); });
    connect(&download, &TargetDownload::viewReloadRequested, this, [this] { reloadTargetView(); });
    connect(&download, &TargetDownload::quotaRefreshRequested, this, &MainWindow::showQuota);
    m_chainHost->setCancelRefresh(2, [this] { reloadTargetView(); });
    for (const char *name : {"_DownloadGroup", "actDownloadObject"}) {
        if (QAction *action = command(QString::fromLatin1(name)))
            connect(action, &QAction::triggered, &download, &TargetDownload::startDownload);
    }
    for (const char *name : {"_ObjectConfig", "actObjectConfig"}) {
        if (QAction *action = command(QString::fromLatin1(name)))
            connect(action, &QAction::triggered, m_target, &TargetCommands::configureSource);
    }
    m_target->bindSimpleSkuBox(m_chkEasy);
    // The target URL list window: add-by-search and the logged-in shop's item
    // list (a shop is logged in while the account selector is disabled).
    connect(m_target, &TargetCommands::sourceDialogCreated, this, [this](FromDownloadDialog *dialog) {
        dialog->setSearchDialogFactory(MakeAddUrlDialogFactory(m_db, m_prompter));
        AttachShopItemList(*dialog, m_db, m_prompter, [this] { return !m_users->isEnabled(); }, [this] { showQuota(); });
    });
}

void MainWindow::wireTools()
{
    // The check tools (findChild<CheckTools *>()): statistics, association
    // value check and the downloaded target data viewer.
    CheckToolsHooks hooks;
    hooks.window = this;
    hooks.keyMode = [this] { return KeyMode(qBound(0, m_uniqid->property("tag").toInt(), kKeyModeCount - 1)); };
    hooks.keyCaption = [this] { return m_uniqid->itemText(m_uniqid->property("tag").toInt()); };
    hooks.account = [this] { return m_users->currentText(); };
    hooks.progressShowing = [this] { return isProgressShowing(); };
    hooks.openUrl = [](const QUrl &url) { DesktopServices::instance().openUrl(url); };
    auto *tools = new CheckTools(m_db, m_prompter, std::move(hooks), this);
    tools->setObjectName(QStringLiteral("CheckTools"));

    QMenu *targetPopup = m_matchedView->popupMenu();
    const auto connectAll = [&](std::initializer_list<QAction *> actions, void (CheckTools::*showTool)()) {
        for (QAction *action : actions) {
            if (action)
                connect(action, &QAction::triggered, tools, showTool);
        }
    };
    const auto popupEntry = [targetPopup](const char *name) {
        return targetPopup ? targetPopup->findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
    };
    // The source list's popup gains the sub-menu "简易排查工具".
    QAction *sourceStats = nullptr;
    QAction *sourceKeyCheck = nullptr;
    if (auto *sourcePopup = findChild<QMenu *>(QStringLiteral("_SourcePopupMenu"))) {
        sourcePopup->addSeparator();
        QMenu *checkMenu = sourcePopup->addMenu(QStringLiteral("简易排查工具"));
        checkMenu->setObjectName(QStringLiteral("mnuSourceCheckTools"));
        sourceStats = addCommand(checkMenu, "actSourceCheckStats", QStringLiteral("源与目标宝贝检查统计工具"));
        sourceKeyCheck = addCommand(checkMenu, "actSourceKeyCheck", QStringLiteral("关联值自动检查工具"));
    }
    connectAll({command(QStringLiteral("actCheckStats")), command(QStringLiteral("actCheckStatsTool")),
                popupEntry("actObjectCheckStats"), sourceStats},
               &CheckTools::showCheckStats);
    connectAll({command(QStringLiteral("actKeyCheck")), command(QStringLiteral("actKeyCheckTool")),
                popupEntry("actObjectKeyCheck"), sourceKeyCheck},
               &CheckTools::showKeyCheck);
    connectAll({popupEntry("actObjectShowData")}, &CheckTools::showTargetData);
    if (auto *button = findChild<QAbstractButton *>(QStringLiteral("_ShowObjectData")))
        connect(button, &QAbstractButton::clicked, tools, &CheckTools::showTargetData);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_flow && event->type() == QEvent::MouseButtonRelease) {
        showQuota();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::accountAdminCommand()
{
    AccountAdminClick(
        this, m_db, m_prompter, *m_accounts, [this] { return isProgressShowing(); },
        [this] { return m_chkEasy->isChecked(); });
}

void MainWindow::appKeyCommand()
{
    AppKeyConfigClick(this, m_db, m_prompter, [this] { return isProgressShowing(); });
}
void MainWindow::wireMatchedView()
{
    MatchedViewHooks hooks;
    hooks.progressShowing = [this] { return isProgressShowing(); };
    hooks.enableControls = [this](bool enabled) { EnableControl(enabled); };
    hooks.panel2 = m_panel2;
    hooks.placePanel2 = [this] { m_panel2->centreOver(m_panelObject); };
    hooks.currentAccount = [this] { return m_users->currentText(); };
    hooks.refreshQuota = [this] { showQuota(); };
    hooks.openUrl = [](const QUrl &url) { DesktopServices::instance().openUrl(url); };
    m_matchedView = new MatchedViewController(this, m_db, m_prompter, std::move(hooks), this);
}

void MainWindow::loadFormula()
{
    m_matchedView->loadFormula();
}

void MainWindow::applyAssociationKeyOptions()
{
    m_matchedView->applyModeCaptions();
}

void MainWindow::wireSourceView()
{
    SourceViewController::Hooks hooks;
    hooks.expandPane = [this] { expandSourcePane(); };
    hooks.collapsePane = [this] { collapseSourcePane(); };
    hooks.enableControls = [this](bool enabled) { EnableControl(enabled); };
    hooks.placePanel = [this] { m_panel1->centreOver(isSourceListShown() ? m_panelSource : centralWidget()); };
    hooks.reloadTargetView = [this] { reloadTargetView(); };
    hooks.refreshQuota = [this] { showQuota(); };
    hooks.openUrl = [](const QUrl &url) { DesktopServices::instance().openUrl(url); };
    m_sourceView = new SourceViewController(this, m_db, m_prompter, *m_chainHost, std::move(hooks), this);
}

void MainWindow::fillSourceList()
{
    m_sourceView->load();
}

void MainWindow::showSourceTotals()
{
    m_sourceView->showTotalsLater();
}
void MainWindow::loadAccountList()
{
    m_accounts->GetUserList(m_chkEasy->isChecked());
}

void MainWindow::reloadTargetView()
{
    m_matchedView->reload();
}

void MainWindow::showQuota()
{
    FunctionQuotaPanel panel(
        [this](const QString &text) {
            m_flow->setText(text);
            m_flow->show();
            m_flow->repaint();
        },
        [this](const QString &text) { m_flow->setText(text); }, [this] { m_flow->hide(); });
    GetFlow(panel, m_users->currentText());
}

void MainWindow::exitCommand()
{
    if (m_prompter.askYesNo(QStringLiteral("是否要退出软件?"), QStringLiteral("提示"), Prompter::Kind::Question))
        close();
}

void MainWindow::calculatorCommand()
{
    const QString calculator = FindCalculator();
    if (!calculator.isEmpty())
        DesktopServices::instance().startDetached(calculator);
}

void MainWindow::installProviderCommand()
{
    m_prompter.inform(NoDatabaseDriverNeededText(), QStringLiteral("提示"));
}

void MainWindow::updateOnlineCommand()
{
    if (isProgressShowing())
        return;
    if (!m_prompter.askYesNo(QStringLiteral("是否要执行在线升级?"), QStringLiteral("在线升级"), Prompter::Kind::Question))
        return;
    DesktopServices &desktop = DesktopServices::instance();
    desktop.quitApplication();
    // The updater reads the same settings (maker address, signing key) from
    // the data folder this run uses.
    desktop.startDetached(AppPaths::executableDir() + UpdaterFileName(),
                          {QStringLiteral("--data-dir"), AppPaths::dataDir()});
}

void MainWindow::helpCommand()
{
    DesktopServices::instance().openUrl(QUrl(Settings::instance().value(kMakerBaseUrl) + QStringLiteral("/helpYQ")));
}

void MainWindow::homeCommand()
{
    DesktopServices::instance().openUrl(QUrl(Settings::instance().value(kMakerBaseUrl)));
}

void MainWindow::feedbackCommand()
{
    DesktopServices::instance().openUrl(QUrl(QStringLiteral("mailto:") + Settings::instance().value(kMakerFeedbackMail)));
}

void MainWindow::aboutCommand()
{
    if (!m_about)
        m_about = new AboutWindow(this);
    m_about->exec();
}

void MainWindow::newsDetailCommand()
{
    if (!m_news->text().isEmpty())
        m_prompter.inform(m_news->text(), QStringLiteral("消息"));
}

void MainWindow::optimizeDatabaseCommand()
{
    OptimizeDatabase(m_db, m_prompter);
}

} // namespace yq
