/*
 * Drives the matched target list: window controls, mode boxes and the formula are gathered into
 * one MatchSettings, and the rows answering it go into the table model. A reload passes through
 * currentSettings, then either serveLoaded, which reuses the rows already in the model, or
 * loadFromDatabase, which reads them anew; both finish in showRows. Filter clicks, accepted mode
 * changes, searches and tab changes that alter the formula all lead back to reload. m_inForce
 * keeps the last settings accepted, m_loaded what the present rows can answer, and m_reloading
 * refuses a nested reload. loadModes and loadFormula only fill the modes and the formula, so the
 * list follows them at the next reload.
 */
#include "matching/MatchedViewController.h"
#include "store/ObjectNames.h"

#include "matching/MatchedRowsModel.h"
#include "matching/MatchedViewCommands.h"
#include "store/CommandGuard.h"
#include "store/CsvExport.h"
#include "store/Database.h"
#include "store/MarketplaceAddresses.h"
#include "store/ProgressDisplay.h"
#include "store/Prompter.h"
#include "store/ShellServices.h"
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
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace yq {

namespace {

// The entries of "复制文本": caption and the column they copy (model numbering).
const struct {
    // UTF-8 bytes, turned into a QString with fromUtf8 when the menu is built.
    const char *caption;
    // Handed to the model's text() and also used to number the action's object name, so changing a
    // column changes that name too.
    int column;
} kCopyEntries[] = {{"复制宝贝名称", MatchedRows::Title},
                    {"复制主商家编码", MatchedRows::OuterId},
                    {"复制颜色", MatchedRows::Color},
                    {"复制SKU(尺码)", MatchedRows::Sku},
                    {"复制数量", MatchedRows::Quantity},
                    {"复制源数量", MatchedRows::NewQuantity},
                    {"复制价格", MatchedRows::Price},
                    {"复制源价格", MatchedRows::NewPrice},
                    {"复制SKU商家编码", MatchedRows::SkuOuterId},
                    {"复制商品数字ID", MatchedRows::NumIid},
                    {"复制SKUID", MatchedRows::SkuId},
                    {"复制货号", MatchedRows::OldCode}};

// While a reload runs: controls off and panel 2 up; both undone however it ends.
class ReloadScope
{
public:
    // The panel is placed and captioned before it is shown, so it never appears with the caption
    // of an earlier chain.
    explicit ReloadScope(ShellServices &shell)
        : m_shell(shell)
    {
        m_shell.enableControls(false);
        m_shell.placeProgress(ShellServices::Side::Target);
        ProgressDisplay &panel = m_shell.progress(ShellServices::Side::Target);
        panel.setCaption(QStringLiteral("读取数据中..."));
        panel.showPanel();
        // Lets the panel and the disabled controls paint before the work starts. User input is
        // held back, so a click cannot start another command from inside this constructor.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // In loadFromDatabase this object is declared after the m_reloading rollback and so is
    // destroyed before it: the controls come back on while m_reloading is still true, and the flag
    // drops last.
    ~ReloadScope()
    {
        m_shell.progress(ShellServices::Side::Target).hidePanel();
        m_shell.enableControls(true);
    }

private:
    // Not owned; the shell must outlive the scope, as the destructor still calls it.
    ShellServices &m_shell;
};

// Every control is required: a missing one is a wiring fault, told at once.
void requireAll(const MatchedViewControls &c)
{
    // The pointers are gathered as QObject so that one loop can test controls of different
    // classes. A control added to the structs must be added here too, or a missing one shows up
    // only when it is first used. The filter radios are an array of their own and get the second
    // loop.
    const FormulaControls &f = c.formula;
    const QObject *const required[] = {c.list,
                                       c.keyModeBox,
                                       c.stockModeBox,
                                       c.filterGroup,
                                       c.showPrice,
                                       c.showDigit,
                                       c.noShowOnly,
                                       c.ignoreKeyCheck,
                                       c.noOuterId,
                                       c.keyword,
                                       c.search,
                                       c.searchOnly,
                                       c.fields,
                                       c.totals,
                                       c.updateLabel,
                                       c.pages,
                                       c.formulaPage,
                                       c.filterBar,
                                       c.sourceFilterBar,
                                       c.refresh,
                                       c.otherFunction,
                                       f.quantityOn,
                                       f.quantityLabel,
                                       f.quantityMultiplier,
                                       f.quantityAddend,
                                       f.quantityRound,
                                       f.quantityTruncate,
                                       f.priceOn,
                                       f.priceLabel,
                                       f.priceMultiplier,
                                       f.priceAddend,
                                       f.priceCents,
                                       f.priceInteger,
                                       f.priceTruncate,
                                       f.save};
    for (const QObject *control : required) {
        if (!control)
            throw std::logic_error("matched view: a control is missing");
    }
    for (const QRadioButton *radio : c.filters) {
        if (!radio)
            throw std::logic_error("matched view: a filter radio is missing");
    }
}

} // namespace

// The order matters: requireAll comes before the first use of a control, the modes are shown
// before the user's signals are connected, and the formula boxes are bound last. The database,
// prompter, shell and modes are held by reference and must outlive the controller.
MatchedViewController::MatchedViewController(const MatchedViewControls &controls, Database &db, Prompter &prompter,
                                             ShellServices &shell, MatchModes &modes, QObject *parent)
    : QObject(parent)
    , m_c(controls)
    , m_db(db)
    , m_prompter(prompter)
    , m_shell(shell)
    , m_modes(modes)
    , m_view(db, prompter)
    , m_model(new MatchedRowsModel(this))
{
    requireAll(m_c);
    // The list is read off the window's thread: a reload never freezes the window.
    m_view.setReadsOffThread(true);
    // indexOf gives -1 when the page is not in the tab widget; the later uses of m_formulaTab test
    // for >= 0 and then leave the tab alone.
    m_formulaTab = m_c.pages->indexOf(m_c.formulaPage);
    // Starting value for tabChanged, which puts this state back when tab 0 is entered, even if tab
    // 0 was never left through it before.
    m_otherFunctionWasEnabled = m_c.otherFunction->isEnabled();
    // The boxes follow m_modes and not the click, so a mode changed elsewhere through the same
    // object is shown here as well. The two calls below show the starting modes, for which no
    // signal comes.
    connect(&m_modes, &MatchModes::keyModeChanged, this, &MatchedViewController::showKeyMode);
    connect(&m_modes, &MatchModes::stockModeChanged, this, &MatchedViewController::showStockMode);
    showKeyMode(m_modes.keyMode());
    showStockMode(m_modes.stockMode());

    // The list: the model replaces the window's placeholder.
    QAbstractItemModel *placeholder = m_c.list->model();
    m_c.list->setModel(m_model);
    // setModel does not delete the former model. It is removed only when the list owns it, since a
    // model with another parent may still be in use there.
    if (placeholder && placeholder->parent() == m_c.list)
        placeholder->deleteLater();
    m_c.list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_c.list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_c.list->setAlternatingRowColors(false);
    m_c.list->setWordWrap(false);
    m_c.list->horizontalHeader()->setSectionsClickable(true);
    m_c.list->horizontalHeader()->setSortIndicatorShown(false);
    // A width of 0 marks a column as hidden. It keeps its index, so column numbers stay the same
    // for sorting and copying.
    for (int c = 0; c < MatchedRowsModel::kShownColumns; ++c) {
        const int width = MatchedRowsModel::initialWidth(c);
        m_c.list->setColumnHidden(c, width == 0);
        if (width > 0)
            m_c.list->setColumnWidth(c, width);
    }
    connect(m_c.list->horizontalHeader(), &QHeaderView::sectionClicked, this, &MatchedViewController::headerClicked);
    buildPopupMenu();

    // activated comes only from the user's choice, not from setCurrentIndex. That lets showKeyMode
    // and showStockMode put a box back without raising the question again.
    connect(m_c.keyModeBox, &QComboBox::activated, this, &MatchedViewController::keyModeChosen);
    connect(m_c.stockModeBox, &QComboBox::activated, this, &MatchedViewController::stockModeChosen);
    // buttonClicked is not emitted by setChecked, so code that selects a radio itself has to call
    // filterClicked, as showDifferingRows does.
    connect(m_c.filterGroup, &QButtonGroup::buttonClicked, this, [this] { filterClicked(); });
    connect(m_c.showPrice, &QComboBox::activated, this, [this] { filterClicked(); });
    connect(m_c.showDigit, &QComboBox::activated, this, [this] { filterClicked(); });
    connect(m_c.noShowOnly, &QCheckBox::clicked, this, [this] { optionClicked(); });
    connect(m_c.search, &QPushButton::clicked, this, [this] { search(); });
    connect(m_c.keyword, &QLineEdit::returnPressed, this, [this] { search(); });
    // toggled, unlike clicked, also fires when code changes the check box, so the field list stays
    // in step either way.
    connect(m_c.searchOnly, &QCheckBox::toggled, m_c.fields, &QWidget::setEnabled);
    connect(m_c.refresh, &QAction::triggered, this, [this] { reload(); });
    connect(m_c.pages, &QTabWidget::currentChanged, this, &MatchedViewController::tabChanged);
    bindFormulaControls();
}

MatchedViewController::~MatchedViewController() = default;

// Tells only what the shell reports. reload tests m_reloading as well, because events run during a
// read may ask for another one.
bool MatchedViewController::busy() const
{
    return m_shell.busy();
}

QString MatchedViewController::itemPageUrl(const QString &numIid)
{
    return ItemPageAddress(numIid);
}

// --- Reload -----------------------------------------------------------------

MatchSettings MatchedViewController::currentSettings(const QString &keyword) const
{
    // A snapshot of the controls, the modes and the formula. The reload works from this copy, so a
    // control changed meanwhile does not affect a read under way.
    MatchSettings s;
    s.keyMode = m_modes.keyMode();
    s.updateMode = m_modes.stockMode();
    // The position of a radio in filters is its DisplayFilter value, so the array must keep the
    // enum's order. With no radio checked, the filter keeps the default of MatchSettings.
    for (int i = 0; i < int(m_c.filters.size()); ++i) {
        if (m_c.filters[size_t(i)]->isChecked())
            s.filter = DisplayFilter(i);
    }
    // A box without a current entry gives -1, which becomes 0; an index of 3 would become 2. The
    // cast therefore stays within 0 to 2. Both sub-filters are read even when their box is
    // disabled.
    s.priceSubFilter = SubFilter(std::clamp(m_c.showPrice->currentIndex(), 0, 2));
    s.stockSubFilter = SubFilter(std::clamp(m_c.showDigit->currentIndex(), 0, 2));
    s.uniqueKeysOnly = m_c.noShowOnly->isChecked();
    s.ignoreKeyCheck = m_c.ignoreKeyCheck->isChecked();
    s.noOuterIdDownload = m_c.noOuterId->isChecked();
    s.account = m_shell.currentAccount();
    s.keyword = keyword;
    s.searchInField = m_c.searchOnly->isChecked();
    // The same guard for the field list: -1 becomes 0, and 9 would become 6.
    s.searchField = SearchField(std::clamp(m_c.fields->currentIndex(), 0, 6));
    s.formula = m_formula.settings();
    return s;
}

// False means refused and nothing touched. True means the request was taken, even when the read
// then stopped early and left the list empty. The keyword is expected trimmed, since it is
// compared with the trimmed text of the box.
bool MatchedViewController::reload(const QString &keyword)
{
    // A reload waiting for its worker runs the window's events, one of which
    // may ask for another: refused, as while a panel shows.
    if (busy() || m_reloading)
        return false;
    // The keyword box shows the keyword the list is filtered by: a reload
    // without keyword empties it, so an unfiltered list never looks filtered.
    if (m_c.keyword->text().trimmed() != keyword)
        m_c.keyword->setText(keyword);
    const MatchSettings settings = currentSettings(keyword);
    // Recorded before the rows arrive, so a filter click refused during the read goes back to the
    // settings being loaded and not to those of the list before.
    m_inForce = settings;
    // Rows already in the model are tried first; the database is read only when they cannot answer
    // these settings.
    if (serveLoaded(settings))
        return true;
    loadFromDatabase(settings);
    return true;
}

void MatchedViewController::loadFromDatabase(const MatchSettings &settings)
{
    // The guard resets the flag on every way out, an exception included. Without that, one failed
    // read would make reload refuse for good.
    const QScopedValueRollback reloading(m_reloading, true);
    // The old rows go first: the view must never paint a store being filled,
    // and the window repaints its disabled controls over an empty list.
    m_model->clearRows();
    ReloadScope scope(m_shell);
    MatchedRows rows;
    // Fills the local rows, not the model, so an incomplete result never reaches the table. The
    // callback receives the captions for the progress panel.
    const ReloadOutcome outcome = m_view.reload(settings, rows, [this](const QString &caption) {
        m_shell.progress(ShellServices::Side::Target).setCaption(caption);
        // Read on this thread, the window gets its turn at each caption;
        // off it, the reload's own loop runs the window's events.
        if (!m_view.isReadingOffThread())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (outcome.status == ReloadStatus::Shown) {
        showRows(settings, std::move(rows), outcome.totalsLine);
        // Comes after showRows so that the edit count and the row count describe the rows now in
        // the model. serveLoaded later compares against a generation built the same way.
        m_loaded.remember(m_db, settings, CurrentGeneration(m_db, m_model->textEdits()), m_model->rowCount());
    } else {
        // Stopped early: the list stays empty, and its line must not keep
        // counting the rows that were there before.
        setTotals(TotalsLine(m_model->rows(), settings.filter));
    }
}

void MatchedViewController::cancelRefresh()
{
    // One command with two meanings: with no read running it starts a reload without keyword,
    // otherwise it stops the running one.
    if (!m_reloading) {
        reload();
        return;
    }
    // The host has hidden panel 2 already; it shows again until the worker
    // has stopped (within one step), so nothing else starts in between, and
    // the reload ends with the list empty.
    m_view.cancel();
    m_shell.progress(ShellServices::Side::Target).showPanel();
}

// Returns false when the database must be read, true when the list has already been shown from the
// rows at hand.
bool MatchedViewController::serveLoaded(const MatchSettings &settings)
{
    if (m_loaded.answer(settings, CurrentGeneration(m_db, m_model->textEdits()), m_model->rows())
        == LoadedRows::Answer::Fresh) {
        // loadFromDatabase empties the model next and may stop early. Forgetting now keeps
        // m_loaded from describing rows that are gone.
        m_loaded.forget();
        return false;
    }
    // As a reload ends, without its panel and writing nothing.
    MatchedRows rows = m_loaded.serve(settings, m_model->takeRows());
    // Computed before the next line moves rows away.
    const QString totals = TotalsLine(rows, settings.filter);
    showRows(settings, std::move(rows), totals);
    return true;
}

void MatchedViewController::showRows(const MatchSettings &settings, MatchedRows &&rows, const QString &totalsLine)
{
    // Set before the rows are replaced, so the new rows are not painted with the colouring of the
    // previous settings.
    m_model->setColouring(settings.updateMode, settings.filter == DisplayFilter::PriceList);
    m_model->replaceRows(std::move(rows));
    setTotals(totalsLine);
    m_c.updateLabel->setText(TargetUpdateLabel(m_db));
}

void MatchedViewController::clearList()
{
    // Without this, the next reload could try to answer from rows that the following line removes.
    m_loaded.forget();
    m_model->clearRows();
    // A download that fails after this leaves the list empty until the next reload.
    setTotals(TotalsLine(m_model->rows(), currentSettings(QString()).filter));
}

bool MatchedViewController::reloadWithKeyword()
{
    // With \"  shoe \" in the box the keyword is \"shoe\"; reload compares trimmed texts, finds
    // them equal and leaves the typed text as it is.
    return reload(m_c.keyword->text().trimmed());
}

void MatchedViewController::setTotals(const QString &line)
{
    m_c.totals->setText(line);
}

// --- Modes, filters, search ----------------------------------------------------

void MatchedViewController::colourBox(QComboBox *box, int value) const
{
    // The colour is set both in the palette and in a style sheet, because some widget styles do
    // not paint a combo box from its palette.
    const QColor colour = ModeComboColor(value);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Button, colour);
    pal.setColor(QPalette::Base, colour);
    box->setPalette(pal);
    box->setStyleSheet(QStringLiteral("QComboBox { background-color: %1; }").arg(colour.name()));
}

void MatchedViewController::showKeyMode(KeyMode mode)
{
    // The enum value serves as the index, so the entries of the box must stand in the order of
    // KeyMode.
    m_c.keyModeBox->setCurrentIndex(int(mode));
    colourBox(m_c.keyModeBox, int(mode));
}

void MatchedViewController::showStockMode(StockUpdateMode mode)
{
    m_c.stockModeBox->setCurrentIndex(int(mode));
    colourBox(m_c.stockModeBox, int(mode));
}

void MatchedViewController::keyModeChosen(int index)
{
    // Nothing changes while a chain runs or when the user says No: the box
    // shows the mode in force again.
    if (busy() || index < 0 || index >= kKeyModeCount
        || !ConfirmKeyModeChange(m_db, m_prompter, m_modes.keyMode(), KeyMode(index))) {
        // The box already shows the user's choice when activated arrives, so every refusal has to
        // put it back. The busy and range tests stand before the confirmation: no question opens
        // during a chain, and no index outside the enum is cast. Choosing the mode already in
        // force ends here too, without a reload.
        showKeyMode(m_modes.keyMode());
        return;
    }
    // The confirmation has already written the mode to the store; this makes it current in memory.
    // It must precede the reload, because currentSettings reads the mode from m_modes.
    m_modes.setKeyMode(KeyMode(index));
    reloadWithKeyword();
}

void MatchedViewController::stockModeChosen(int index)
{
    // Increment serves as the upper bound, so it must stay the last value of StockUpdateMode; a
    // mode added after it would be refused here.
    if (busy() || index < 0 || index > int(StockUpdateMode::Increment)
        || !ConfirmStockUpdateModeChange(m_db, m_prompter, m_modes.stockMode(), StockUpdateMode(index))) {
        showStockMode(m_modes.stockMode());
        return;
    }
    m_modes.setStockMode(StockUpdateMode(index));
    // showStockMode changes only the box, so the filter captions, the tab text and the bar colour
    // are brought up to date separately.
    applyModeCaptions();
    reloadWithKeyword();
}

void MatchedViewController::loadModes()
{
    // Reads the stored modes and adjusts the captions, but leaves the rows alone.
    m_modes.load(m_db);
    applyModeCaptions();
}

void MatchedViewController::showDifferingRows()
{
    // setChecked alone would move the mark without reloading. If a chain is running, filterClicked
    // refuses and puts the former radio back.
    m_c.filters[int(DisplayFilter::StockDiffers)]->setChecked(true);
    filterClicked();
}

void MatchedViewController::applyModeCaptions()
{
    // The same two filters carry other captions in increment mode: uploaded or not, instead of
    // equal or differing stock. Both branches set every text and colour, so switching back leaves
    // nothing over from the other mode.
    const bool increment = m_modes.stockMode() == StockUpdateMode::Increment;
    m_c.filters[int(DisplayFilter::StockDiffers)]->setText(increment ? QStringLiteral("仅显示未上传增量更新过宝贝")
                                                                     : QStringLiteral("仅显示有库存差异的宝贝"));
    m_c.filters[int(DisplayFilter::StockEqual)]->setText(increment ? QStringLiteral("仅显示已上传增量更新过的宝贝")
                                                                   : QStringLiteral("仅显示无库存差异宝贝"));
    m_c.pages->setTabText(0, increment ? QStringLiteral("目标-店铺宝贝(我的店铺):增量更新")
                                       : QStringLiteral("目标-店铺宝贝(我的店铺)"));
    // Outside increment mode the bar takes the source side's background, so the two filter bars
    // look alike again.
    const QColor colour =
        increment ? ModeComboColor(int(m_modes.stockMode())) : m_c.sourceFilterBar->palette().color(QPalette::Window);
    QPalette pal = m_c.filterBar->palette();
    pal.setColor(QPalette::Window, colour);
    m_c.filterBar->setPalette(pal);
    // A plain widget does not paint its palette's Window colour unless this is on.
    m_c.filterBar->setAutoFillBackground(true);
    // An invalid QColor gives the tab text its default colour back.
    m_c.pages->tabBar()->setTabTextColor(0, increment ? QColor(168, 4, 4) : QColor());
}

void MatchedViewController::filterClicked()
{
    // The radio has already moved when the click arrives, so a refusal must restore the controls
    // and not merely return.
    if (busy()) {
        showFiltersInForce();
        return;
    }
    const bool priceList = m_c.filters[int(DisplayFilter::PriceList)]->isChecked();
    const bool stockList = m_c.filters[int(DisplayFilter::StockList)]->isChecked();
    // Each sub-filter box is usable only under its own filter, and the formula tab is closed under
    // both. Done before the reload, so the controls match the filter while the rows are read.
    m_c.showPrice->setEnabled(priceList);
    m_c.showDigit->setEnabled(stockList);
    if (m_formulaTab >= 0)
        m_c.pages->setTabEnabled(m_formulaTab, !priceList && !stockList);
    reloadWithKeyword();
}

void MatchedViewController::showFiltersInForce()
{
    // A click refused while a chain runs leaves the controls as the list was
    // loaded, as the mode boxes do.
    if (!m_inForce)
        return;
    // The reverse of currentSettings: the filter value is the index of its radio.
    QRadioButton *radio = m_c.filters[size_t(m_inForce->filter)];
    // The blockers last until the function returns and keep the setters below from announcing a
    // change, as nothing new was chosen.
    const QSignalBlocker quietRadio(radio);
    const QSignalBlocker quietPrice(m_c.showPrice);
    const QSignalBlocker quietDigit(m_c.showDigit);
    const QSignalBlocker quietOption(m_c.noShowOnly);
    radio->setChecked(true);
    m_c.showPrice->setCurrentIndex(int(m_inForce->priceSubFilter));
    m_c.showDigit->setCurrentIndex(int(m_inForce->stockSubFilter));
    m_c.noShowOnly->setChecked(m_inForce->uniqueKeysOnly);
}

void MatchedViewController::optionClicked()
{
    // Takes the same path as a filter click, so a refusal also puts the check box back to
    // m_inForce.
    filterClicked();
}

void MatchedViewController::search()
{
    // Unlike a refused filter click, this leaves the typed keyword in the box, ready for another
    // try.
    if (busy())
        return;
    reloadWithKeyword();
}

void MatchedViewController::tabChanged(int index)
{
    // While a panel shows the unsaved formula stays unsaved: the question
    // comes when the tab is left again.
    if (!busy() && m_formula.confirmLeave(m_db, m_prompter)) {
        // The boxes are rewritten from m_formula before the reload, so they show the same values
        // that currentSettings passes on.
        pushFormulaToControls();
        reloadWithKeyword();
    }
    // The price commands belong to the list's tab; elsewhere they rest, and
    // coming back restores what the login had enabled.
    if (m_lastTab == 0 && index != 0)
        m_otherFunctionWasEnabled = m_c.otherFunction->isEnabled();
    // Going from tab 0 to 1 to 2 and back to 0, the state is saved only on the first step. Saving
    // it again between 1 and 2 would store the false set here, and the action would stay disabled
    // on return.
    if (index == 0)
        m_c.otherFunction->setEnabled(m_otherFunctionWasEnabled);
    else
        m_c.otherFunction->setEnabled(false);
    // Set last, since the test above needs the tab that was left.
    m_lastTab = index;
}

// --- Formula tab ----------------------------------------------------------------

void MatchedViewController::bindFormulaControls()
{
    // Edits go from a box through its lambda into m_formula, and pushFormulaToControls goes the
    // other way. The handlers test m_syncingFormula so that a value copied into a box is not taken
    // for an edit.
    auto *digitOn = m_c.formula.quantityOn;
    auto *digitM = m_c.formula.quantityMultiplier;
    auto *digitS = m_c.formula.quantityAddend;
    auto *digit01 = m_c.formula.quantityRound;
    auto *digit02 = m_c.formula.quantityTruncate;
    auto *priceOn = m_c.formula.priceOn;
    auto *priceM = m_c.formula.priceMultiplier;
    auto *priceS = m_c.formula.priceAddend;
    auto *price01 = m_c.formula.priceCents;
    auto *price02 = m_c.formula.priceInteger;
    auto *price03 = m_c.formula.priceTruncate;
    // Fixed notation without regard to the locale: 1.5 with two decimals gives \"1.50\", with a
    // point even where the box displays a comma.
    const auto text = [](QDoubleSpinBox *box) { return QString::number(box->value(), 'f', box->decimals()); };
    // The boxes hold exactly what the formula accepts.
    for (QDoubleSpinBox *box : {digitM, priceM, priceS}) {
        // The decimals come first, because a double spin box rounds its limits to the decimals it
        // has.
        box->setDecimals(2);
        box->setRange(-kFormulaValueLimit, kFormulaValueLimit);
    }
    digitS->setRange(-kQuantityAddendLimit, kQuantityAddendLimit);
    // A value the formula refuses (none the boxes give) is told and undone.
    const auto refused = [this](FormulaField field, const QString &value) {
        m_prompter.warn(FormulaFieldProblem(field, value) + QLatin1Char('.'), QStringLiteral("提示"));
        pushFormulaToControls();
    };

    // The enabled lines follow the check box during a push as well; only the write to m_formula is
    // skipped then.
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
    // Builds one slot per radio. Going from round to truncate makes both radios emit toggled: the
    // one switched off passes false and is ignored, the one switched on stores its rounding.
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
    // The busy test is a lambda, so it is made at the click and not once while connecting.
    connect(m_c.formula.save, &QPushButton::clicked, this,
            UnlessBusy([this] { return busy(); }, [this] { m_formula.saveAndConfirm(m_db, m_prompter); }));
}

void MatchedViewController::updateFormulaLines()
{
    // The two check boxes themselves are not in the lists below; disabling them would leave no way
    // to switch a formula on again.
    const bool digitOn = m_c.formula.quantityOn->isChecked();
    const FormulaControls &c = m_c.formula;
    for (QWidget *w : std::initializer_list<QWidget *>{c.quantityLabel, c.quantityMultiplier, c.quantityAddend,
                                                       c.quantityRound, c.quantityTruncate})
        w->setEnabled(digitOn);
    const bool priceOn = m_c.formula.priceOn->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{c.priceLabel, c.priceMultiplier, c.priceAddend, c.priceCents,
                                                       c.priceInteger, c.priceTruncate})
        w->setEnabled(priceOn);
    if (m_formulaTab >= 0)
        m_c.pages->setTabText(m_formulaTab, m_formula.tabCaption());
}

void MatchedViewController::pushFormulaToControls()
{
    // The flag covers the whole copy. Without it the first box to change would write back into
    // m_formula while the others still show old values.
    const FormulaSettings &f = m_formula.settings();
    m_syncingFormula = true;
    m_c.formula.quantityOn->setChecked(f.quantity.enabled);
    m_c.formula.quantityMultiplier->setValue(f.quantity.multiplier());
    // The spin box takes whole numbers, hence the cast.
    m_c.formula.quantityAddend->setValue(int(f.quantity.addend()));
    (f.quantity.rounding == QuantityRounding::Round ? m_c.formula.quantityRound : m_c.formula.quantityTruncate)
        ->setChecked(true);
    m_c.formula.priceOn->setChecked(f.price.enabled);
    m_c.formula.priceMultiplier->setValue(f.price.multiplier());
    m_c.formula.priceAddend->setValue(f.price.addend());
    (f.price.rounding == PriceRounding::Cents     ? m_c.formula.priceCents
     : f.price.rounding == PriceRounding::Integer ? m_c.formula.priceInteger
                                                  : m_c.formula.priceTruncate)
        ->setChecked(true);
    // Lowered before the lines are updated. The explicit call below is needed because a check box
    // set to the state it already has emits no toggled.
    m_syncingFormula = false;
    updateFormulaLines();
}

void MatchedViewController::loadFormula()
{
    // Formula first, boxes second; the rows are not recomputed here.
    m_formula.load(m_db, &m_prompter);
    pushFormulaToControls();
}

// --- Popup menu -----------------------------------------------------------------

void MatchedViewController::buildPopupMenu()
{
    // The list is the parent and deletes the menu with itself.
    m_popup = new QMenu(m_c.list);
    m_popup->setObjectName(names::matchedView::mnuObjectList);
    // Creates an entry, names it and connects it. The slot is a generic parameter, so plain
    // lambdas and guarded commands both fit.
    auto add = [this](QMenu *menu, QLatin1StringView name, const QString &caption, auto slot) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // The check marks are the work queue of the update chains, and the rows
    // are what a download is filling: neither changes while a panel shows.
    const auto changing = [this](auto command) { return UnlessBusy([this] { return busy(); }, command); };
    // Not wrapped in changing, as it touches only the selection; the copy and export entries are
    // left unwrapped too, since they only read rows.
    add(m_popup, names::matchedView::actObjectSelectAll, QStringLiteral("全选(&A)"), [this] { selectAll(); });
    add(m_popup, names::matchedView::actObjectCheckAll, QStringLiteral("勾选所有(&Q)"),
        changing([this] { checkAll(true); }));
    add(m_popup, names::matchedView::actObjectUncheckAll, QStringLiteral("所有不勾选"),
        changing([this] { checkAll(false); }));
    add(m_popup, names::matchedView::actObjectCheckSelected, QStringLiteral("选中-勾选"),
        changing([this] { checkSelected(true); }));
    add(m_popup, names::matchedView::actObjectUncheckSelected, QStringLiteral("选中-取消勾选"),
        changing([this] { checkSelected(false); }));
    m_popup->addSeparator();
    QMenu *copy = m_popup->addMenu(QStringLiteral("复制文本"));
    copy->setObjectName(names::matchedView::mnuObjectCopy);
    for (const auto &entry : kCopyEntries) {
        QAction *action = copy->addAction(QString::fromUtf8(entry.caption));
        // The number comes from the column, not from the place in the table: an entry for column 5
        // is numbered 4. Reordering kCopyEntries therefore keeps the names.
        action->setObjectName(names::numbered(names::matchedView::actObjectCopyN, entry.column - 1));
        // Copied into a local so that the lambda holds the number itself and not a reference to
        // the loop's entry.
        const int column = entry.column;
        connect(action, &QAction::triggered, this, [this, column] { copyColumn(column); });
    }
    add(m_popup, names::matchedView::actObjectCopyUrl, QStringLiteral("复制URL链接"), [this] { copyItemUrls(); });
    add(m_popup, names::matchedView::actObjectOpenPage, QStringLiteral("打开所选项网页地址(&T)"),
        [this] { openItemPage(); });
    m_popup->addSeparator();
    QMenu *exportMenu = m_popup->addMenu(QStringLiteral("导出(&E)"));
    exportMenu->setObjectName(names::matchedView::mnuObjectExport);
    add(exportMenu, names::matchedView::actObjectSaveSelected, QStringLiteral("选中项另存为(&S)..."),
        [this] { exportRows(true); });
    add(m_popup, names::matchedView::actObjectExportList, QStringLiteral("导出列表数据(&E)..."),
        [this] { exportRows(false); });
    m_popup->addSeparator();
    add(m_popup, names::matchedView::actObjectDelete, QStringLiteral("删除选中项(&D)"),
        changing([this] { deleteSelected(); }));
    m_popup->addSeparator();
    // The check tools and the data viewer are theirs to connect.
    m_toolEntries.checkStats = m_popup->addAction(QStringLiteral("源与目标宝贝检查统计工具"));
    m_toolEntries.checkStats->setObjectName(names::matchedView::actObjectCheckStats);
    m_toolEntries.keyCheck = m_popup->addAction(QStringLiteral("关联值自动检查工具"));
    m_toolEntries.keyCheck->setObjectName(names::matchedView::actObjectKeyCheck);
    QMenu *advanced = m_popup->addMenu(QStringLiteral("高级功能"));
    advanced->setObjectName(names::matchedView::mnuObjectAdvanced);
    m_toolEntries.showData = advanced->addAction(QStringLiteral("查看目标店铺当前用户所有已下载的数据"));
    m_toolEntries.showData->setObjectName(names::matchedView::actObjectShowData);
    add(advanced, names::matchedView::actObjectClearAccount, QStringLiteral("清空目标店铺当前用户所有已下载的数据"),
        changing([this] { clearAccountData(); }));

    // Without this policy the list would not emit customContextMenuRequested.
    m_c.list->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as this table the position is given in viewport coordinates; mapping
    // it from the list itself would shift the menu by the header's size.
    connect(m_c.list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popup->popup(m_c.list->viewport()->mapToGlobal(pos)); });
}

QList<int> MatchedViewController::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_c.list->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model promises no order. If row 7 is picked before row 2, the result is still
    // 2, 7, so copies follow the list and first() is the topmost row. The numbers hold only until
    // the rows are sorted, deleted or reloaded.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void MatchedViewController::selectAll()
{
    m_c.list->selectAll();
}

void MatchedViewController::checkAll(bool checked)
{
    // Applies to the rows in the model whatever is selected: check marks and selection are
    // separate things.
    m_model->setAllChecked(checked);
}

void MatchedViewController::checkSelected(bool checked)
{
    m_model->setRowsChecked(selectedRows(), checked);
}

void MatchedViewController::deleteSelected()
{
    // Taken once before the deletion, because row numbers shift when rows go and the test for an
    // empty selection below still needs the original list.
    const QList<int> rows = selectedRows();
    const bool deleted = m_model->deleteRows(m_db, m_prompter, rows);
    if (rows.isEmpty())
        m_c.list->setFocus();
    // Counts what the model holds after the deletion: 40 rows less 3 gives \" 当前显示共 37 项\". After
    // a refusal the line stays as it was.
    if (deleted)
        setTotals(QStringLiteral(" 当前显示共 %1 项").arg(m_model->rowCount()));
}

void MatchedViewController::clearAccountData()
{
    // Read once, before the prompter is involved, so one account name serves the whole command.
    const QString account = m_shell.currentAccount();
    if (!m_model->clearAccount(m_db, m_prompter, account))
        return;
    // Reached only after a successful clearing; otherwise the quota and the totals line stay
    // untouched.
    m_shell.refreshQuota();
    setTotals(QStringLiteral(" 当前显示共 ") + QStringLiteral("0") + QStringLiteral(" 项"));
}

void MatchedViewController::copyColumn(int column)
{
    QStringList values;
    for (int row : selectedRows())
        values << m_model->text(row, column);
    const QString text = values.join(QStringLiteral("\r\n"));
    // An empty result leaves the clipboard alone, which covers no selection as well as a single
    // empty cell. Two empty cells still give one line break, and that is copied.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void MatchedViewController::copyItemUrls()
{
    QStringList urls;
    for (int row : selectedRows())
        urls << itemPageUrl(m_model->text(row, MatchedRows::NumIid));
    // One address per selected row, in list order; rows sharing an item ID repeat its address.
    const QString text = urls.join(QStringLiteral("\r\n"));
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void MatchedViewController::openItemPage()
{
    // Of several selected rows only the topmost is opened, since selectedRows is sorted.
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    m_shell.openUrl(QUrl(itemPageUrl(m_model->text(rows.first(), MatchedRows::NumIid))));
}

void MatchedViewController::exportRows(bool selectedOnly)
{
    // Both menu entries share this call and differ in captions and row list. The column count
    // includes the columns hidden for having width 0. Cells are fetched through the callback from
    // the model, so the export carries the text the copy commands would give.
    ExportCsv(m_prompter,
              {selectedOnly ? QStringLiteral("选中项另存为") : QStringLiteral("导出列表数据"),
               QStringLiteral("tExport"), MatchedRowsModel::captions(), MatchedRowsModel::kShownColumns,
               selectedOnly ? QStringLiteral("完成选中项另存为,请确认.") : QStringLiteral("完成导出列表数据,请确认.")},
              selectedOnly ? selectedRows() : RowRange(m_model->rowCount()),
              [this](int row, int column) { return m_model->text(row, column); });
}

void MatchedViewController::headerClicked(int column)
{
    // One direction is kept for the whole list and not per column, so a click on another column
    // carries on from the last click. Sorting moves rows, so row numbers taken earlier no longer
    // hold.
    m_model->sortByColumn(column, m_sortDirection.takeDescending());
}

} // namespace yq
