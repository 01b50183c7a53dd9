// Building the main window's frame: menus, the source tool bar, the two panes
// (SourcePane, TargetPane), status bar and the floating panels. Behaviour
// lives in MainWindow.cpp and, wired by Composition.cpp, in the features.

#include "app/MainWindow.h"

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

void MainWindow::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    QMenu *file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    m_commands.runPlan = addCommand(file, "actRunPlan", QStringLiteral("执行同步计划(&G)"));
    m_commands.planSettings = addCommand(file, "actPlanSettings", QStringLiteral("设置同步计划(&P)..."));
    m_commands.appKey = addCommand(file, "actAppKey", QStringLiteral("配置淘宝授权证书(&K)..."));
    file->addSeparator();
    connect(addCommand(file, "actExit", QStringLiteral("退出(&X)")), &QAction::triggered, this, &MainWindow::exitCommand);

    QMenu *view = bar->addMenu(QStringLiteral("视图(&V)"));
    view->setObjectName(QStringLiteral("mnuView"));
    m_commands.showSourceList = addCommand(view, "actShowSourceList", QStringLiteral("显示源宝贝表列表(&V)"));

    QMenu *work = bar->addMenu(QStringLiteral("操作(&O)"));
    work->setObjectName(QStringLiteral("mnuOperate"));
    m_commands.accountAdmin = addCommand(work, "actAccountAdmin", QStringLiteral("店铺帐号管理(&A)..."));
    work->addSeparator();
    m_commands.sourceConfig = addCommand(work, "actSourceConfig", QStringLiteral("配置源下载源(对方店铺)..."));
    m_commands.sourceDownload = addCommand(work, "actFromDownload", QStringLiteral("下载源宝贝库存数据"));
    work->addSeparator();
    m_commands.targetConfig = addCommand(work, "actObjectConfig", QStringLiteral("配置目标店铺下载源(我的店铺)..."));
    m_commands.targetDownload = addCommand(work, "actDownloadObject", QStringLiteral("下载目标宝贝库存数据"));
    m_commands.upload = addCommand(work, "actUpload", QStringLiteral("上传库存到目标店铺(&U)"));
    m_commands.upload->setEnabled(false);

    QMenu *tools = bar->addMenu(QStringLiteral("工具(&T)"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    m_commands.checkStats = addCommand(tools, "actCheckStats", QStringLiteral("源与目标宝贝检查统计工具(&C)"));
    m_commands.keyCheck = addCommand(tools, "actKeyCheck", QStringLiteral("关联值自动检查工具(&O)"));
    tools->addSeparator();
    connect(addCommand(tools, "actCalculator", QStringLiteral("计算器(&C)")), &QAction::triggered, this,
            &MainWindow::calculatorCommand);
    tools->addSeparator();
    connect(addCommand(tools, "actOptimizeDb", QStringLiteral("对本机数据库进行优化...")), &QAction::triggered, this,
            &MainWindow::optimizeDatabaseCommand);
    connect(addCommand(tools, "actInstallProvider", QStringLiteral("安装 SQLCE 动态库(dll) ...  ")),
            &QAction::triggered, this, &MainWindow::installProviderCommand);

    QMenu *help = bar->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    connect(addCommand(help, "actHelp", QStringLiteral("联机帮助(&H)")), &QAction::triggered, this, &MainWindow::helpCommand);
    connect(addCommand(help, "actHome", QStringLiteral("官方网站(&K)")), &QAction::triggered, this, &MainWindow::homeCommand);
    connect(addCommand(help, "actFeedback", QStringLiteral("意见反馈(&F)")), &QAction::triggered, this,
            &MainWindow::feedbackCommand);
    help->addSeparator();
    connect(addCommand(help, "actUpdateOnline", QStringLiteral("在线升级(&U)")), &QAction::triggered, this,
            &MainWindow::updateOnlineCommand);
    help->addSeparator();
    connect(addCommand(help, "actAbout", QStringLiteral("关于(&A)...")), &QAction::triggered, this, &MainWindow::aboutCommand);
}

void MainWindow::buildSourceToolbar()
{
    m_sourceToolbar = addToolBar(QStringLiteral("下载宝贝库存"));
    m_sourceToolbar->setObjectName(QStringLiteral("_SourceToolbar"));
    m_sourceToolbar->setMovable(false);
    m_sourceToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_commands.showSourcePage = addToolCommand(m_sourceToolbar, "_ShowSourcePage", QStringLiteral("显示源宝贝列表"), true);
    m_sourceToolbar->addSeparator();
    m_commands.sourceConfigTool = addToolCommand(m_sourceToolbar, "_SourceConfig", QStringLiteral("配置源下载源(对方店铺)"), true);
    m_commands.sourceDownloadTool = addToolCommand(m_sourceToolbar, "_FromDownload", QStringLiteral("下载源宝贝库存数据"), false);
    m_commands.refreshSource = addToolCommand(m_sourceToolbar, "_RefreshData_Source", QStringLiteral("刷新"), false);
    m_sourceToolbar->addSeparator();

    QAction *checkTools = addToolCommand(m_sourceToolbar, "_CheckTools", QStringLiteral("简易排查工具"), true);
    auto *checkMenu = new QMenu(this);
    checkMenu->setObjectName(QStringLiteral("mnuCheckTools"));
    m_commands.checkStatsTool = addCommand(checkMenu, "actCheckStatsTool", QStringLiteral("源与目标宝贝检查统计工具"));
    m_commands.keyCheckTool = addCommand(checkMenu, "actKeyCheckTool", QStringLiteral("关联值自动检查工具"));
    checkTools->setMenu(checkMenu);
    if (auto *button = qobject_cast<QToolButton *>(m_sourceToolbar->widgetForAction(checkTools)))
        button->setPopupMode(QToolButton::InstantPopup);

    m_sourceToolbar->addSeparator();
    connect(addToolCommand(m_sourceToolbar, "_UpdateOnline", QStringLiteral("在线升级"), true), &QAction::triggered,
            this, &MainWindow::updateOnlineCommand);

    // The matching options sit on the upper bar, which has the room; the
    // target bar is full with its commands at common screen widths.
    m_sourceToolbar->addSeparator();
    m_sourceToolbar->addWidget(namedLabel("lblUniqid", QStringLiteral("关联值:"), m_sourceToolbar));
    m_uniqid = namedCombo("_Uniqid",
                          {QStringLiteral("主商家编码+颜色+SKU(尺码)"), QStringLiteral("SKU商家编码"),
                           QStringLiteral("主商家编码+颜色+SKU(尺码)+SKU商家编码"), QStringLiteral("主商家编码+SKU商家编码"),
                           QStringLiteral("主商家编码+颜色+SKU商家编码"), QStringLiteral("主商家编码+SKU(尺码)"),
                           QStringLiteral("货号+颜色+SKU(尺码)"), QStringLiteral("货号+颜色"),
                           QStringLiteral("货号+SKU(尺码)"), QStringLiteral("主商家编码")},
                          QStringLiteral("关联值"), m_sourceToolbar);
    m_uniqid->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_uniqid->setToolTip(QStringLiteral("唯一值是作为同步的唯一识别标志,如源与目标不一致,将不能同步到数据."));
    m_sourceToolbar->addWidget(m_uniqid);

    m_sourceToolbar->addWidget(namedLabel("lblUpgradeStock", QStringLiteral("库存更新:"), m_sourceToolbar));
    m_upgradeStock = namedCombo("_UpgradeStock", {QStringLiteral("1.全量"), QStringLiteral("2.增量")},
                                QStringLiteral("库存更新"), m_sourceToolbar);
    m_upgradeStock->setToolTip(QStringLiteral("全量:是指源库存数量直接覆盖更新目标库存数量\n"
                                              "增量:是指源库存数量累加到目标库存数量并更新(如果减少库存,源库存数据填负数即可)"));
    m_sourceToolbar->addWidget(m_upgradeStock);
    m_matchedControls.keyModeBox = m_uniqid;
    m_matchedControls.stockModeBox = m_upgradeStock;

    m_ignoreError = namedCheck("_IgnoreError", QStringLiteral("执行失败时,跳过错误"), m_sourceToolbar);
    m_sourceToolbar->addWidget(m_ignoreError);
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    m_versionStatus = namedLabel("_VersionStatus", QString(), bar);
    m_versionStatus->setMinimumWidth(110);
    bar->addWidget(m_versionStatus);

    m_news = new MarqueeLabel(bar);
    m_news->setObjectName(QStringLiteral("_Status_YQTips"));
    m_news->setAccessibleName(QStringLiteral("消息"));
    m_news->setScrollDelay(20);
    bar->addWidget(m_news, 1);

    m_newsDetail = new QToolButton(bar);
    m_newsDetail->setObjectName(QStringLiteral("_Status_YQTips_Detail"));
    m_newsDetail->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    m_newsDetail->setAutoRaise(true);
    m_newsDetail->setToolTip(QStringLiteral("点击显示更新日记详情"));
    m_newsDetail->setAccessibleName(QStringLiteral("点击显示更新日记详情"));
    connect(m_newsDetail, &QToolButton::clicked, this, &MainWindow::newsDetailCommand);
    bar->addPermanentWidget(m_newsDetail);
}

void MainWindow::buildFloatingPanels()
{
    m_panel1 = new ProgressPanel(1, this);
    m_panel2 = new ProgressPanel(2, this);

    m_browser1 = new FloatingFrame(QStringLiteral("_PanelWebBrowser1"), this);
    m_browser1->resize(640, 313);
    auto *browserLayout = new QVBoxLayout(m_browser1);
    browserLayout->setContentsMargins(2, 2, 2, 2);
    browserLayout->setSpacing(0);
    auto *head = new QHBoxLayout;
    auto *rego = new QPushButton(QStringLiteral("强制获得淘宝授权"), m_browser1);
    m_forceAuth = rego;
    rego->setObjectName(QStringLiteral("_rego"));
    rego->hide();
    head->addWidget(rego);
    head->addStretch(1);
    QLabel *close = namedLabel("_lblCloseBrowser", QStringLiteral("关闭"), m_browser1);
    m_closeBrowser = close;
    close->setCursor(Qt::PointingHandCursor);
    head->addWidget(close);
    browserLayout->addLayout(head);
    m_browserHost1 = new QWidget(m_browser1);
    m_browserHost1->setObjectName(QStringLiteral("_WebBrowserHost"));
    new QVBoxLayout(m_browserHost1);
    m_browserHost1->layout()->setContentsMargins(0, 0, 0, 0);
    browserLayout->addWidget(m_browserHost1, 1);
    m_browser1->hide();

    m_browser2 = new QFrame(this);
    m_browser2->setObjectName(QStringLiteral("_PanelWebBrowser2"));
    m_browser2->resize(200, 120);
    new QVBoxLayout(m_browser2);
    m_browser2->hide();
}

void MainWindow::buildHiddenToolbar()
{
    // Carried the built-in key pair once; the keys are settings now, so the
    // edits stay empty and hidden.
    m_hiddenToolbar = addToolBar(QStringLiteral("AppKey"));
    m_hiddenToolbar->setObjectName(QStringLiteral("_HiddenToolbar"));
    m_appKey = new QLineEdit(m_hiddenToolbar);
    m_appKey->setObjectName(QStringLiteral("_AppKey"));
    m_appKey->setAccessibleName(QStringLiteral("AppKey"));
    m_appSecret = new QLineEdit(m_hiddenToolbar);
    m_appSecret->setObjectName(QStringLiteral("_AppSecret"));
    m_appSecret->setAccessibleName(QStringLiteral("AppSecret"));
    m_appSecret->setEchoMode(QLineEdit::Password);
    m_hiddenToolbar->addWidget(m_appKey)->setVisible(false);
    m_hiddenToolbar->addWidget(m_appSecret)->setVisible(false);
    m_hiddenToolbar->toggleViewAction()->setVisible(false);
    m_hiddenToolbar->hide();
}

void MainWindow::nameTextlessControls()
{
    // Buttons, labels and check boxes are named by their captions already
    // (accelerator marks dropped); these controls show no text of their own.
    m_debug->setAccessibleName(QStringLiteral("调试信息"));
    m_sourcePage->setAccessibleName(QStringLiteral("源"));
    m_objectPage->setAccessibleName(QStringLiteral("目标"));
}

} // namespace yq
