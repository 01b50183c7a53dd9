// Building the main window's frame: menus, tool bars, panes, status bar and
// the floating panels. Behaviour lives in MainWindow.cpp and in the features.

#include "updates/SyncOptionsBox.h"
#include "app/MainWindow.h"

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

namespace {

// Keeps a widget's enabled state that of another (the "+" between a
// formula's two boxes follows the label before them).
class EnabledFollower : public QObject {
public:
    EnabledFollower(QWidget *leader, QWidget *follower) : QObject(follower), m_follower(follower)
    {
        leader->installEventFilter(this);
        follower->setEnabled(leader->isEnabled());
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange)
            m_follower->setEnabled(static_cast<QWidget *>(watched)->isEnabled());
        return false;
    }

private:
    QWidget *m_follower;
};

QLabel *namedLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QCheckBox *namedCheck(const char *name, const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QRadioButton *namedRadio(const char *name, const QString &text, QWidget *parent)
{
    auto *radio = new QRadioButton(text, parent);
    radio->setObjectName(QString::fromLatin1(name));
    return radio;
}

QComboBox *namedCombo(const char *name, const QStringList &items, const QString &accessibleName, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setAccessibleName(accessibleName);
    return box;
}

// A list view over a plain model with the given column captions; the
// features replace the model with their own when they fill the list.
QTableView *listView(const char *name, const QStringList &columns, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    auto *model = new QStandardItemModel(0, int(columns.size()), view);
    model->setHorizontalHeaderLabels(columns);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setDefaultSectionSize(18);
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}

// A bottom strip whose own text is the total line, with labels on the right.
QLabel *totalStrip(const char *name, const QString &text, QWidget *parent)
{
    auto *strip = namedLabel(name, text, parent);
    strip->setFrameShape(QFrame::StyledPanel);
    strip->setMinimumHeight(22);
    strip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 0, 6, 0);
    row->addStretch(1);
    return strip;
}

} // namespace

QAction *MainWindow::addCommand(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QAction *MainWindow::addToolCommand(QToolBar *bar, const char *name, const QString &caption, bool enabled)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(enabled);
    bar->addAction(action);
    return action;
}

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

void MainWindow::buildSourcePane(QWidget *parent)
{
    m_panelSource = new QFrame(parent);
    m_panelSource->setObjectName(QStringLiteral("_PanelSource"));
    auto *paneLayout = new QVBoxLayout(m_panelSource);
    paneLayout->setContentsMargins(0, 0, 0, 0);

    m_sourcePage = new QTabWidget(m_panelSource);
    m_sourcePage->setObjectName(QStringLiteral("_SourcePage"));
    m_sourcePage->setDocumentMode(true);
    paneLayout->addWidget(m_sourcePage);

    // First page: filter bar, the list, the total line.
    auto *listPage = new QWidget;
    listPage->setObjectName(QStringLiteral("tabSourceList"));
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);

    m_sourceTop = new QWidget(listPage);
    m_sourceTop->setObjectName(QStringLiteral("_SourcePanelTop"));
    m_matchedControls.sourceFilterBar = m_sourceTop;
    auto *top = new QHBoxLayout(m_sourceTop);
    top->setContentsMargins(4, 2, 4, 2);
    auto *outerFilter = new QButtonGroup(m_sourceTop);
    outerFilter->setObjectName(QStringLiteral("grpSourceOuterId"));
    const struct {
        const char *name;
        const char *caption;
    } radios[] = {{"_chkouterid1", "显示所有"},
                  {"_chkouterid2", "仅显有商家编码"},
                  {"_chkouterid3", "仅显无商家编码"},
                  {"_chkouterid4", "仅显目标店铺没有"}};
    for (const auto &r : radios) {
        QRadioButton *radio = namedRadio(r.name, QString::fromUtf8(r.caption), m_sourceTop);
        outerFilter->addButton(radio);
        top->addWidget(radio);
        // "仅显有商家编码" is the filter a start shows.
        if (&r == &radios[1])
            radio->setChecked(true);
    }
    top->addSpacing(12);
    top->addWidget(namedLabel("lblSourceKeyword", QStringLiteral("关键字:"), m_sourceTop));
    auto *keyword = new QLineEdit(m_sourceTop);
    keyword->setObjectName(QStringLiteral("_SourceKeyword"));
    keyword->setAccessibleName(QStringLiteral("关键字"));
    keyword->setMaximumWidth(160);
    top->addWidget(keyword);
    auto *search = new QPushButton(QStringLiteral("搜索"), m_sourceTop);
    search->setObjectName(QStringLiteral("_SourceSearch"));
    top->addWidget(search);
    top->addWidget(namedCheck("chkSearch", QStringLiteral("仅搜索"), m_sourceTop));
    const QStringList fields{QStringLiteral("宝贝名称"), QStringLiteral("主商家编码"), QStringLiteral("颜色"),
                             QStringLiteral("SKU(尺码)"), QStringLiteral("SKU商家编码"), QStringLiteral("商品数字ID"),
                             QStringLiteral("货号")};
    QComboBox *fieldBox = namedCombo("_fields", fields, QStringLiteral("搜索字段"), m_sourceTop);
    fieldBox->setCurrentIndex(int(fields.size()) - 1);
    fieldBox->setEnabled(false);
    top->addWidget(fieldBox);
    top->addStretch(1);
    listLayout->addWidget(m_sourceTop);

    m_sourceList = listView("_RzListView",
                            {QStringLiteral("宝贝名称"), QStringLiteral("主商家编码"), QStringLiteral("颜色"),
                             QStringLiteral("SKU(尺码)"), QStringLiteral("数量"), QStringLiteral("价格"),
                             QStringLiteral("SKU商家编码"), QStringLiteral("商品数字ID"), QStringLiteral("SKUID"),
                             QStringLiteral("状态"), QStringLiteral("卖家昵称"), QStringLiteral("SKU属性值"),
                             QStringLiteral("货号"), QString()},
                            listPage);
    m_sourceList->setAccessibleName(QStringLiteral("源:宝贝列表"));
    m_sourceList->setColumnHidden(11, true);
    m_sourceList->setColumnHidden(13, true);
    listLayout->addWidget(m_sourceList, 1);

    m_sourceTotal = totalStrip("_PanelSource_Total", QStringLiteral("  共 0 项"), listPage);
    m_sourceUpdate = namedLabel("_lblSourceUpdate", QString(), m_sourceTotal);
    m_sourceTotal->layout()->addWidget(m_sourceUpdate);
    listLayout->addWidget(m_sourceTotal);
    m_sourcePage->addTab(listPage, QStringLiteral(" 源:宝贝列表(对方的店铺)"));

    // The imported lists; their pages are filled by the import feature.
    auto *pricePage = new QWidget;
    pricePage->setObjectName(QStringLiteral("tabSourcePrice"));
    new QVBoxLayout(pricePage);
    m_sourcePage->addTab(pricePage, QStringLiteral("自宝义商品价格列表"));
    auto *stockPage = new QWidget;
    stockPage->setObjectName(QStringLiteral("tabSourceStock"));
    new QVBoxLayout(stockPage);
    m_sourcePage->addTab(stockPage, QStringLiteral("自宝义商品库存列表"));
}

void MainWindow::buildObjectToolbar()
{
    m_objectToolbar = new QToolBar(QStringLiteral("目标店铺"), m_panelObject);
    m_objectToolbar->setObjectName(QStringLiteral("_ObjectToolbar"));
    m_objectToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_commands.accountAdminTool = addToolCommand(m_objectToolbar, "_AccountAdmin", QStringLiteral("帐号管理"), true);
    m_objectToolbar->addWidget(namedLabel("lblUsers", QStringLiteral(" 帐号:"), m_objectToolbar));
    m_users = namedCombo("_users", {}, QStringLiteral("帐号"), m_objectToolbar);
    m_users->setMinimumWidth(120);
    m_objectToolbar->addWidget(m_users);
    m_commands.login = addToolCommand(m_objectToolbar, "_Login", QStringLiteral("登录"), true);
    m_objectToolbar->addSeparator();
    m_commands.targetConfigTool = addToolCommand(m_objectToolbar, "_ObjectConfig", QStringLiteral("配置目标下载源(我的店铺)"), true);
    m_commands.targetDownloadTool = addToolCommand(m_objectToolbar, "_DownloadGroup", QStringLiteral("下载目标店铺宝贝数据"), false);
    m_commands.uploadTool = addToolCommand(m_objectToolbar, "_Upload", QStringLiteral("上传库存到目标店铺"), false);
    m_commands.refreshTarget = addToolCommand(m_objectToolbar, "_RefeshObject", QStringLiteral("刷新"), true);
    m_objectToolbar->addSeparator();
    m_commands.listing = addToolCommand(m_objectToolbar, "_listing", QStringLiteral("执行商品上架"), false);
    m_commands.delisting = addToolCommand(m_objectToolbar, "_delisting", QStringLiteral("执行商品下架"), false);

    QAction *other = addToolCommand(m_objectToolbar, "_OtherFunction", QStringLiteral("价格处理功能"), false);
    m_commands.otherFunction = other;
    m_matchedControls.otherFunction = other;
    m_matchedControls.refresh = m_commands.refreshTarget;
    auto *otherMenu = new QMenu(this);
    otherMenu->setObjectName(QStringLiteral("mnuOtherFunction"));
    m_commands.shortAuth = addCommand(otherMenu, "actShortAuth", QStringLiteral("获取短授权(更新价格需先获取短授权)"));
    m_commands.uploadPrice = addCommand(otherMenu, "actUploadPrice", QStringLiteral("上传更新商品价格"));
    other->setMenu(otherMenu);
    if (auto *button = qobject_cast<QToolButton *>(m_objectToolbar->widgetForAction(other)))
        button->setPopupMode(QToolButton::InstantPopup);

}

QWidget *MainWindow::buildTargetListPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabObjectList"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Option bar: the display filter, its two sub-filters and the options.
    auto *options = new QWidget(page);
    options->setObjectName(QStringLiteral("_PanelObjectTop"));
    auto *grid = new QGridLayout(options);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    MatchedViewControls &c = m_matchedControls;
    c.filterBar = options;
    auto *filter = new QButtonGroup(options);
    filter->setObjectName(QStringLiteral("grpObjectFilter"));
    c.filterGroup = filter;
    const struct {
        const char *name;
        const char *caption;
        DisplayFilter shows;
    } radios[] = {{"_chkstock1", "显示所有", DisplayFilter::All},
                  {"_chkstock2", "仅显示有库存差异的宝贝", DisplayFilter::StockDiffers},
                  {"_chkstock3", "仅显示无库存差异宝贝", DisplayFilter::StockEqual},
                  {"_chkbig", "仅显示源价大于目标价", DisplayFilter::SourcePriceAbove},
                  {"_chksmall", "仅显示源价小于目标价", DisplayFilter::SourcePriceBelow},
                  {"_chkUsePrice", "使用自定义商品价格列表", DisplayFilter::PriceList},
                  {"_chkUseStock", "使用自定义商品库存列表", DisplayFilter::StockList},
                  {"_chkUnStockShow", "仅显不在商品库存列表宝贝", DisplayFilter::NotInStockList}};
    int column = 0;
    for (const auto &r : radios) {
        QRadioButton *radio = namedRadio(r.name, QString::fromUtf8(r.caption), options);
        filter->addButton(radio);
        grid->addWidget(radio, column < 5 ? 0 : 1, column < 5 ? column : column - 5);
        c.filters[size_t(r.shows)] = radio;
        ++column;
    }
    c.filters[size_t(DisplayFilter::All)]->setChecked(true);

    const QStringList priceItems{QStringLiteral("显示所有"), QStringLiteral("仅显示有价格差异"), QStringLiteral("仅显示无价格差异")};
    const QStringList digitItems{QStringLiteral("显示所有"), QStringLiteral("仅显示有库存差异"), QStringLiteral("仅显示无库存差异")};
    m_showPrice = namedCombo("cmbShowPrice", priceItems, QStringLiteral("价格差异"), options);
    m_showPrice->setEnabled(false);
    m_showDigit = namedCombo("cmbShowDigit", digitItems, QStringLiteral("库存差异"), options);
    m_showDigit->setEnabled(false);
    grid->addWidget(m_showPrice, 1, 3);
    grid->addWidget(m_showDigit, 1, 4);

    m_noShowOnly = namedCheck("_NoShowOnly", QStringLiteral("不显示不是唯一关联值的宝贝"), options);
    m_chkEasy = namedCheck("_chkEasy", QStringLiteral("下载时不使用别名属性"), options);
    auto *viewData = new QPushButton(QStringLiteral("查看已下载目标数据"), options);
    viewData->setObjectName(QStringLiteral("_ShowObjectData"));
    m_targetDataButton = viewData;
    c.showPrice = m_showPrice;
    c.showDigit = m_showDigit;
    c.noShowOnly = m_noShowOnly;
    grid->addWidget(m_noShowOnly, 0, 5);
    grid->addWidget(m_chkEasy, 1, 5);
    grid->addWidget(viewData, 0, 6);
    grid->setColumnStretch(8, 1);
    layout->addWidget(options);

    // Search row.
    auto *searchBar = new QWidget(page);
    searchBar->setObjectName(QStringLiteral("_PanelObjectSearch"));
    auto *search = new QHBoxLayout(searchBar);
    search->setContentsMargins(4, 2, 4, 2);
    search->addWidget(namedLabel("lblObjectKeyword", QStringLiteral("关键字:"), searchBar));
    auto *keyword = new QLineEdit(searchBar);
    keyword->setObjectName(QStringLiteral("_ObjectKeyword"));
    c.keyword = keyword;
    keyword->setAccessibleName(QStringLiteral("关键字"));
    keyword->setMaximumWidth(160);
    search->addWidget(keyword);
    auto *searchButton = new QPushButton(QStringLiteral("搜索"), searchBar);
    searchButton->setObjectName(QStringLiteral("_ObjectSearch"));
    search->addWidget(searchButton);
    c.search = searchButton;
    c.searchOnly = namedCheck("chksearch1", QStringLiteral("仅搜索"), searchBar);
    search->addWidget(c.searchOnly);
    const QStringList fields{QStringLiteral("宝贝名称"), QStringLiteral("主商家编码"), QStringLiteral("颜色"),
                             QStringLiteral("SKU(尺码)"), QStringLiteral("SKU商家编码"), QStringLiteral("商品数字ID"),
                             QStringLiteral("货号")};
    QComboBox *fieldBox = namedCombo("_fields1", fields, QStringLiteral("搜索字段"), searchBar);
    c.fields = fieldBox;
    fieldBox->setCurrentIndex(int(fields.size()) - 1);
    fieldBox->setEnabled(false);
    search->addWidget(fieldBox);
    search->addStretch(1);
    layout->addWidget(searchBar);

    m_targetList = listView("_RzListViewTo",
                            {QStringLiteral("淘宝会员号"), QStringLiteral("宝贝名称"), QStringLiteral("主商家编码"),
                             QStringLiteral("颜色"), QStringLiteral("SKU(尺码)"), QStringLiteral("数量"),
                             QStringLiteral("源数量"), QStringLiteral("价格"), QStringLiteral("源价格"),
                             QStringLiteral("SKU商家编码"), QStringLiteral("商品数字ID"), QStringLiteral("SKUID"),
                             QStringLiteral("状态"), QStringLiteral("SKU属性值"), QStringLiteral("货号"), QString(),
                             QStringLiteral("源状态")},
                            page);
    m_targetList->setAccessibleName(QStringLiteral("目标:店铺宝贝"));
    // Item number and SKU id are nearly hidden; properties and the unnamed column hidden.
    m_targetList->setColumnWidth(10, 4);
    m_targetList->setColumnWidth(11, 4);
    m_targetList->setColumnHidden(13, true);
    m_targetList->setColumnHidden(15, true);
    layout->addWidget(m_targetList, 1);

    m_objectTotal = totalStrip("_PanelObject_Total", QStringLiteral("  共 0 项"), page);
    m_objectUpdate = namedLabel("_lblObjectUpdate", QString(), m_objectTotal);
    m_flow = namedLabel("_PanelFlow", QStringLiteral("Loading..."), m_objectTotal);
    m_flow->setCursor(Qt::PointingHandCursor);
    m_flow->setFrameShape(QFrame::StyledPanel);
    m_flow->hide();
    m_objectTotal->layout()->addWidget(m_objectUpdate);
    m_objectTotal->layout()->addWidget(m_flow);
    layout->addWidget(m_objectTotal);
    c.list = m_targetList;
    c.totals = m_objectTotal;
    c.updateLabel = m_objectUpdate;
    return page;
}

QWidget *MainWindow::buildFormulaPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabFormula"));
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(12);

    auto multiplier = [](const char *name, QWidget *parent) {
        auto *edit = new QDoubleSpinBox(parent);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDecimals(2);
        edit->setRange(-999999.99, 999999.99);
        edit->setValue(1);
        return edit;
    };

    // Each line reads as its equation, the boxes where the numbers stand:
    // [x] 源数量 = 源数量 × [M] + [S], then the rounding.
    const auto plusSign = [page](const char *name, QWidget *leader) {
        QLabel *plus = namedLabel(name, QStringLiteral("+"), page);
        new EnabledFollower(leader, plus);
        return plus;
    };
    FormulaControls &f = m_matchedControls.formula;
    f.quantityOn = namedCheck("chkDigit", QStringLiteral("源数量  ="), page);
    grid->addWidget(f.quantityOn, 0, 0);
    QLabel *digitLabel = namedLabel("lblDigit", QStringLiteral("源数量 ×"), page);
    grid->addWidget(digitLabel, 0, 1);
    QDoubleSpinBox *digitM = multiplier("_Digit_MValue", page);
    digitM->setAccessibleName(QStringLiteral("源数量乘数"));
    grid->addWidget(digitM, 0, 2);
    grid->addWidget(plusSign("lblDigitPlus", digitLabel), 0, 3);
    auto *digitS = new QSpinBox(page);
    digitS->setObjectName(QStringLiteral("_Digit_SValue"));
    digitS->setAccessibleName(QStringLiteral("源数量加数"));
    digitS->setRange(-999999, 999999);
    grid->addWidget(digitS, 0, 4);
    auto *digitRound = new QButtonGroup(page);
    digitRound->setObjectName(QStringLiteral("grpDigitRound"));
    QRadioButton *digit01 = namedRadio("chkDigit01", QStringLiteral("取整(四舍五入)"), page);
    QRadioButton *digit02 = namedRadio("chkdigit02", QStringLiteral("抹零"), page);
    digitRound->addButton(digit01);
    digitRound->addButton(digit02);
    digit01->setChecked(true);
    grid->addWidget(digit01, 0, 5);
    grid->addWidget(digit02, 0, 6);

    // Price: [x] 源价格 = 源价格 × M + S, rounding.
    f.priceOn = namedCheck("chkPrice", QStringLiteral("源价格  ="), page);
    grid->addWidget(f.priceOn, 1, 0);
    QLabel *priceLabel = namedLabel("lblPrice", QStringLiteral("源价格 ×"), page);
    grid->addWidget(priceLabel, 1, 1);
    QDoubleSpinBox *priceM = multiplier("_Price_MValue", page);
    priceM->setAccessibleName(QStringLiteral("源价格乘数"));
    grid->addWidget(priceM, 1, 2);
    grid->addWidget(plusSign("lblPricePlus", priceLabel), 1, 3);
    QDoubleSpinBox *priceS = multiplier("_Price_SValue", page);
    priceS->setAccessibleName(QStringLiteral("源价格加数"));
    priceS->setValue(0);
    grid->addWidget(priceS, 1, 4);
    auto *priceRound = new QButtonGroup(page);
    priceRound->setObjectName(QStringLiteral("grpPriceRound"));
    QRadioButton *price01 = namedRadio("chkPrice01", QStringLiteral("无"), page);
    QRadioButton *price02 = namedRadio("chkPrice02", QStringLiteral("取整(四舍五入)"), page);
    QRadioButton *price03 = namedRadio("chkPrice03", QStringLiteral("抹零"), page);
    for (QRadioButton *radio : {price01, price02, price03})
        priceRound->addButton(radio);
    price01->setChecked(true);
    grid->addWidget(price01, 1, 5);
    grid->addWidget(price02, 1, 6);
    grid->addWidget(price03, 1, 7);

    // Both formulas start off: their lines stay disabled until switched on.
    for (QWidget *w : std::initializer_list<QWidget *>{digitLabel, digitM, digitS, digit01, digit02, priceLabel, priceM,
                                                        priceS, price01, price02, price03})
        w->setEnabled(false);

    auto *save = new QPushButton(QStringLiteral("保存设置"), page);
    save->setObjectName(QStringLiteral("_SaveFormula"));
    f.quantityLabel = digitLabel;
    f.quantityMultiplier = digitM;
    f.quantityAddend = digitS;
    f.quantityRound = digit01;
    f.quantityTruncate = digit02;
    f.priceLabel = priceLabel;
    f.priceMultiplier = priceM;
    f.priceAddend = priceS;
    f.priceCents = price01;
    f.priceInteger = price02;
    f.priceTruncate = price03;
    f.save = save;
    grid->addWidget(save, 2, 0, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(8, 1);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget *MainWindow::buildAdvancedPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabAdvanced"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    m_noOuterId = namedCheck("_chkNoOuter_id", QStringLiteral("下载目标宝贝时，不下载主商家编码"), page);
    m_matchedControls.noOuterId = m_noOuterId;
    m_matchedControls.ignoreKeyCheck = namedCheck("_chkIgore", QStringLiteral("忽略关联值检查"), page);
    m_loginPermission = namedCheck("chkLogin", QStringLiteral("登录时检查 淘宝证书 Appkey  权限"), page);
    layout->addWidget(m_noOuterId);
    layout->addWidget(m_matchedControls.ignoreKeyCheck);
    layout->addWidget(m_loginPermission);
    layout->addWidget(BuildSyncOptionsBox(m_db, m_prompter, page));
    layout->addStretch(1);
    return page;
}

void MainWindow::buildTargetPane(QWidget *parent)
{
    m_panelObject = new QFrame(parent);
    m_panelObject->setObjectName(QStringLiteral("_PanelObject"));
    auto *layout = new QVBoxLayout(m_panelObject);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    buildObjectToolbar();
    layout->addWidget(m_objectToolbar);

    m_objectPage = new QTabWidget(m_panelObject);
    m_objectPage->setObjectName(QStringLiteral("_ObjectPage"));
    m_objectPage->setDocumentMode(true);
    m_objectPage->addTab(buildTargetListPage(), QStringLiteral(" 目标:店铺宝贝(我的店铺)"));
    auto *skuPage = new QWidget;
    skuPage->setObjectName(QStringLiteral("tabSkuSync"));
    m_objectPage->addTab(skuPage, QStringLiteral("目标店铺SKU同步管理"));
    m_matchedControls.pages = m_objectPage;
    m_matchedControls.formulaPage = buildFormulaPage();
    m_objectPage->addTab(m_matchedControls.formulaPage, QStringLiteral("自定义公式(未启用)"));
    auto *listingPage = new QWidget;
    listingPage->setObjectName(QStringLiteral("tabListing"));
    m_objectPage->addTab(listingPage, QStringLiteral("目标:店铺宝贝上下架"));
    m_objectPage->addTab(buildAdvancedPage(), QStringLiteral("高级选项"));
    // Two pages the program no longer uses.
    m_objectPage->setTabVisible(1, false);
    m_objectPage->setTabVisible(3, false);
    layout->addWidget(m_objectPage, 1);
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
