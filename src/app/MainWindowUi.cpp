// Building the main window's frame: menus, the source tool bar, the two panes
// (SourcePane, TargetPane), status bar and the floating panels. Behaviour
// lives in MainWindow.cpp and, wired by Composition.cpp, in the features.

#include "app/MainWindow.h"
#include "store/ObjectNames.h"

#include "app/FrameParts.h"
#include "app/MarqueeLabel.h"
#include "widgets/FloatingFrame.h"
#include "widgets/ProgressPanel.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace yq {

using namespace frame;

// Menus appear in the order they are added here. The commands come in two kinds. Those stored in
// m_commands get no handler here; they do nothing until code that reads commands() connects them.
// Those served by a slot of the window itself are connected on the spot and their QAction pointer
// is not kept. A new menu entry has to follow one of the two ways, or clicking it has no effect.
void MainWindow::buildMenus()
{
    // QMainWindow creates the bar on the first call of menuBar(), so the pointer needs no check.
    QMenuBar *bar = menuBar();
    bar->setObjectName(names::mainWindow::MainMenu);

    QMenu *file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(names::mainWindow::mnuFile);
    m_commands.runPlan = addCommand(file, names::mainWindow::actRunPlan, QStringLiteral("执行同步计划(&G)"));
    m_commands.planSettings =
        addCommand(file, names::mainWindow::actPlanSettings, QStringLiteral("设置同步计划(&P)..."));
    m_commands.appKey = addCommand(file, names::mainWindow::actAppKey, QStringLiteral("配置淘宝授权证书(&K)..."));
    file->addSeparator();
    connect(addCommand(file, names::mainWindow::actExit, QStringLiteral("退出(&X)")), &QAction::triggered, this,
            &MainWindow::exitCommand);

    QMenu *view = bar->addMenu(QStringLiteral("视图(&V)"));
    view->setObjectName(names::mainWindow::mnuView);
    m_commands.showSourceList =
        addCommand(view, names::mainWindow::actShowSourceList, QStringLiteral("显示源宝贝表列表(&V)"));

    QMenu *work = bar->addMenu(QStringLiteral("操作(&O)"));
    work->setObjectName(names::mainWindow::mnuOperate);
    m_commands.accountAdmin =
        addCommand(work, names::mainWindow::actAccountAdmin, QStringLiteral("店铺帐号管理(&A)..."));
    work->addSeparator();
    m_commands.sourceConfig =
        addCommand(work, names::mainWindow::actSourceConfig, QStringLiteral("配置源下载源(对方店铺)..."));
    m_commands.sourceDownload =
        addCommand(work, names::mainWindow::actFromDownload, QStringLiteral("下载源宝贝库存数据"));
    work->addSeparator();
    m_commands.targetConfig =
        addCommand(work, names::mainWindow::actObjectConfig, QStringLiteral("配置目标店铺下载源(我的店铺)..."));
    m_commands.targetDownload =
        addCommand(work, names::mainWindow::actDownloadObject, QStringLiteral("下载目标宝贝库存数据"));
    m_commands.upload = addCommand(work, names::mainWindow::actUpload, QStringLiteral("上传库存到目标店铺(&U)"));
    // Upload starts disabled, so the menu cannot start one until other code enables the action
    // through m_commands.
    m_commands.upload->setEnabled(false);

    QMenu *tools = bar->addMenu(QStringLiteral("工具(&T)"));
    tools->setObjectName(names::mainWindow::mnuTools);
    m_commands.checkStats =
        addCommand(tools, names::mainWindow::actCheckStats, QStringLiteral("源与目标宝贝检查统计工具(&C)"));
    m_commands.keyCheck = addCommand(tools, names::mainWindow::actKeyCheck, QStringLiteral("关联值自动检查工具(&O)"));
    tools->addSeparator();
    connect(addCommand(tools, names::mainWindow::actCalculator, QStringLiteral("计算器(&C)")), &QAction::triggered,
            this, &MainWindow::calculatorCommand);
    tools->addSeparator();
    connect(addCommand(tools, names::mainWindow::actOptimizeDb, QStringLiteral("对本机数据库进行优化...")),
            &QAction::triggered, this, &MainWindow::optimizeDatabaseCommand);
    connect(addCommand(tools, names::mainWindow::actInstallProvider, QStringLiteral("安装 SQLCE 动态库(dll) ...  ")),
            &QAction::triggered, this, &MainWindow::installProviderCommand);

    QMenu *help = bar->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(names::mainWindow::mnuHelp);
    connect(addCommand(help, names::mainWindow::actHelp, QStringLiteral("联机帮助(&H)")), &QAction::triggered, this,
            &MainWindow::helpCommand);
    connect(addCommand(help, names::mainWindow::actHome, QStringLiteral("官方网站(&K)")), &QAction::triggered, this,
            &MainWindow::homeCommand);
    connect(addCommand(help, names::mainWindow::actFeedback, QStringLiteral("意见反馈(&F)")), &QAction::triggered, this,
            &MainWindow::feedbackCommand);
    help->addSeparator();
    connect(addCommand(help, names::mainWindow::actUpdateOnline, QStringLiteral("在线升级(&U)")), &QAction::triggered,
            this, &MainWindow::updateOnlineCommand);
    help->addSeparator();
    connect(addCommand(help, names::mainWindow::actAbout, QStringLiteral("关于(&A)...")), &QAction::triggered, this,
            &MainWindow::aboutCommand);
}

// Fills the upper bar from left to right in call order. Its commands are held apart from the
// menu's: sourceConfig and sourceConfigTool, for instance, are two fields for two entries, so
// connecting or disabling one says nothing about the other. The function also fills two members of
// m_matchedControls, so matchedViewControls() has no key-mode or stock-mode box until it has run.
void MainWindow::buildSourceToolbar()
{
    // The title is not drawn on the docked bar; it names the bar in the main window's context menu
    // of tool bars.
    m_sourceToolbar = addToolBar(QStringLiteral("下载宝贝库存"));
    m_sourceToolbar->setObjectName(names::mainWindow::SourceToolbar);
    m_sourceToolbar->setMovable(false);
    m_sourceToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_commands.showSourcePage =
        addToolCommand(m_sourceToolbar, names::mainWindow::ShowSourcePage, QStringLiteral("显示源宝贝列表"), true);
    m_sourceToolbar->addSeparator();
    m_commands.sourceConfigTool = addToolCommand(m_sourceToolbar, names::mainWindow::SourceConfig,
                                                 QStringLiteral("配置源下载源(对方店铺)"), true);
    m_commands.sourceDownloadTool =
        addToolCommand(m_sourceToolbar, names::mainWindow::FromDownload, QStringLiteral("下载源宝贝库存数据"), false);
    m_commands.refreshSource =
        addToolCommand(m_sourceToolbar, names::mainWindow::RefreshData_Source, QStringLiteral("刷新"), false);
    m_sourceToolbar->addSeparator();

    QAction *checkTools =
        addToolCommand(m_sourceToolbar, names::mainWindow::CheckTools, QStringLiteral("简易排查工具"), true);
    // QAction::setMenu() does not take ownership of the menu, so the window is made its parent and
    // deletes it.
    auto *checkMenu = new QMenu(this);
    checkMenu->setObjectName(names::mainWindow::mnuCheckTools);
    m_commands.checkStatsTool =
        addCommand(checkMenu, names::mainWindow::actCheckStatsTool, QStringLiteral("源与目标宝贝检查统计工具"));
    m_commands.keyCheckTool =
        addCommand(checkMenu, names::mainWindow::actKeyCheckTool, QStringLiteral("关联值自动检查工具"));
    checkTools->setMenu(checkMenu);
    // The tool bar makes the button when the action is added, so it can only be looked up
    // afterwards. InstantPopup opens the menu on a plain click and does not trigger the button's
    // own action, which is why checkTools is connected to nothing and only its two menu entries
    // are kept in m_commands.
    if (auto *button = qobject_cast<QToolButton *>(m_sourceToolbar->widgetForAction(checkTools)))
        button->setPopupMode(QToolButton::InstantPopup);

    m_sourceToolbar->addSeparator();
    // A second entry for the slot that the help menu's update command also calls; a change to
    // updateOnlineCommand() affects both.
    connect(addToolCommand(m_sourceToolbar, names::mainWindow::UpdateOnline, QStringLiteral("在线升级"), true),
            &QAction::triggered, this, &MainWindow::updateOnlineCommand);

    // The matching options sit on the upper bar, which has the room; the
    // target bar is full with its commands at common screen widths.
    m_sourceToolbar->addSeparator();
    m_sourceToolbar->addWidget(namedLabel(names::mainWindow::lblUniqid, QStringLiteral("关联值:"), m_sourceToolbar));
    // The order of the captions is their index: 主商家编码+颜色+SKU(尺码) is 0, SKU商家编码 is 1, and 主商家编码
    // alone, the last of ten, is 9. Inserting or moving an entry shifts the index of those after
    // it, so code or stored settings that work by index would then mean another key.
    m_uniqid = namedCombo(names::mainWindow::Uniqid,
                          {QStringLiteral("主商家编码+颜色+SKU(尺码)"), QStringLiteral("SKU商家编码"),
                           QStringLiteral("主商家编码+颜色+SKU(尺码)+SKU商家编码"),
                           QStringLiteral("主商家编码+SKU商家编码"), QStringLiteral("主商家编码+颜色+SKU商家编码"),
                           QStringLiteral("主商家编码+SKU(尺码)"), QStringLiteral("货号+颜色+SKU(尺码)"),
                           QStringLiteral("货号+颜色"), QStringLiteral("货号+SKU(尺码)"), QStringLiteral("主商家编码")},
                          QStringLiteral("关联值"), m_sourceToolbar);
    // Keeps the box as wide as its longest caption, also if the entries change later; several
    // captions begin alike and would be hard to tell apart when cut off.
    m_uniqid->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_uniqid->setToolTip(QStringLiteral("唯一值是作为同步的唯一识别标志,如源与目标不一致,将不能同步到数据."));
    m_sourceToolbar->addWidget(m_uniqid);

    m_sourceToolbar->addWidget(
        namedLabel(names::mainWindow::lblUpgradeStock, QStringLiteral("库存更新:"), m_sourceToolbar));
    // The captions count from 1 but the combo's indexes count from 0, so 1.全量 is index 0 and 2.增量
    // is index 1.
    m_upgradeStock = namedCombo(names::mainWindow::UpgradeStock, {QStringLiteral("1.全量"), QStringLiteral("2.增量")},
                                QStringLiteral("库存更新"), m_sourceToolbar);
    // As the tip explains it, with 8 in the target and 5 in the source, 全量 leaves 5 and 增量 leaves
    // 13; a source value of -3 under 增量 also leaves 5.
    m_upgradeStock->setToolTip(
        QStringLiteral("全量:是指源库存数量直接覆盖更新目标库存数量\n"
                       "增量:是指源库存数量累加到目标库存数量并更新(如果减少库存,源库存数据填负数即可)"));
    m_sourceToolbar->addWidget(m_upgradeStock);
    // These are the same two widgets that associationKeyBox() and stockModeBox() return, not
    // copies. The pointers are copied here, so both boxes must already exist; earlier, nullptr
    // would be stored.
    m_matchedControls.keyModeBox = m_uniqid;
    m_matchedControls.stockModeBox = m_upgradeStock;

    m_ignoreError = namedCheck(names::mainWindow::IgnoreError, QStringLiteral("执行失败时,跳过错误"), m_sourceToolbar);
    m_sourceToolbar->addWidget(m_ignoreError);
}

// The version and news widgets are added as normal items, which a temporary status message covers
// while it shows. The detail button is a permanent item, so it stays visible at the right end.
void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(names::mainWindow::StatusBar);
    m_versionStatus = namedLabel(names::mainWindow::VersionStatus, QString(), bar);
    // The label starts with no text. The minimum width reserves its place, so the news line does
    // not jump when a short version text is filled in.
    m_versionStatus->setMinimumWidth(110);
    bar->addWidget(m_versionStatus);

    m_news = new MarqueeLabel(bar);
    m_news->setObjectName(names::mainWindow::Status_YQTips);
    m_news->setAccessibleName(QStringLiteral("消息"));
    m_news->setScrollDelay(20);
    // Stretch 1 against the version label's 0 gives the news line the spare width.
    bar->addWidget(m_news, 1);

    m_newsDetail = new QToolButton(bar);
    m_newsDetail->setObjectName(names::mainWindow::Status_YQTips_Detail);
    m_newsDetail->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    m_newsDetail->setAutoRaise(true);
    m_newsDetail->setToolTip(QStringLiteral("点击显示更新日记详情"));
    m_newsDetail->setAccessibleName(QStringLiteral("点击显示更新日记详情"));
    connect(m_newsDetail, &QToolButton::clicked, this, &MainWindow::newsDetailCommand);
    bar->addPermanentWidget(m_newsDetail);
}

// The panels are children of the window but belong to none of its layouts, so they lie over the
// panes, and their size and position have to be set by hand.
void MainWindow::buildFloatingPanels()
{
    m_panel1 = new ProgressPanel(1, this);
    m_panel2 = new ProgressPanel(2, this);

    m_browser1 = new FloatingFrame(names::mainWindow::PanelWebBrowser1, this);
    // The 2-pixel margins below leave at most 636 by 309 pixels of this for the header row and the
    // browser host together.
    m_browser1->resize(640, 313);
    auto *browserLayout = new QVBoxLayout(m_browser1);
    browserLayout->setContentsMargins(2, 2, 2, 2);
    browserLayout->setSpacing(0);
    auto *head = new QHBoxLayout;
    auto *rego = new QPushButton(QStringLiteral("强制获得淘宝授权"), m_browser1);
    m_forceAuth = rego;
    rego->setObjectName(names::mainWindow::rego);
    // A child widget appears together with its parent unless it was hidden explicitly. This keeps
    // the button out of sight when the panel is shown, until code calls show() through
    // forceAuthButton().
    rego->hide();
    head->addWidget(rego);
    // Pushes the close label to the right edge, whether or not the button on the left is visible.
    head->addStretch(1);
    // A QLabel has no clicked signal, so the hand cursor only makes it look clickable; the click
    // has to be caught as a mouse event on browserCloseLabel().
    QLabel *close = namedLabel(names::mainWindow::lblCloseBrowser, QStringLiteral("关闭"), m_browser1);
    m_closeBrowser = close;
    close->setCursor(Qt::PointingHandCursor);
    head->addWidget(close);
    browserLayout->addLayout(head);
    m_browserHost1 = new QWidget(m_browser1);
    m_browserHost1->setObjectName(names::mainWindow::WebBrowserHost);
    // The layout installs itself on its parent and is owned by it, so the pointer is not kept. A
    // browser widget added to browserHost1()->layout() then fills the host and follows its size.
    new QVBoxLayout(m_browserHost1);
    m_browserHost1->layout()->setContentsMargins(0, 0, 0, 0);
    browserLayout->addWidget(m_browserHost1, 1);
    // Without this the panel would appear along with the main window.
    m_browser1->hide();

    m_browser2 = new QFrame(this);
    m_browser2->setObjectName(names::mainWindow::PanelWebBrowser2);
    m_browser2->resize(200, 120);
    new QVBoxLayout(m_browser2);
    m_browser2->hide();
}

// Hiding takes three steps: the action of each edit, the bar's entry in the context menu, and the
// bar itself.
void MainWindow::buildHiddenToolbar()
{
    // Carried the built-in key pair once; the keys are settings now, so the
    // edits stay empty and hidden.
    m_hiddenToolbar = addToolBar(QStringLiteral("AppKey"));
    m_hiddenToolbar->setObjectName(names::mainWindow::HiddenToolbar);
    m_appKey = new QLineEdit(m_hiddenToolbar);
    m_appKey->setObjectName(names::mainWindow::AppKey);
    m_appKey->setAccessibleName(QStringLiteral("AppKey"));
    m_appSecret = new QLineEdit(m_hiddenToolbar);
    m_appSecret->setObjectName(names::mainWindow::AppSecret);
    m_appSecret->setAccessibleName(QStringLiteral("AppSecret"));
    m_appSecret->setEchoMode(QLineEdit::Password);
    // addWidget() wraps the edit in an action that governs its visibility in the bar, so the
    // action is hidden and not the edit.
    m_hiddenToolbar->addWidget(m_appKey)->setVisible(false);
    m_hiddenToolbar->addWidget(m_appSecret)->setVisible(false);
    // Removes the bar from the context menu of tool bars; with hide() alone the user could tick it
    // there and bring it back.
    m_hiddenToolbar->toggleViewAction()->setVisible(false);
    m_hiddenToolbar->hide();
}

// Run this after the panes and the diagnostic pane are created: the three pointers start as
// nullptr and are used here without a check.
void MainWindow::nameTextlessControls()
{
    // Buttons, labels and check boxes are named by their captions already
    // (accelerator marks dropped); these controls show no text of their own.
    m_debug->setAccessibleName(QStringLiteral("调试信息"));
    m_sourcePage->setAccessibleName(QStringLiteral("源"));
    m_objectPage->setAccessibleName(QStringLiteral("目标"));
}

} // namespace yq
