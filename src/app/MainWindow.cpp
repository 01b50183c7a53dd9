/*
 * Builds the main window's frame, lets Composition put the features on it and runs the start-up in
 * stages. The constructor makes commands, panes and panels before the composition, because the
 * features take pointers to them. The first show event sets the start values and loads the stored
 * settings; a short timer then fills the lists, and a second one brings the news line. Accessors
 * in the middle hand controls and features to other code, and the command methods at the end act
 * through the prompter and DesktopServices.
 */
#include "app/MainWindow.h"
#include "store/ObjectNames.h"

#include "app/AboutWindow.h"
#include "app/CommandIcons.h"
#include "app/Composition.h"
#include "app/DesktopServices.h"
#include "app/MarqueeLabel.h"
#include "app/NewsTips.h"
#include "app/PlatformServices.h"
#include "widgets/ProgressPanel.h"
#include "app/ShellSettings.h"
#include "app/SourcePane.h"
#include "app/TargetPane.h"
#include "accounts/AppKeyConfig.h"
#include "api/QuotaDisplay.h"
#include "store/AppPaths.h"
#include "widgets/ColumnWidths.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/DatabaseOptimizer.h"
#include "store/Diagnostics.h"
#include "store/Prompter.h"
#include "store/Version.h"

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

QString MainWindow::productName()
{
    return QStringLiteral("云鹊店铺");
}

MainWindow::MainWindow(Database &db, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent)
    , m_db(db)
    , m_prompter(prompter)
{
    setObjectName(names::mainWindow::frmMain);
    resize(1024, 662);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(213, 211, 211));
    setPalette(pal);
    setAutoFillBackground(true);

    // The commands come before the panes, since TargetPane is given m_commands in its constructor.
    buildMenus();
    buildSourceToolbar();
    buildHiddenToolbar();

    auto *central = new QWidget(this);
    central->setObjectName(names::mainWindow::CentralArea);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_sourcePane = new SourcePane(central);
    m_panelSource = m_sourcePane;
    m_sourcePage = m_sourcePane->pages();
    m_sourceTop = m_sourcePane->filterBar();
    m_sourceList = m_sourcePane->list();
    m_sourceTotal = m_sourcePane->total();
    m_sourceUpdate = m_sourcePane->updateLabel();
    // The filter bar belongs to the source pane, so it is put into the struct here, before the
    // struct goes to TargetPane.
    m_matchedControls.sourceFilterBar = m_sourceTop;
    m_targetPane = new TargetPane(m_db, m_prompter, m_commands, m_matchedControls, central);
    m_panelObject = m_targetPane;
    m_objectToolbar = m_targetPane->toolbar();
    m_objectPage = m_targetPane->pages();
    m_targetList = m_targetPane->list();
    m_objectTotal = m_targetPane->total();
    m_objectUpdate = m_targetPane->updateLabel();
    m_flow = m_targetPane->flow();
    m_users = m_targetPane->accountBox();
    m_showPrice = m_targetPane->showPrice();
    m_showDigit = m_targetPane->showDigit();
    m_noShowOnly = m_targetPane->noShowOnly();
    m_chkEasy = m_targetPane->simpleSku();
    m_noOuterId = m_targetPane->noOuterId();
    m_loginPermission = m_targetPane->loginPermission();
    m_targetDataButton = m_targetPane->dataButton();
    layout->addWidget(m_panelSource);
    layout->addWidget(m_panelObject, 1);
    m_debug = new QPlainTextEdit(central);
    m_debug->setObjectName(names::mainWindow::Debug);
    m_debug->setReadOnly(true);
    // Beyond this many lines the oldest are dropped, so a long run cannot let the pane grow
    // without end.
    m_debug->setMaximumBlockCount(20000);
    m_debug->setFixedHeight(160);
    m_debug->hide();
    layout->addWidget(m_debug);
    setCentralWidget(central);

    // The frame is completed before the composition below, whose constructor dereferences the
    // progress panels and takes many of the other controls.
    buildStatusBar();
    buildFloatingPanels();
    nameTextlessControls();
    // The features over the frame: see Composition.h.
    m_composition = new Composition(*this, m_db, m_prompter);
    // The quota line gets its click handling through eventFilter(), as a label has no click signal
    // of its own.
    m_flow->installEventFilter(this);

    // Both lists widen their columns to what they hold, or keep the user's widths.
    ColumnWidths::attach(m_sourceList, QStringLiteral("source"), 0);
    ColumnWidths::attach(m_targetList, QStringLiteral("target"), 1);
    ApplyCommandIcons({m_commands.sourceConfigTool, m_commands.sourceDownloadTool, m_commands.refreshSource,
                       m_commands.accountAdminTool, m_commands.login, m_commands.targetConfigTool,
                       m_commands.targetDownloadTool, m_commands.uploadTool, m_commands.refreshTarget,
                       m_commands.listing, m_commands.delisting, m_commands.otherFunction},
                      {m_sourceToolbar, m_objectToolbar, m_hiddenToolbar});

    // The window sees Ctrl+Alt+I whichever control has the focus.
    auto *toggleDebug = new QAction(QStringLiteral("调试信息"), this);
    toggleDebug->setObjectName(names::mainWindow::actToggleDebug);
    toggleDebug->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    toggleDebug->setShortcutContext(Qt::WindowShortcut);
    connect(toggleDebug, &QAction::triggered, this, &MainWindow::toggleDebugPane);
    // A shortcut works once its action has been added to a widget. This action is put in no menu
    // here, so without this call the keys would do nothing.
    addAction(toggleDebug);

    m_timerShow = new QTimer(this);
    m_timerShow->setObjectName(names::mainWindow::TimerShow);
    // Fires once, 200 ms after runFirstShowSteps() starts it, so the window can appear before the
    // lists are loaded.
    m_timerShow->setSingleShot(true);
    m_timerShow->setInterval(200);
    connect(m_timerShow, &QTimer::timeout, this, &MainWindow::timerShowTick);

    const QString version = FileVersionText();
    m_versionStatus->setText(QStringLiteral("版本:") + version);
    setWindowTitle(productName() + QStringLiteral(" V") + version.left(3));
    // Called after the composition because it styles just the menus that exist at this moment. A
    // popup made later needs its style set separately.
    SetColor();
    // The application key and the relay into apiConfig().
    LoadApiConfig(m_db, &m_prompter);
}

MainWindow::~MainWindow()
{
    // The sink belongs to a shared object that outlives this window, so it is taken out while the
    // pane still exists. Child widgets are destroyed after this body.
    if (isDebugPaneShown())
        Diagnostics::instance().setSink({});
}

ChainHost &MainWindow::chainHost() const
{
    // This accessor and the ones below go through m_composition, so they may not be called until
    // the constructor has set it. Code that runs inside Composition's own constructor has to use
    // its members instead.
    return m_composition->chainHost();
}

AccountBox &MainWindow::accounts() const
{
    return m_composition->accounts();
}

MatchedViewController &MainWindow::matchedView() const
{
    return m_composition->matchedView();
}

LoginFlow &MainWindow::login() const
{
    return m_composition->login();
}

TargetCommands &MainWindow::targetCommands() const
{
    return m_composition->targetCommands();
}

SourceViewController &MainWindow::sourceView() const
{
    return m_composition->sourceView();
}

SourceViewControls MainWindow::sourceViewControls() const
{
    // The pane fills in its own controls; the commands and the simple SKU box live elsewhere in
    // the window and are added here. Tool-bar and menu versions of a command are passed
    // separately.
    SourceViewControls c = m_sourcePane->viewControls();
    c.simpleSku = m_chkEasy;
    c.showList = m_commands.showSourcePage;
    c.showListMenu = m_commands.showSourceList;
    c.refresh = m_commands.refreshSource;
    c.download = m_commands.sourceDownloadTool;
    c.downloadMenu = m_commands.sourceDownload;
    c.configure = m_commands.sourceConfigTool;
    c.configureMenu = m_commands.sourceConfig;
    return c;
}

CustomListsControls MainWindow::customListsControls() const
{
    CustomListsControls c;
    // The accessor is const, but the struct takes a window that may be changed, hence the cast.
    c.window = const_cast<MainWindow *>(this);
    c.pages = m_sourcePage;
    c.pricePage = m_sourcePane->pricePage();
    c.stockPage = m_sourcePane->stockPage();
    c.refresh = m_commands.refreshSource;
    c.sourceToolbar = m_sourceToolbar;
    c.showAllSources = m_sourcePane->viewControls().outerIdFilters[0];
    return c;
}

bool MainWindow::isProgressShowing() const
{
    // Composition::busy() rests on this test, so hiding both panels is what marks the work as
    // finished.
    return m_panel1->isPanelVisible() || m_panel2->isPanelVisible();
}

void MainWindow::EnableControl(bool enabled)
{
    // The menu bar is not disabled here. A menu command that must not run beside a download or
    // upload has to check for itself, as updateOnlineCommand() does.
    m_sourcePage->setEnabled(enabled);
    m_objectPage->setEnabled(enabled);
    m_sourceToolbar->setEnabled(enabled);
    m_objectToolbar->setEnabled(enabled);
}

void MainWindow::SetColor()
{
    // Menus: light icon bar, light background, salmon selection with a dark
    // red frame; tool buttons highlight the same way.
    menuBar()->setStyleSheet(
        QStringLiteral("QMenuBar { background: rgb(246,246,246); }"
                       "QMenuBar::item:selected { background: rgb(237,128,128); border: 1px solid rgb(168,4,4); }"
                       "QMenu { background: rgb(246,246,246); border: 1px solid rgb(168,168,168); }"
                       "QMenu::item { padding: 3px 24px 3px 28px; border: 1px solid transparent; }"
                       "QMenu::item:selected { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                       " stop:0 rgb(237,128,128), stop:1 rgb(237,128,128)); border: 1px solid rgb(168,4,4); }"
                       "QMenu::item:disabled { color: rgb(150,150,150); }"
                       "QMenu::icon { background: rgb(233,238,238); }"
                       "QMenu::separator { height: 1px; background: rgb(210,210,210); margin: 2px 4px 2px 28px; }"));
    const QString buttons =
        QStringLiteral("QToolButton { border: 1px solid transparent; padding: 2px 4px; }"
                       "QToolButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                       " stop:0 rgb(237,128,128), stop:1 rgb(237,128,128)); border: 1px solid rgb(168,4,4); }"
                       "QToolButton:pressed { background: rgb(237,128,128); border: 1px solid rgb(168,4,4); }");
    m_sourceToolbar->setStyleSheet(buttons);
    m_objectToolbar->setStyleSheet(buttons);
    // The tool buttons' drop-down menus and the popups the features parent here.
    QList<QMenu *> menus = findChildren<QMenu *>(Qt::FindDirectChildrenOnly);
    // The search above covers direct children of the window only, so this menu is added by hand.
    // The action must have a menu by now, because the loop dereferences each entry.
    menus << m_commands.otherFunction->menu();
    for (QMenu *menu : menus)
        menu->setStyleSheet(menuBar()->styleSheet());
}

QColor MainWindow::modeColour(int value)
{
    // Mode 0 is salmon and any other value pale yellow.
    return value == 0 ? QColor(237, 128, 128) : QColor(252, 247, 186);
}

void MainWindow::colourModeBox(QComboBox *box, int value)
{
    // The colour is set both in the palette and as a style sheet, so a style that ignores the
    // palette's button colour still shows it.
    const QColor colour = modeColour(value);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Button, colour);
    pal.setColor(QPalette::Base, colour);
    box->setPalette(pal);
    box->setStyleSheet(QStringLiteral("QComboBox { background-color: %1; }").arg(colour.name()));
}

bool MainWindow::isSourceListShown() const
{
    // isHidden() tells whether the list itself was hidden. isVisible() would also be false while
    // the window is not yet shown, or while another tab covers the list.
    return !m_sourceList->isHidden();
}

void MainWindow::expandSourcePane()
{
    m_sourceList->show();
    m_sourceTop->show();
    m_sourcePage->tabBar()->show();
    // The fixed height replaces the one set by collapseSourcePane(); without it the list would be
    // shown in a pane one line high.
    m_panelSource->setFixedHeight(kExpandedSourceHeight);
}

// The first page is chosen before the tabs disappear, since the user could not switch back to it
// afterwards. A total line with a height hint of 22 gives a pane 27 pixels high.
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
        // The sink may be called after the pane is gone, so it holds a QPointer, which turns null
        // then, and not a bare pointer.
        QPointer<QPlainTextEdit> pane = m_debug;
        Diagnostics::instance().setSink([pane](const QString &line) {
            if (pane)
                pane->appendPlainText(line);
        });
    } else {
        // An empty sink stops the lines from reaching the pane while it is hidden. What was
        // written before stays in it.
        Diagnostics::instance().setSink({});
    }
}

void MainWindow::toggleDebugPane()
{
    setDebugPaneShown(!isDebugPaneShown());
}

QAction *MainWindow::command(const QString &objectName) const
{
    // Searches the whole tree of children, so tool-bar actions owned by a bar are found too. The
    // result is null for an unknown name.
    return findChild<QAction *>(objectName);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Show events also come when the window is restored or shown again, and the start-up steps
    // must not run twice. The flag is set before the steps, so a show event raised during them
    // returns here.
    if (m_shown)
        return;
    m_shown = true;
    runFirstShowSteps();
    // Sent after the stored settings are in the controls but before the lists are filled, which
    // waits for the timer.
    Q_EMIT firstShown();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    // Needs m_browser1. Qt holds resize events back until a window is shown, so the resize() at
    // the top of the constructor does not reach this too early.
    QMainWindow::resizeEvent(event);
    centreBrowserPanel();
}

void MainWindow::centreBrowserPanel()
{
    // Half the window minus half the panel: a window 663 high and a panel 500 high give 331.5 -
    // 250 = 81.5, rounded to 82. A panel larger than the window gets a negative position and
    // sticks out equally on both sides.
    const int top = int(std::lround(height() / 2.0 - m_browser1->height() / 2.0));
    const int left = int(std::lround(width() / 2.0 - m_browser1->width() / 2.0));
    m_browser1->move(left, top);
}

void MainWindow::runFirstShowSteps()
{
    // Fixed start values go in before loadSettings(), so they cannot overwrite what is read from
    // the database.
    m_showPrice->setCurrentIndex(0);
    m_showDigit->setCurrentIndex(0);
    // Only the value 1 ticks the box; any other number leaves it clear.
    m_noShowOnly->setChecked(DataModule::instance().hideNonUniqueOption() == 1);

    m_browser1->lower();
    m_browser2->lower();
    collapseSourcePane();
    m_sourcePage->setCurrentIndex(0);
    m_objectPage->setCurrentIndex(0);

    m_composition->loadSettings();

    m_timerShow->start();
    // The window is the context object, so the call is dropped if the window is destroyed before
    // the delay is over.
    QTimer::singleShot(Settings::instance().intValue(kTipsDelayMs), this, &MainWindow::startNewsTips);
}

void MainWindow::timerShowTick()
{
    m_timerShow->stop();
    m_composition->fillViews();
}

void MainWindow::startNewsTips()
{
    // The fetch refreshes the cache for the next start; this start shows the
    // copy already there.
    const QString path = NewsTipsFilePath();
    NewsTipsFetch::start(Settings::instance().value(kMakerBaseUrl) + QStringLiteral("/YQTIPS.asp"), path,
                         Settings::instance().intValue(kTipsTimeoutMs), this);
    // Without a readable copy the news line is left as it was, and newsDetailCommand() does
    // nothing while that line is empty.
    if (const auto tips = ReadNewsTipsFile(path)) {
        m_news->setText(tips->text);
        m_news->setToolTip(tips->hint);
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release of any mouse button. Returning true ends the event here; everything else
    // goes to the base class, so other watched objects behave as usual.
    if (watched == m_flow && event->type() == QEvent::MouseButtonRelease) {
        showQuota();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showQuota()
{
    FunctionQuotaPanel panel(
        [this](const QString &text) {
            m_flow->setText(text);
            m_flow->show();
            // repaint() draws at once instead of waiting for the event loop, so the text is on
            // screen even if the lookup holds the program up.
            m_flow->repaint();
        },
        [this](const QString &text) { m_flow->setText(text); }, [this] { m_flow->hide(); });
    // The account is taken from the box at this moment, so the quota shown is that of the selected
    // account. The panel only holds the three callbacks through which the text is set or the line
    // hidden.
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
    // An empty path means that no calculator was found, and the command then ends without a
    // message.
    if (!calculator.isEmpty())
        DesktopServices::instance().startDetached(calculator);
}

void MainWindow::installProviderCommand()
{
    m_prompter.inform(NoDatabaseDriverNeededText(), QStringLiteral("提示"));
}

void MainWindow::updateOnlineCommand()
{
    // Leaving the program during a download or upload would cut it off, so the command does
    // nothing while a progress panel is showing.
    if (isProgressShowing())
        return;
    if (!m_prompter.askYesNo(QStringLiteral("是否要执行在线升级?"), QStringLiteral("在线升级"),
                             Prompter::Kind::Question))
        return;
    DesktopServices &desktop = DesktopServices::instance();
    // This asks the event loop to end and returns, so the updater below is still started before
    // the program leaves.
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
    DesktopServices::instance().openUrl(
        QUrl(QStringLiteral("mailto:") + Settings::instance().value(kMakerFeedbackMail)));
}

void MainWindow::aboutCommand()
{
    // Made on first use and kept for later calls. exec() blocks here until the window is closed.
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
    // An index the database refuses ends the run; those made before it stay.
    try {
        // Just database errors are turned into a message; an exception of another type passes
        // through to the caller.
        OptimizeDatabase(m_db, m_prompter);
    } catch (const DbError &e) {
        m_prompter.error(e.text(), QStringLiteral("错误"));
    }
}

} // namespace yq
