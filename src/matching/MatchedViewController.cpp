#include "matching/MatchedViewController.h"

#include "matching/MatchedRowsModel.h"
#include "matching/MatchedViewCommands.h"
#include "store/CommandGuard.h"
#include "store/CsvExport.h"
#include "store/Database.h"
#include "store/MarketplaceAddresses.h"
#include "store/ProgressDisplay.h"
#include "store/Prompter.h"
#include "store/TextCodec.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace yq {

namespace {

const char *const kFilterNames[] = {"_chkstock1",  "_chkstock2",  "_chkstock3",      "_chkUsePrice",
                                    "_chkUseStock", "_chkUnStockShow", "_chkbig", "_chksmall"};

// The entries of "复制文本": caption and the column they copy (model numbering).
const struct {
    const char *caption;
    int column;
} kCopyEntries[] = {{"复制宝贝名称", MatchedRows::Title},     {"复制主商家编码", MatchedRows::OuterId},
                    {"复制颜色", MatchedRows::Color},         {"复制SKU(尺码)", MatchedRows::Sku},
                    {"复制数量", MatchedRows::Quantity},      {"复制源数量", MatchedRows::NewQuantity},
                    {"复制价格", MatchedRows::Price},         {"复制源价格", MatchedRows::NewPrice},
                    {"复制SKU商家编码", MatchedRows::SkuOuterId}, {"复制商品数字ID", MatchedRows::NumIid},
                    {"复制SKUID", MatchedRows::SkuId},        {"复制货号", MatchedRows::OldCode}};

// While a reload runs: controls off and panel 2 up; both undone however it ends.
class ReloadScope {
public:
    explicit ReloadScope(const MatchedViewHooks &hooks)
        : m_hooks(hooks)
    {
        if (m_hooks.enableControls)
            m_hooks.enableControls(false);
        if (m_hooks.placePanel2)
            m_hooks.placePanel2();
        if (m_hooks.panel2) {
            m_hooks.panel2->setCaption(QStringLiteral("读取数据中..."));
            m_hooks.panel2->showPanel();
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~ReloadScope()
    {
        if (m_hooks.panel2)
            m_hooks.panel2->hidePanel();
        if (m_hooks.enableControls)
            m_hooks.enableControls(true);
    }

private:
    const MatchedViewHooks &m_hooks;
};

} // namespace

MatchedViewController::MatchedViewController(QWidget *window, Database &db, Prompter &prompter,
                                             MatchedViewHooks hooks, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_db(db)
    , m_prompter(prompter)
    , m_hooks(std::move(hooks))
    , m_view(db, prompter)
    , m_model(new MatchedRowsModel(this))
{
    m_list = control<QTableView>("_RzListViewTo");
    m_keyMode = control<QComboBox>("_Uniqid");
    m_stockMode = control<QComboBox>("_UpgradeStock");
    m_filters = control<QButtonGroup>("grpObjectFilter");
    m_showPrice = control<QComboBox>("cmbShowPrice");
    m_showDigit = control<QComboBox>("cmbShowDigit");
    m_noShowOnly = control<QCheckBox>("_NoShowOnly");
    m_ignoreCheck = control<QCheckBox>("_chkIgore");
    m_noOuterId = control<QCheckBox>("_chkNoOuter_id");
    m_keyword = control<QLineEdit>("_ObjectKeyword");
    m_searchOnly = control<QCheckBox>("chksearch1");
    m_fields = control<QComboBox>("_fields1");
    m_totals = control<QLabel>("_PanelObject_Total");
    m_updateLabel = control<QLabel>("_lblObjectUpdate");
    m_pages = control<QTabWidget>("_ObjectPage");
    m_filterBar = control<QWidget>("_PanelObjectTop");
    m_sourceFilterBar = control<QWidget>("_SourcePanelTop");
    m_otherFunction = control<QAction>("_OtherFunction");
    m_formulaTab = m_pages->indexOf(control<QWidget>("tabFormula"));
    m_otherFunctionWasEnabled = m_otherFunction->isEnabled();

    // The list: the model replaces the window's placeholder.
    QAbstractItemModel *placeholder = m_list->model();
    m_list->setModel(m_model);
    if (placeholder && placeholder->parent() == m_list)
        placeholder->deleteLater();
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAlternatingRowColors(false);
    m_list->setWordWrap(false);
    m_list->horizontalHeader()->setSectionsClickable(true);
    m_list->horizontalHeader()->setSortIndicatorShown(false);
    for (int c = 0; c < MatchedRowsModel::kShownColumns; ++c) {
        const int width = MatchedRowsModel::initialWidth(c);
        m_list->setColumnHidden(c, width == 0);
        if (width > 0)
            m_list->setColumnWidth(c, width);
    }
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, &MatchedViewController::headerClicked);
    buildPopupMenu();

    connect(m_keyMode, &QComboBox::activated, this, &MatchedViewController::keyModeChosen);
    connect(m_stockMode, &QComboBox::activated, this, &MatchedViewController::stockModeChosen);
    connect(m_filters, &QButtonGroup::buttonClicked, this, [this] { filterClicked(); });
    connect(m_showPrice, &QComboBox::activated, this, [this] { filterClicked(); });
    connect(m_showDigit, &QComboBox::activated, this, [this] { filterClicked(); });
    connect(m_noShowOnly, &QCheckBox::clicked, this, [this] { optionClicked(); });
    connect(control<QPushButton>("_ObjectSearch"), &QPushButton::clicked, this, [this] { search(); });
    connect(m_keyword, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(m_searchOnly, &QCheckBox::toggled, m_fields, &QWidget::setEnabled);
    connect(control<QAction>("_RefeshObject"), &QAction::triggered, this, [this] { reload(); });
    connect(m_pages, &QTabWidget::currentChanged, this, &MatchedViewController::tabChanged);
    bindFormulaControls();
}

MatchedViewController::~MatchedViewController() = default;

template <typename T>
T *MatchedViewController::control(const char *name) const
{
    T *found = m_window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        throw std::logic_error(std::string("main window control missing: ") + name);
    return found;
}

QString MatchedViewController::itemPageUrl(const QString &numIid)
{
    return ItemPageAddress(numIid);
}

// --- Reload -----------------------------------------------------------------

MatchSettings MatchedViewController::currentSettings(const QString &keyword) const
{
    MatchSettings s;
    s.keyMode = KeyMode(std::clamp(m_keyMode->property("tag").toInt(), 0, kKeyModeCount - 1));
    s.updateMode = m_stockMode->property("tag").toInt() == 1 ? StockUpdateMode::Increment : StockUpdateMode::Full;
    for (int i = 0; i < int(std::size(kFilterNames)); ++i) {
        if (control<QRadioButton>(kFilterNames[i])->isChecked())
            s.filter = DisplayFilter(i);
    }
    s.priceSubFilter = SubFilter(std::clamp(m_showPrice->currentIndex(), 0, 2));
    s.stockSubFilter = SubFilter(std::clamp(m_showDigit->currentIndex(), 0, 2));
    s.uniqueKeysOnly = m_noShowOnly->isChecked();
    s.ignoreKeyCheck = m_ignoreCheck->isChecked();
    s.noOuterIdDownload = m_noOuterId->isChecked();
    s.account = m_hooks.currentAccount ? m_hooks.currentAccount() : QString();
    s.keyword = keyword;
    s.searchInField = m_searchOnly->isChecked();
    s.searchField = SearchField(std::clamp(m_fields->currentIndex(), 0, 6));
    s.formula = m_formula.settings();
    return s;
}

bool MatchedViewController::reload(const QString &keyword)
{
    if (m_hooks.progressShowing && m_hooks.progressShowing())
        return false;
    // The keyword box shows the keyword the list is filtered by: a reload
    // without keyword empties it, so an unfiltered list never looks filtered.
    if (m_keyword->text().trimmed() != keyword)
        m_keyword->setText(keyword);
    const MatchSettings settings = currentSettings(keyword);
    m_inForce = settings;
    ReloadScope scope(m_hooks);
    // The old rows go first: the view must never paint a store being filled.
    m_model->clearRows();
    MatchedRows rows;
    const ReloadOutcome outcome = m_view.reload(settings, rows, [this](const QString &caption) {
        if (m_hooks.panel2)
            m_hooks.panel2->setCaption(caption);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (outcome.status == ReloadStatus::Shown) {
        m_model->setColouring(settings.updateMode, settings.filter == DisplayFilter::PriceList);
        m_model->replaceRows(std::move(rows));
        setTotals(outcome.totalsLine);
        m_updateLabel->setText(TargetUpdateLabel(m_db));
    } else {
        // Stopped early: the list stays empty, and its line must not keep
        // counting the rows that were there before.
        setTotals(TotalsLine(m_model->rows(), settings.filter));
    }
    return true;
}

void MatchedViewController::clearList()
{
    m_model->clearRows();
    // A download that fails after this leaves the list empty until the next reload.
    setTotals(TotalsLine(m_model->rows(), currentSettings(QString()).filter));
}

bool MatchedViewController::reloadWithKeyword()
{
    return reload(m_keyword->text().trimmed());
}

void MatchedViewController::setTotals(const QString &line)
{
    m_totals->setText(line);
}

// --- Modes, filters, search ----------------------------------------------------

void MatchedViewController::colourBox(QComboBox *box, int value) const
{
    const QColor colour = ModeComboColor(value);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Button, colour);
    pal.setColor(QPalette::Base, colour);
    box->setPalette(pal);
    box->setStyleSheet(QStringLiteral("QComboBox { background-color: %1; }").arg(colour.name()));
}

void MatchedViewController::keyModeChosen(int index)
{
    const int confirmed = m_keyMode->property("tag").toInt();
    if (m_hooks.progressShowing && m_hooks.progressShowing()) {
        // Nothing changes while a chain runs; the box shows what is in force.
        m_keyMode->setCurrentIndex(confirmed);
        return;
    }
    if (!ConfirmKeyModeChange(m_db, m_prompter, KeyMode(confirmed), KeyMode(index))) {
        m_keyMode->setCurrentIndex(confirmed);
        return;
    }
    m_keyMode->setProperty("tag", index);
    colourBox(m_keyMode, index);
    reloadWithKeyword();
}

void MatchedViewController::stockModeChosen(int index)
{
    const int confirmed = m_stockMode->property("tag").toInt();
    if (m_hooks.progressShowing && m_hooks.progressShowing()) {
        m_stockMode->setCurrentIndex(confirmed);
        return;
    }
    if (!ConfirmStockUpdateModeChange(m_db, m_prompter, StockUpdateMode(confirmed), StockUpdateMode(index))) {
        m_stockMode->setCurrentIndex(confirmed);
        return;
    }
    m_stockMode->setProperty("tag", index);
    colourBox(m_stockMode, index);
    applyModeCaptions();
    reloadWithKeyword();
}

void MatchedViewController::applyModeCaptions()
{
    const bool increment = m_stockMode->property("tag").toInt() == 1;
    control<QRadioButton>("_chkstock2")->setText(increment ? QStringLiteral("仅显示未上传增量更新过宝贝")
                                                           : QStringLiteral("仅显示有库存差异的宝贝"));
    control<QRadioButton>("_chkstock3")->setText(increment ? QStringLiteral("仅显示已上传增量更新过的宝贝")
                                                           : QStringLiteral("仅显示无库存差异宝贝"));
    m_pages->setTabText(0, increment ? QStringLiteral("目标-店铺宝贝(我的店铺):增量更新")
                                     : QStringLiteral("目标-店铺宝贝(我的店铺)"));
    const QColor colour = increment ? ModeComboColor(m_stockMode->property("tag").toInt())
                                    : m_sourceFilterBar->palette().color(QPalette::Window);
    QPalette pal = m_filterBar->palette();
    pal.setColor(QPalette::Window, colour);
    m_filterBar->setPalette(pal);
    m_filterBar->setAutoFillBackground(true);
    m_pages->tabBar()->setTabTextColor(0, increment ? QColor(168, 4, 4) : QColor());
}

void MatchedViewController::filterClicked()
{
    if (m_hooks.progressShowing && m_hooks.progressShowing()) {
        showFiltersInForce();
        return;
    }
    const bool priceList = control<QRadioButton>("_chkUsePrice")->isChecked();
    const bool stockList = control<QRadioButton>("_chkUseStock")->isChecked();
    m_showPrice->setEnabled(priceList);
    m_showDigit->setEnabled(stockList);
    if (m_formulaTab >= 0)
        m_pages->setTabEnabled(m_formulaTab, !priceList && !stockList);
    reloadWithKeyword();
}

void MatchedViewController::showFiltersInForce()
{
    // A click refused while a chain runs leaves the controls as the list was
    // loaded, as the mode boxes do.
    if (!m_inForce)
        return;
    auto *radio = control<QRadioButton>(kFilterNames[int(m_inForce->filter)]);
    const QSignalBlocker quietRadio(radio);
    const QSignalBlocker quietPrice(m_showPrice);
    const QSignalBlocker quietDigit(m_showDigit);
    const QSignalBlocker quietOption(m_noShowOnly);
    radio->setChecked(true);
    m_showPrice->setCurrentIndex(int(m_inForce->priceSubFilter));
    m_showDigit->setCurrentIndex(int(m_inForce->stockSubFilter));
    m_noShowOnly->setChecked(m_inForce->uniqueKeysOnly);
}

void MatchedViewController::optionClicked()
{
    filterClicked();
}

void MatchedViewController::search()
{
    if (m_hooks.progressShowing && m_hooks.progressShowing())
        return;
    reloadWithKeyword();
}

void MatchedViewController::tabChanged(int index)
{
    // While a panel shows the unsaved formula stays unsaved: the question
    // comes when the tab is left again.
    const bool busy = m_hooks.progressShowing && m_hooks.progressShowing();
    if (!busy && m_formula.confirmLeave(m_db, m_prompter)) {
        pushFormulaToControls();
        reloadWithKeyword();
    }
    // The price commands belong to the list's tab; elsewhere they rest, and
    // coming back restores what the login had enabled.
    if (m_lastTab == 0 && index != 0)
        m_otherFunctionWasEnabled = m_otherFunction->isEnabled();
    if (index == 0)
        m_otherFunction->setEnabled(m_otherFunctionWasEnabled);
    else
        m_otherFunction->setEnabled(false);
    m_lastTab = index;
}

// --- Formula tab ----------------------------------------------------------------

void MatchedViewController::bindFormulaControls()
{
    auto *digitOn = control<QCheckBox>("chkDigit");
    auto *digitM = control<QDoubleSpinBox>("_Digit_MValue");
    auto *digitS = control<QSpinBox>("_Digit_SValue");
    auto *digit01 = control<QRadioButton>("chkDigit01");
    auto *digit02 = control<QRadioButton>("chkdigit02");
    auto *priceOn = control<QCheckBox>("chkPrice");
    auto *priceM = control<QDoubleSpinBox>("_Price_MValue");
    auto *priceS = control<QDoubleSpinBox>("_Price_SValue");
    auto *price01 = control<QRadioButton>("chkPrice01");
    auto *price02 = control<QRadioButton>("chkPrice02");
    auto *price03 = control<QRadioButton>("chkPrice03");
    const auto text = [](QDoubleSpinBox *box) { return QString::number(box->value(), 'f', box->decimals()); };
    // The boxes hold exactly what the formula accepts.
    for (QDoubleSpinBox *box : {digitM, priceM, priceS}) {
        box->setDecimals(2);
        box->setRange(-kFormulaValueLimit, kFormulaValueLimit);
    }
    digitS->setRange(-kQuantityAddendLimit, kQuantityAddendLimit);
    // A value the formula refuses (none the boxes give) is told and undone.
    const auto refused = [this](FormulaField field, const QString &value) {
        m_prompter.warn(FormulaFieldProblem(field, value) + QLatin1Char('.'), QStringLiteral("提示"));
        pushFormulaToControls();
    };

    connect(digitOn, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_syncingFormula)
            m_formula.setQuantityEnabled(on);
        updateFormulaLines();
    });
    connect(priceOn, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_syncingFormula)
            m_formula.setPriceEnabled(on);
        updateFormulaLines();
    });
    connect(digitM, &QDoubleSpinBox::valueChanged, this, [this, digitM, text, refused] {
        if (!m_syncingFormula && !m_formula.setQuantityMultiplierText(text(digitM)))
            refused(FormulaField::QuantityMultiplier, text(digitM));
    });
    connect(digitS, &QSpinBox::valueChanged, this, [this, refused](int value) {
        if (!m_syncingFormula && !m_formula.setQuantityAddendText(QString::number(value)))
            refused(FormulaField::QuantityAddend, QString::number(value));
    });
    connect(priceM, &QDoubleSpinBox::valueChanged, this, [this, priceM, text, refused] {
        if (!m_syncingFormula && !m_formula.setPriceMultiplierText(text(priceM)))
            refused(FormulaField::PriceMultiplier, text(priceM));
    });
    connect(priceS, &QDoubleSpinBox::valueChanged, this, [this, priceS, text, refused] {
        if (!m_syncingFormula && !m_formula.setPriceAddendText(text(priceS)))
            refused(FormulaField::PriceAddend, text(priceS));
    });
    const auto onQuantityRounding = [this](QuantityRounding rounding) {
        return [this, rounding](bool checked) {
            if (checked && !m_syncingFormula)
                m_formula.setQuantityRounding(rounding);
        };
    };
    connect(digit01, &QRadioButton::toggled, this, onQuantityRounding(QuantityRounding::Round));
    connect(digit02, &QRadioButton::toggled, this, onQuantityRounding(QuantityRounding::Truncate));
    const auto onPriceRounding = [this](PriceRounding rounding) {
        return [this, rounding](bool checked) {
            if (checked && !m_syncingFormula)
                m_formula.setPriceRounding(rounding);
        };
    };
    connect(price01, &QRadioButton::toggled, this, onPriceRounding(PriceRounding::Cents));
    connect(price02, &QRadioButton::toggled, this, onPriceRounding(PriceRounding::Integer));
    connect(price03, &QRadioButton::toggled, this, onPriceRounding(PriceRounding::Truncate));
    connect(control<QPushButton>("_SaveFormula"), &QPushButton::clicked, this,
            UnlessBusy(m_hooks.progressShowing, [this] { m_formula.saveAndConfirm(m_db, m_prompter); }));
}

void MatchedViewController::updateFormulaLines()
{
    const bool digitOn = control<QCheckBox>("chkDigit")->isChecked();
    for (const char *name : {"lblDigit", "_Digit_MValue", "_Digit_SValue", "chkDigit01", "chkdigit02"})
        control<QWidget>(name)->setEnabled(digitOn);
    const bool priceOn = control<QCheckBox>("chkPrice")->isChecked();
    for (const char *name : {"lblPrice", "_Price_MValue", "_Price_SValue", "chkPrice01", "chkPrice02", "chkPrice03"})
        control<QWidget>(name)->setEnabled(priceOn);
    if (m_formulaTab >= 0)
        m_pages->setTabText(m_formulaTab, m_formula.tabCaption());
}

void MatchedViewController::pushFormulaToControls()
{
    const FormulaSettings &f = m_formula.settings();
    m_syncingFormula = true;
    control<QCheckBox>("chkDigit")->setChecked(f.quantity.enabled);
    control<QDoubleSpinBox>("_Digit_MValue")->setValue(f.quantity.multiplier());
    control<QSpinBox>("_Digit_SValue")->setValue(int(f.quantity.addend()));
    control<QRadioButton>(f.quantity.rounding == QuantityRounding::Round ? "chkDigit01" : "chkdigit02")
        ->setChecked(true);
    control<QCheckBox>("chkPrice")->setChecked(f.price.enabled);
    control<QDoubleSpinBox>("_Price_MValue")->setValue(f.price.multiplier());
    control<QDoubleSpinBox>("_Price_SValue")->setValue(f.price.addend());
    control<QRadioButton>(f.price.rounding == PriceRounding::Cents     ? "chkPrice01"
                          : f.price.rounding == PriceRounding::Integer ? "chkPrice02"
                                                                       : "chkPrice03")
        ->setChecked(true);
    m_syncingFormula = false;
    updateFormulaLines();
}

void MatchedViewController::loadFormula()
{
    m_formula.load(m_db, &m_prompter);
    pushFormulaToControls();
}

// --- Popup menu -----------------------------------------------------------------

void MatchedViewController::buildPopupMenu()
{
    m_popup = new QMenu(m_list);
    m_popup->setObjectName(QStringLiteral("mnuObjectList"));
    auto add = [this](QMenu *menu, const char *name, const QString &caption, auto slot) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // The check marks are the work queue of the update chains, and the rows
    // are what a download is filling: neither changes while a panel shows.
    const auto changing = [this](auto command) { return UnlessBusy(m_hooks.progressShowing, command); };
    add(m_popup, "actObjectSelectAll", QStringLiteral("全选(&A)"), [this] { selectAll(); });
    add(m_popup, "actObjectCheckAll", QStringLiteral("勾选所有(&Q)"), changing([this] { checkAll(true); }));
    add(m_popup, "actObjectUncheckAll", QStringLiteral("所有不勾选"), changing([this] { checkAll(false); }));
    add(m_popup, "actObjectCheckSelected", QStringLiteral("选中-勾选"), changing([this] { checkSelected(true); }));
    add(m_popup, "actObjectUncheckSelected", QStringLiteral("选中-取消勾选"),
        changing([this] { checkSelected(false); }));
    m_popup->addSeparator();
    QMenu *copy = m_popup->addMenu(QStringLiteral("复制文本"));
    copy->setObjectName(QStringLiteral("mnuObjectCopy"));
    for (const auto &entry : kCopyEntries) {
        QAction *action = copy->addAction(QString::fromUtf8(entry.caption));
        action->setObjectName(QStringLiteral("actObjectCopy%1").arg(entry.column - 1));
        const int column = entry.column;
        connect(action, &QAction::triggered, this, [this, column] { copyColumn(column); });
    }
    add(m_popup, "actObjectCopyUrl", QStringLiteral("复制URL链接"), [this] { copyItemUrls(); });
    add(m_popup, "actObjectOpenPage", QStringLiteral("打开所选项网页地址(&T)"), [this] { openItemPage(); });
    m_popup->addSeparator();
    QMenu *exportMenu = m_popup->addMenu(QStringLiteral("导出(&E)"));
    exportMenu->setObjectName(QStringLiteral("mnuObjectExport"));
    add(exportMenu, "actObjectSaveSelected", QStringLiteral("选中项另存为(&S)..."), [this] { exportRows(true); });
    add(m_popup, "actObjectExportList", QStringLiteral("导出列表数据(&E)..."), [this] { exportRows(false); });
    m_popup->addSeparator();
    add(m_popup, "actObjectDelete", QStringLiteral("删除选中项(&D)"), changing([this] { deleteSelected(); }));
    m_popup->addSeparator();
    // The check tools and the data viewer are theirs to connect.
    m_popup->addAction(QStringLiteral("源与目标宝贝检查统计工具"))->setObjectName(QStringLiteral("actObjectCheckStats"));
    m_popup->addAction(QStringLiteral("关联值自动检查工具"))->setObjectName(QStringLiteral("actObjectKeyCheck"));
    QMenu *advanced = m_popup->addMenu(QStringLiteral("高级功能"));
    advanced->setObjectName(QStringLiteral("mnuObjectAdvanced"));
    advanced->addAction(QStringLiteral("查看目标店铺当前用户所有已下载的数据"))
        ->setObjectName(QStringLiteral("actObjectShowData"));
    add(advanced, "actObjectClearAccount", QStringLiteral("清空目标店铺当前用户所有已下载的数据"),
        changing([this] { clearAccountData(); }));

    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popup->popup(m_list->viewport()->mapToGlobal(pos)); });
}

QList<int> MatchedViewController::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void MatchedViewController::selectAll()
{
    m_list->selectAll();
}

void MatchedViewController::checkAll(bool checked)
{
    m_model->setAllChecked(checked);
}

void MatchedViewController::checkSelected(bool checked)
{
    m_model->setRowsChecked(selectedRows(), checked);
}

void MatchedViewController::deleteSelected()
{
    const QList<int> rows = selectedRows();
    const bool deleted = m_model->deleteRows(m_db, m_prompter, rows);
    if (rows.isEmpty())
        m_list->setFocus();
    if (deleted)
        setTotals(QStringLiteral(" 当前显示共 %1 项").arg(m_model->rowCount()));
}

void MatchedViewController::clearAccountData()
{
    const QString account = m_hooks.currentAccount ? m_hooks.currentAccount() : QString();
    if (!m_model->clearAccount(m_db, m_prompter, account))
        return;
    if (m_hooks.refreshQuota)
        m_hooks.refreshQuota();
    setTotals(QStringLiteral(" 当前显示共 ") + QStringLiteral("0") + QStringLiteral(" 项"));
}

void MatchedViewController::copyColumn(int column)
{
    QStringList values;
    for (int row : selectedRows())
        values << m_model->text(row, column);
    const QString text = values.join(QStringLiteral("\r\n"));
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void MatchedViewController::copyItemUrls()
{
    QStringList urls;
    for (int row : selectedRows())
        urls << itemPageUrl(m_model->text(row, MatchedRows::NumIid));
    const QString text = urls.join(QStringLiteral("\r\n"));
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void MatchedViewController::openItemPage()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || !m_hooks.openUrl)
        return;
    m_hooks.openUrl(QUrl(itemPageUrl(m_model->text(rows.first(), MatchedRows::NumIid))));
}

void MatchedViewController::exportRows(bool selectedOnly)
{
    ExportCsv(m_prompter,
              {selectedOnly ? QStringLiteral("选中项另存为") : QStringLiteral("导出列表数据"), QStringLiteral("tExport"),
               MatchedRowsModel::captions(), MatchedRowsModel::kShownColumns,
               selectedOnly ? QStringLiteral("完成选中项另存为,请确认.") : QStringLiteral("完成导出列表数据,请确认.")},
              selectedOnly ? selectedRows() : RowRange(m_model->rowCount()),
              [this](int row, int column) { return m_model->text(row, column); });
}

void MatchedViewController::headerClicked(int column)
{
    m_model->sortByColumn(column, m_sortDirection.takeDescending());
}

} // namespace yq
