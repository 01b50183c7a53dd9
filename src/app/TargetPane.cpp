/*
 * Builds the target side of the main window in one constructor run: a toolbar with five tab pages
 * beneath it. The build methods create the widgets and record those that other code needs in two
 * structures, m_commands for the actions and m_matchedControls for the controls of the list,
 * formula and advanced pages. Both are initialised from the constructor's arguments before a build
 * method writes to them. The code connects no signals itself, so it settles names, layout and
 * start states, while behaviour is attached through the recorded pointers. EnabledFollower is the
 * exception, as it reacts to events on its own.
 */
#include "app/TargetPane.h"
#include "store/ObjectNames.h"

#include "app/FrameParts.h"
#include "app/MainCommands.h"
#include "matching/MatchedViewController.h"
#include "updates/SyncOptionsBox.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace yq {

using namespace frame;

namespace {

// Keeps a widget's enabled state that of another (the "+" between a
// formula's two boxes follows the label before them).
class EnabledFollower : public QObject
{
public:
    // The follower widget is the parent of this object, so the filter lives exactly as long as the
    // widget it changes, and Qt drops the event filter from the leader when it goes. The state is
    // copied once here because the filter sees only later changes.
    EnabledFollower(QWidget *leader, QWidget *follower)
        : QObject(follower)
        , m_follower(follower)
    {
        leader->installEventFilter(this);
        follower->setEnabled(leader->isEnabled());
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends EnabledChange after the state has changed, so isEnabled() already returns the
        // new value. The event also arrives when the leader is disabled through its parent.
        if (event->type() == QEvent::EnabledChange)
            m_follower->setEnabled(static_cast<QWidget *>(watched)->isEnabled());
        // Returning false lets the leader handle the event as usual; this object only listens.
        return false;
    }

private:
    QWidget *m_follower;
};

} // namespace

// Must run before the constructor adds m_toolbar to the layout, since the toolbar is created here.
void TargetPane::buildToolbar()
{
    m_toolbar = new QToolBar(QStringLiteral("目标店铺"), this);
    m_toolbar->setObjectName(names::targetPane::ObjectToolbar);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_commands.accountAdminTool =
        addToolCommand(m_toolbar, names::targetPane::AccountAdmin, QStringLiteral("帐号管理"), true);
    m_toolbar->addWidget(namedLabel(names::targetPane::lblUsers, QStringLiteral(" 帐号:"), m_toolbar));
    // The account box is given no entries here; the minimum width keeps it readable while it is
    // empty.
    m_accountBox = namedCombo(names::targetPane::users, {}, QStringLiteral("帐号"), m_toolbar);
    m_accountBox->setMinimumWidth(120);
    m_toolbar->addWidget(m_accountBox);
    m_commands.login = addToolCommand(m_toolbar, names::targetPane::Login, QStringLiteral("登录"), true);
    m_toolbar->addSeparator();
    m_commands.targetConfigTool =
        addToolCommand(m_toolbar, names::targetPane::ObjectConfig, QStringLiteral("配置目标下载源(我的店铺)"), true);
    m_commands.targetDownloadTool =
        addToolCommand(m_toolbar, names::targetPane::DownloadGroup, QStringLiteral("下载目标店铺宝贝数据"), false);
    m_commands.uploadTool =
        addToolCommand(m_toolbar, names::targetPane::Upload, QStringLiteral("上传库存到目标店铺"), false);
    m_commands.refreshTarget = addToolCommand(m_toolbar, names::targetPane::RefeshObject, QStringLiteral("刷新"), true);
    m_toolbar->addSeparator();
    m_commands.listing = addToolCommand(m_toolbar, names::targetPane::listing, QStringLiteral("执行商品上架"), false);
    m_commands.delisting =
        addToolCommand(m_toolbar, names::targetPane::delisting, QStringLiteral("执行商品下架"), false);

    QAction *other = addToolCommand(m_toolbar, names::targetPane::OtherFunction, QStringLiteral("价格处理功能"), false);
    m_commands.otherFunction = other;
    // The same action goes into both structures, as does the refresh action below, so enabling or
    // disabling it through one is seen through the other.
    m_matchedControls.otherFunction = other;
    m_matchedControls.refresh = m_commands.refreshTarget;
    auto *otherMenu = new QMenu(this);
    otherMenu->setObjectName(names::targetPane::mnuOtherFunction);
    m_commands.shortAuth =
        addCommand(otherMenu, names::targetPane::actShortAuth, QStringLiteral("获取短授权(更新价格需先获取短授权)"));
    m_commands.uploadPrice =
        addCommand(otherMenu, names::targetPane::actUploadPrice, QStringLiteral("上传更新商品价格"));
    other->setMenu(otherMenu);
    // InstantPopup makes a click open the menu at once instead of triggering the action. The
    // button exists only after the action was added to the toolbar, and the cast skips this step
    // if the toolbar shows the action with another kind of widget.
    if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(other)))
        button->setPopupMode(QToolButton::InstantPopup);
}

// The page is created without a parent and returned; addTab() in the constructor hands it to the
// tab widget, which then owns it. The other page builders work the same way.
QWidget *TargetPane::buildListPage()
{
    auto *page = new QWidget;
    page->setObjectName(names::targetPane::tabObjectList);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Option bar: the display filter, its two sub-filters and the options.
    auto *options = new QWidget(page);
    options->setObjectName(names::targetPane::PanelObjectTop);
    auto *grid = new QGridLayout(options);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    MatchedViewControls &c = m_matchedControls;
    c.filterBar = options;
    auto *filter = new QButtonGroup(options);
    filter->setObjectName(names::targetPane::grpObjectFilter);
    c.filterGroup = filter;
    // Each row ties a radio to the filter it stands for. The order of the rows decides only the
    // place on the grid, because the slot in c.filters comes from the enum value.
    const struct {
        QLatin1StringView name;
        const char *caption;
        DisplayFilter shows;
    } radios[] = {{names::targetPane::chkstock1, "显示所有", DisplayFilter::All},
                  {names::targetPane::chkstock2, "仅显示有库存差异的宝贝", DisplayFilter::StockDiffers},
                  {names::targetPane::chkstock3, "仅显示无库存差异宝贝", DisplayFilter::StockEqual},
                  {names::targetPane::chkbig, "仅显示源价大于目标价", DisplayFilter::SourcePriceAbove},
                  {names::targetPane::chksmall, "仅显示源价小于目标价", DisplayFilter::SourcePriceBelow},
                  {names::targetPane::chkUsePrice, "使用自定义商品价格列表", DisplayFilter::PriceList},
                  {names::targetPane::chkUseStock, "使用自定义商品库存列表", DisplayFilter::StockList},
                  {names::targetPane::chkUnStockShow, "仅显不在商品库存列表宝贝", DisplayFilter::NotInStockList}};
    int column = 0;
    for (const auto &r : radios) {
        QRadioButton *radio = namedRadio(r.name, QString::fromUtf8(r.caption), options);
        filter->addButton(radio);
        // The first five radios fill row 0, columns 0 to 4. The sixth arrives with column 5 and
        // goes to row 1, column 0, and the eighth to row 1, column 2, which leaves columns 3 and 4
        // of that row for the two combo boxes below. A ninth radio would land on the price box.
        grid->addWidget(radio, column < 5 ? 0 : 1, column < 5 ? column : column - 5);
        c.filters[size_t(r.shows)] = radio;
        ++column;
    }
    // Done after the loop, when the slot for All is filled; the group is exclusive, so checking
    // another radio clears this one.
    c.filters[size_t(DisplayFilter::All)]->setChecked(true);

    const QStringList priceItems{QStringLiteral("显示所有"), QStringLiteral("仅显示有价格差异"),
                                 QStringLiteral("仅显示无价格差异")};
    const QStringList digitItems{QStringLiteral("显示所有"), QStringLiteral("仅显示有库存差异"),
                                 QStringLiteral("仅显示无库存差异")};
    m_showPrice = namedCombo(names::targetPane::cmbShowPrice, priceItems, QStringLiteral("价格差异"), options);
    // Both sub-filters start greyed out on their first entry, which shows everything. Their
    // entries share one order: all, with a difference, without a difference.
    m_showPrice->setEnabled(false);
    m_showDigit = namedCombo(names::targetPane::cmbShowDigit, digitItems, QStringLiteral("库存差异"), options);
    m_showDigit->setEnabled(false);
    grid->addWidget(m_showPrice, 1, 3);
    grid->addWidget(m_showDigit, 1, 4);

    m_noShowOnly = namedCheck(names::targetPane::NoShowOnly, QStringLiteral("不显示不是唯一关联值的宝贝"), options);
    m_simpleSku = namedCheck(names::targetPane::chkEasy, QStringLiteral("下载时不使用别名属性"), options);
    auto *viewData = new QPushButton(QStringLiteral("查看已下载目标数据"), options);
    viewData->setObjectName(names::targetPane::ShowObjectData);
    m_dataButton = viewData;
    c.showPrice = m_showPrice;
    c.showDigit = m_showDigit;
    c.noShowOnly = m_noShowOnly;
    grid->addWidget(m_noShowOnly, 0, 5);
    grid->addWidget(m_simpleSku, 1, 5);
    grid->addWidget(viewData, 0, 6);
    // Column 8 lies beyond the last used column, 6, and takes the spare width, so the controls
    // stay together on the left when the window grows.
    grid->setColumnStretch(8, 1);
    layout->addWidget(options);

    // Search row.
    auto *searchBar = new QWidget(page);
    searchBar->setObjectName(names::targetPane::PanelObjectSearch);
    auto *search = new QHBoxLayout(searchBar);
    search->setContentsMargins(4, 2, 4, 2);
    search->addWidget(namedLabel(names::targetPane::lblObjectKeyword, QStringLiteral("关键字:"), searchBar));
    auto *keyword = new QLineEdit(searchBar);
    keyword->setObjectName(names::targetPane::ObjectKeyword);
    c.keyword = keyword;
    keyword->setAccessibleName(QStringLiteral("关键字"));
    keyword->setMaximumWidth(160);
    search->addWidget(keyword);
    auto *searchButton = new QPushButton(QStringLiteral("搜索"), searchBar);
    searchButton->setObjectName(names::targetPane::ObjectSearch);
    search->addWidget(searchButton);
    c.search = searchButton;
    c.searchOnly = namedCheck(names::targetPane::chksearch1, QStringLiteral("仅搜索"), searchBar);
    search->addWidget(c.searchOnly);
    const QStringList fields{QStringLiteral("宝贝名称"),  QStringLiteral("主商家编码"),  QStringLiteral("颜色"),
                             QStringLiteral("SKU(尺码)"), QStringLiteral("SKU商家编码"), QStringLiteral("商品数字ID"),
                             QStringLiteral("货号")};
    QComboBox *fieldBox = namedCombo(names::targetPane::fields1, fields, QStringLiteral("搜索字段"), searchBar);
    c.fields = fieldBox;
    // The last of the seven fields, index 6, is preselected: "货号". The box starts disabled, as
    // does the field box of the source pane.
    fieldBox->setCurrentIndex(int(fields.size()) - 1);
    fieldBox->setEnabled(false);
    search->addWidget(fieldBox);
    search->addStretch(1);
    layout->addWidget(searchBar);

    // The order of these headings is a contract: the width and visibility calls below use plain
    // column numbers. Counting from 0, 10 is "商品数字ID", 11 "SKUID", 13 "SKU属性值" and 15 the empty
    // heading, so a heading inserted earlier means adjusting all four.
    m_list =
        listView(names::targetPane::RzListViewTo,
                 {QStringLiteral("淘宝会员号"), QStringLiteral("宝贝名称"), QStringLiteral("主商家编码"),
                  QStringLiteral("颜色"), QStringLiteral("SKU(尺码)"), QStringLiteral("数量"), QStringLiteral("源数量"),
                  QStringLiteral("价格"), QStringLiteral("源价格"), QStringLiteral("SKU商家编码"),
                  QStringLiteral("商品数字ID"), QStringLiteral("SKUID"), QStringLiteral("状态"),
                  QStringLiteral("SKU属性值"), QStringLiteral("货号"), QString(), QStringLiteral("源状态")},
                 page);
    m_list->setAccessibleName(QStringLiteral("目标:店铺宝贝"));
    // Item number and SKU id are nearly hidden; properties and the unnamed column hidden.
    m_list->setColumnWidth(10, 4);
    m_list->setColumnWidth(11, 4);
    m_list->setColumnHidden(13, true);
    m_list->setColumnHidden(15, true);
    layout->addWidget(m_list, 1);

    m_total = totalStrip(names::targetPane::PanelObject_Total, QStringLiteral("  共 0 项"), page);
    m_updateLabel = namedLabel(names::targetPane::lblObjectUpdate, QString(), m_total);
    m_flow = namedLabel(names::targetPane::PanelFlow, QStringLiteral("Loading..."), m_total);
    m_flow->setCursor(Qt::PointingHandCursor);
    m_flow->setFrameShape(QFrame::StyledPanel);
    // The flow label is created hidden with its loading text in place, so showing it is enough to
    // display that text.
    m_flow->hide();
    // Relies on totalStrip() giving the strip a layout; the labels are appended to it in this
    // order.
    m_total->layout()->addWidget(m_updateLabel);
    m_total->layout()->addWidget(m_flow);
    layout->addWidget(m_total);
    c.list = m_list;
    c.totals = m_total;
    c.updateLabel = m_updateLabel;
    return page;
}

QWidget *TargetPane::buildFormulaPage()
{
    auto *page = new QWidget;
    page->setObjectName(names::targetPane::tabFormula);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(12);

    // Shared maker for the decimal boxes, with two decimals and a start value of 1, which leaves a
    // number unchanged when multiplied. The price addend uses it as well and must then be reset to
    // 0.
    auto multiplier = [](QLatin1StringView name, QWidget *parent) {
        auto *edit = new QDoubleSpinBox(parent);
        edit->setObjectName(name);
        edit->setDecimals(2);
        edit->setRange(-999999.99, 999999.99);
        edit->setValue(1);
        return edit;
    };

    // Each line reads as its equation, the boxes where the numbers stand:
    // [x] 源数量 = 源数量 × [M] + [S], then the rounding.
    const auto plusSign = [page](QLatin1StringView name, QWidget *leader) {
        QLabel *plus = namedLabel(name, QStringLiteral("+"), page);
        new EnabledFollower(leader, plus);
        return plus;
    };
    FormulaControls &f = m_matchedControls.formula;
    f.quantityOn = namedCheck(names::targetPane::chkDigit, QStringLiteral("源数量  ="), page);
    grid->addWidget(f.quantityOn, 0, 0);
    QLabel *digitLabel = namedLabel(names::targetPane::lblDigit, QStringLiteral("源数量 ×"), page);
    grid->addWidget(digitLabel, 0, 1);
    QDoubleSpinBox *digitM = multiplier(names::targetPane::Digit_MValue, page);
    digitM->setAccessibleName(QStringLiteral("源数量乘数"));
    grid->addWidget(digitM, 0, 2);
    grid->addWidget(plusSign(names::targetPane::lblDigitPlus, digitLabel), 0, 3);
    auto *digitS = new QSpinBox(page);
    digitS->setObjectName(names::targetPane::Digit_SValue);
    digitS->setAccessibleName(QStringLiteral("源数量加数"));
    // The quantity addend is a whole number, unlike the price addend, which takes two decimals.
    // Negative values are allowed in both, so a formula can subtract.
    digitS->setRange(-999999, 999999);
    grid->addWidget(digitS, 0, 4);
    // Radios with the same parent exclude one another unless they belong to a group. Without
    // separate groups for quantity and price, choosing a rounding on one line would clear the
    // choice on the other.
    auto *digitRound = new QButtonGroup(page);
    digitRound->setObjectName(names::targetPane::grpDigitRound);
    QRadioButton *digit01 = namedRadio(names::targetPane::chkDigit01, QStringLiteral("取整(四舍五入)"), page);
    QRadioButton *digit02 = namedRadio(names::targetPane::chkdigit02, QStringLiteral("抹零"), page);
    digitRound->addButton(digit01);
    digitRound->addButton(digit02);
    digit01->setChecked(true);
    grid->addWidget(digit01, 0, 5);
    grid->addWidget(digit02, 0, 6);

    // Price: [x] 源价格 = 源价格 × M + S, rounding.
    f.priceOn = namedCheck(names::targetPane::chkPrice, QStringLiteral("源价格  ="), page);
    grid->addWidget(f.priceOn, 1, 0);
    QLabel *priceLabel = namedLabel(names::targetPane::lblPrice, QStringLiteral("源价格 ×"), page);
    grid->addWidget(priceLabel, 1, 1);
    QDoubleSpinBox *priceM = multiplier(names::targetPane::Price_MValue, page);
    priceM->setAccessibleName(QStringLiteral("源价格乘数"));
    grid->addWidget(priceM, 1, 2);
    grid->addWidget(plusSign(names::targetPane::lblPricePlus, priceLabel), 1, 3);
    QDoubleSpinBox *priceS = multiplier(names::targetPane::Price_SValue, page);
    priceS->setAccessibleName(QStringLiteral("源价格加数"));
    // Replaces the maker's start value of 1, so the untouched formula is price × 1 + 0 and yields
    // the price itself.
    priceS->setValue(0);
    grid->addWidget(priceS, 1, 4);
    auto *priceRound = new QButtonGroup(page);
    priceRound->setObjectName(names::targetPane::grpPriceRound);
    QRadioButton *price01 = namedRadio(names::targetPane::chkPrice01, QStringLiteral("无"), page);
    QRadioButton *price02 = namedRadio(names::targetPane::chkPrice02, QStringLiteral("取整(四舍五入)"), page);
    QRadioButton *price03 = namedRadio(names::targetPane::chkPrice03, QStringLiteral("抹零"), page);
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
    save->setObjectName(names::targetPane::SaveFormula);
    // From here the local pointers are handed over; a new box on this page has to be recorded in f
    // as well, or code that works through the formula controls cannot reach it.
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
    // Column 8 and row 3 hold no widgets and take the spare space, which keeps the formula lines
    // packed in the top left corner.
    grid->setColumnStretch(8, 1);
    grid->setRowStretch(3, 1);
    return page;
}

// The database and the prompter are not kept by this page; they are only passed on to the box with
// the synchronisation options.
QWidget *TargetPane::buildAdvancedPage(Database &db, Prompter &prompter)
{
    auto *page = new QWidget;
    page->setObjectName(names::targetPane::tabAdvanced);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    m_noOuterId =
        namedCheck(names::targetPane::chkNoOuter_id, QStringLiteral("下载目标宝贝时，不下载主商家编码"), page);
    // The check box is kept both as a member and in the shared controls, and the two pointers must
    // name the same widget.
    m_matchedControls.noOuterId = m_noOuterId;
    m_matchedControls.ignoreKeyCheck = namedCheck(names::targetPane::chkIgore, QStringLiteral("忽略关联值检查"), page);
    m_loginPermission =
        namedCheck(names::targetPane::chkLogin, QStringLiteral("登录时检查 淘宝证书 Appkey  权限"), page);
    layout->addWidget(m_noOuterId);
    layout->addWidget(m_matchedControls.ignoreKeyCheck);
    layout->addWidget(m_loginPermission);
    layout->addWidget(BuildSyncOptionsBox(db, prompter, page));
    layout->addStretch(1);
    return page;
}

TargetPane::TargetPane(Database &db, Prompter &prompter, MainCommands &commands, MatchedViewControls &matched,
                       QWidget *parent)
    : QFrame(parent)
    , m_commands(commands)
    , m_matchedControls(matched)
{
    setObjectName(names::targetPane::PanelObject);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    buildToolbar();
    layout->addWidget(m_toolbar);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(names::targetPane::ObjectPage);
    m_pages->setDocumentMode(true);
    m_pages->addTab(buildListPage(), QStringLiteral(" 目标:店铺宝贝(我的店铺)"));
    // This page and the listing page further down get a name but no content; they hold their
    // places in the tab order.
    auto *skuPage = new QWidget;
    skuPage->setObjectName(names::targetPane::tabSkuSync);
    m_pages->addTab(skuPage, QStringLiteral("目标店铺SKU同步管理"));
    m_matchedControls.pages = m_pages;
    // The page's pointer is recorded so that its tab can be found by widget rather than by a fixed
    // number.
    m_matchedControls.formulaPage = buildFormulaPage();
    m_pages->addTab(m_matchedControls.formulaPage, QStringLiteral("自定义公式(未启用)"));
    auto *listingPage = new QWidget;
    listingPage->setObjectName(names::targetPane::tabListing);
    m_pages->addTab(listingPage, QStringLiteral("目标:店铺宝贝上下架"));
    m_pages->addTab(buildAdvancedPage(db, prompter), QStringLiteral("高级选项"));
    // Two pages the program no longer uses.
    m_pages->setTabVisible(1, false);
    m_pages->setTabVisible(3, false);
    layout->addWidget(m_pages, 1);
}

} // namespace yq
