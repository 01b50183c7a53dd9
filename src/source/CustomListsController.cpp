/*
 * Builds the controls of the custom price page and the custom stock page and ties them to two
 * CustomList objects and one importer. Buttons, check boxes, page switches and menu entries end in
 * a query read from the controls at that moment, which the matching list loads into the model its
 * table shows. Both tables share one popup menu, whose page-specific entries are shown or hidden
 * as the current page changes. The constructor builds the pages first, then the menu, which
 * captures their tables, and loads a list last, once shell, query sources and hooks are set. A
 * finished source import takes another path: it resets the source filter and calls the hooks
 * handed in by the owner.
 */
#include "source/CustomListsController.h"
#include "store/ObjectNames.h"

#include "matching/MatchModes.h"
#include "store/ShellServices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace yq {

namespace {

// Returns the same pointer with its concrete type, so a widget can be created, named and stored in
// one expression. T is deduced from the argument: a QPushButton goes in and comes back as a
// QPushButton, with no cast.
template<typename T> T *named(T *widget, QLatin1StringView name)
{
    widget->setObjectName(name);
    return widget;
}

// Flat button styled as a hyperlink. It stays a QPushButton, so callers connect its clicked signal
// as for the other buttons.
QPushButton *linkButton(QLatin1StringView name, QWidget *parent)
{
    auto *button = named(new QPushButton(QStringLiteral("下载导入格式模版"), parent), name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: #0000ff; text-decoration: underline; border: none; }"));
    return button;
}

// Table setup shared by both lists. Whole-row selection matters beyond looks: selectedRows() asks
// the selection model for fully selected rows, and with single-cell selection it would find none.
QTableView *listView(QLatin1StringView name, const QString &accessibleName, QWidget *parent)
{
    auto *view = named(new QTableView(parent), name);
    view->setAccessibleName(accessibleName);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No editing in the cells: changes go through the menu's edit entries, which call
    // CustomList::editField.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(false); // the rows carry their own tints
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setDefaultSectionSize(18);
    view->horizontalHeader()->setHighlightSections(false);
    // The header emits sectionClicked for clickable sections only, and bindList hangs the column
    // sort on that signal.
    view->horizontalHeader()->setSectionsClickable(true);
    return view;
}

// The zero text is a starting value that stands until the list's first textsChanged signal
// replaces it.
QLabel *totalLine(QLatin1StringView name, QWidget *parent)
{
    auto *label = named(new QLabel(QStringLiteral(" 当前显示共 0 项"), parent), name);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumHeight(22);
    return label;
}

void putOnClipboard(const QString &text)
{
    // An empty result leaves the clipboard as it was.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

// A widget can have one layout, so an existing vertical layout is reused and new content goes
// below what it already holds. The cast also gives null for a page with no layout, which leads to
// a new one.
QVBoxLayout *pageLayout(QWidget *page)
{
    auto *layout = qobject_cast<QVBoxLayout *>(page->layout());
    if (!layout)
        layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

// The two lists and the importer are given the same source-side progress panel. Order matters in
// the body: the menu captures the table pointers, so the pages come before it, and pageChanged at
// the end needs the menu entries as well as the shell.
CustomListsController::CustomListsController(const CustomListsControls &controls, Database &db, Prompter &prompter,
                                             ShellServices &shell, const MatchModes &modes, Hooks hooks,
                                             QObject *parent)
    : QObject(parent)
    , m_c(controls)
    , m_shell(shell)
    , m_modes(modes)
    , m_hooks(std::move(hooks))
    , m_price(CustomListKind::Price, db, prompter, shell.progress(ShellServices::Side::Source))
    , m_stock(CustomListKind::Stock, db, prompter, shell.progress(ShellServices::Side::Source))
    , m_import(db, prompter, shell.progress(ShellServices::Side::Source))
{
    m_pages = m_c.pages;
    m_pricePage = m_c.pricePage;
    m_stockPage = m_c.stockPage;
    // If either page is missing, both are replaced by hidden widgets. After this block both
    // pointers are set, so the build functions and the page comparisons need no null checks.
    if (!m_pricePage || !m_stockPage) {
        // A window without the pages still gets working lists (tests, tools).
        m_pricePage = new QWidget(m_c.window);
        m_stockPage = new QWidget(m_c.window);
        m_pricePage->hide();
        m_stockPage->hide();
    }
    buildPricePage(m_pricePage);
    buildStockPage(m_stockPage);
    buildPopupMenu();
    buildSourceImportButton();

    for (CustomList *list : {&m_price, &m_stock})
        list->setShell(&m_shell);
    // These callbacks serve CustomList::reload, which reads the controls again by itself.
    // loadPrice and loadStock pass their query directly instead.
    m_price.setQuerySource([this] { return priceQuery(); });
    m_stock.setQuerySource([this] { return stockQuery(); });
    m_import.setShell(&m_shell);
    // After a price or stock import the list is reloaded without the keyword; otherwise imported
    // rows that don't match the text still in the search box would stay out of sight.
    m_import.setHooks(ImportFormat::PriceList, {[this] { m_price.reload(false); }, {}});
    m_import.setHooks(ImportFormat::StockList, {[this] { m_stock.reload(false); }, {}});
    // The list formats fill the first hook and the source formats the second. The hooks are set by
    // position, so swapping the two braces would compile and attach the callback to the wrong one.
    const SourceImport::Hooks sourceHooks{{}, [this] { afterSourceImport(); }};
    m_import.setHooks(ImportFormat::SourceByColorSize, sourceHooks);
    m_import.setHooks(ImportFormat::SourceBySkuOuterId, sourceHooks);

    if (m_pages) {
        connect(m_pages, &QTabWidget::currentChanged, this, &CustomListsController::pageChanged);
        // Connecting emits nothing for the page that is already current, so the first menu setup
        // and the first load are started by hand.
        pageChanged(m_pages->currentIndex());
    }
    if (QAction *refresh = m_c.refresh) {
        // Here the keyword and the check box both count, because the load functions read all
        // controls. The popup menu's refresh entry differs: it reloads without the keyword. With
        // neither custom page current, the action does nothing here.
        connect(refresh, &QAction::triggered, this, [this] {
            const int page = m_pages ? m_pages->indexOf(m_pages->currentWidget()) : -1;
            if (m_pages && m_pages->widget(page) == m_pricePage)
                loadPrice();
            else if (m_pages && m_pages->widget(page) == m_stockPage)
                loadStock();
        });
    }
}

// The price keyword is trimmed, so a box holding just spaces gives an empty keyword. The current
// account is asked for on each call, so a later account switch takes effect at the next load.
CustomListQuery CustomListsController::priceQuery() const
{
    CustomListQuery query;
    query.keyword = m_priceKeyword->text().trimmed();
    query.notInTarget = m_priceNotInTarget->isChecked();
    query.account = m_shell.currentAccount();
    return query;
}

// The keyword goes in untrimmed, unlike the price query: " A1" is searched with its leading space.
// The key mode, not the account, accompanies the "not in target" filter here.
CustomListQuery CustomListsController::stockQuery() const
{
    CustomListQuery query;
    query.keyword = m_stockKeyword->text();
    query.notInTarget = m_stockNotInTarget->isChecked();
    query.keyMode = int(m_modes.keyMode());
    return query;
}

// Slot for the search button, Return and the check box, and also called on page changes. load
// reports false when it is refused because a panel is showing; that result is dropped, so the
// request is not repeated later.
void CustomListsController::loadPrice()
{
    m_price.load(priceQuery());
}

void CustomListsController::loadStock()
{
    m_stock.load(stockQuery());
}

// Connects one table with its list and total line. It may run before the popup exists, because the
// context menu lambda reads m_popup when the user right-clicks, not when it is created.
void CustomListsController::bindList(QTableView *view, CustomList &list, QLabel *total)
{
    // The model must come first: the header has no sections without it, so a column width set
    // earlier would be lost.
    view->setModel(&list.model());
    view->setColumnWidth(0, 50);
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, &list, &CustomList::sortByColumn);
    // The label is the context object, so the connection ends with it. The captured list is the
    // sender itself and is therefore alive whenever the lambda runs.
    connect(&list, &CustomList::textsChanged, total, [total, &list] { total->setText(list.totalText()); });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as a table the reported position is in viewport coordinates. Mapping
    // it from the view instead would shift the menu by the height of the header.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &at) { m_popup->popup(view->viewport()->mapToGlobal(at)); });
}

void CustomListsController::buildPricePage(QWidget *page)
{
    QVBoxLayout *layout = pageLayout(page);
    auto *bar = named(new QWidget(page), names::customLists::PanelPriceTop);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    auto *importButton =
        named(new QPushButton(QStringLiteral("导入商品价格列表..."), bar), names::customLists::Import_Price);
    m_priceTitle = named(new QCheckBox(QStringLiteral("有标题"), bar), names::customLists::hastitle_Price);
    m_priceTitle->setChecked(true);
    m_priceAppend = named(new QCheckBox(QStringLiteral("追加模式"), bar), names::customLists::chkAppend);
    QPushButton *templ = linkButton(names::customLists::lblPriceTemplate, bar);
    m_priceKeyword = named(new QLineEdit(bar), names::customLists::SourceKeywordPrice);
    m_priceKeyword->setAccessibleName(QStringLiteral("关键字"));
    m_priceKeyword->setMaximumWidth(160);
    auto *search = named(new QPushButton(QStringLiteral("搜索"), bar), names::customLists::SourcePriceSearch);
    m_priceNotInTarget =
        named(new QCheckBox(QStringLiteral("仅显示目标列表没有的商品"), bar), names::customLists::chkShowPriceList);
    for (QWidget *w : std::initializer_list<QWidget *>{importButton, m_priceTitle, m_priceAppend, templ})
        row->addWidget(w);
    row->addSpacing(12);
    row->addWidget(named(new QLabel(QStringLiteral("关键字:"), bar), names::customLists::lblPriceKeyword));
    row->addWidget(m_priceKeyword);
    row->addWidget(search);
    row->addWidget(m_priceNotInTarget);
    row->addStretch(1);
    layout->addWidget(bar);

    m_priceView = listView(names::customLists::RzListViewPrice, QStringLiteral("自宝义商品价格列表"), page);
    // The stretch factor gives the table the spare height; the bar above and the total line below
    // keep their own.
    layout->addWidget(m_priceView, 1);
    QLabel *total = totalLine(names::customLists::PanelSource_Total_Price, page);
    layout->addWidget(total);
    bindList(m_priceView, m_price, total);
    // Column 0 is the running number, so column 1 is sub-item 0, the code, which needs more room.
    m_priceView->setColumnWidth(1, 220);

    connect(importButton, &QPushButton::clicked, this, [this] {
        // The flags go by position, title row first and append second. Both are bool, so the
        // compiler would not notice a swap. They are read at the click, not when the page is
        // built.
        m_import.run(ImportFormat::PriceList, {m_priceTitle->isChecked(), m_priceAppend->isChecked()});
    });
    connect(templ, &QPushButton::clicked, this, [this] { m_import.saveTemplate(ImportFormat::PriceList); });
    connect(search, &QPushButton::clicked, this, &CustomListsController::loadPrice);
    connect(m_priceKeyword, &QLineEdit::returnPressed, this, &CustomListsController::loadPrice);
    // Toggling loads at once, together with whatever keyword is in the box at that time, even if
    // it has not been searched for yet.
    connect(m_priceNotInTarget, &QCheckBox::toggled, this, &CustomListsController::loadPrice);
}

void CustomListsController::buildStockPage(QWidget *page)
{
    QVBoxLayout *layout = pageLayout(page);
    auto *bar = named(new QWidget(page), names::customLists::PanelStockTop);
    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    // Both row layouts start without a parent and pass to the outer layout through addLayout. The
    // widgets themselves are children of the bar.
    auto *first = new QHBoxLayout;
    auto *second = new QHBoxLayout;
    rows->addLayout(first);
    rows->addLayout(second);

    auto *importButton =
        named(new QPushButton(QStringLiteral("导入商品库存列表"), bar), names::customLists::ImportStock);
    m_stockTitle = named(new QCheckBox(QStringLiteral("有标题"), bar), names::customLists::HasTitle);
    m_stockTitle->setChecked(true);
    m_stockAppend = named(new QCheckBox(QStringLiteral("追加"), bar), names::customLists::appendStock);
    QPushButton *templ = linkButton(names::customLists::lblStockTemplate, bar);
    auto *merge = named(new QPushButton(QStringLiteral("合并重复行"), bar), names::customLists::btnMergeStock);
    auto *zero =
        named(new QPushButton(QStringLiteral("根据关联生成库存数量为0 数据"), bar), names::customLists::btnZeroStock);
    m_filterText = named(new QLineEdit(bar), names::customLists::filtertext);
    m_filterText->setPlaceholderText(QStringLiteral("关联生成限制条件即标题包含此关键字"));
    // The placeholder vanishes once something is typed, and the narrow field may cut it off, so
    // the tooltip keeps the hint readable.
    m_filterText->setToolTip(m_filterText->placeholderText());
    m_filterText->setAccessibleName(m_filterText->placeholderText());
    m_filterText->setMaximumWidth(200);
    for (QWidget *w :
         std::initializer_list<QWidget *>{importButton, m_stockTitle, m_stockAppend, templ, merge, zero, m_filterText})
        first->addWidget(w);
    first->addStretch(1);

    m_stockKeyword = named(new QLineEdit(bar), names::customLists::SourceKeywordStock);
    m_stockKeyword->setAccessibleName(QStringLiteral("关键字"));
    m_stockKeyword->setMaximumWidth(160);
    auto *search = named(new QPushButton(QStringLiteral("搜索"), bar), names::customLists::SourceStockSearch);
    m_stockNotInTarget =
        named(new QCheckBox(QStringLiteral("仅显示不在目标店铺的商品"), bar), names::customLists::chkExists);
    second->addWidget(named(new QLabel(QStringLiteral("关键字:"), bar), names::customLists::lblStockKeyword));
    second->addWidget(m_stockKeyword);
    second->addWidget(search);
    second->addWidget(m_stockNotInTarget);
    second->addStretch(1);
    layout->addWidget(bar);

    m_stockView = listView(names::customLists::RzListViewStock, QStringLiteral("自宝义商品库存列表"), page);
    layout->addWidget(m_stockView, 1);
    QLabel *total = totalLine(names::customLists::PanelSource_Total_Stock, page);
    layout->addWidget(total);
    bindList(m_stockView, m_stock, total);

    connect(importButton, &QPushButton::clicked, this, [this] {
        m_import.run(ImportFormat::StockList, {m_stockTitle->isChecked(), m_stockAppend->isChecked()});
    });
    connect(templ, &QPushButton::clicked, this, [this] { m_import.saveTemplate(ImportFormat::StockList); });
    connect(merge, &QPushButton::clicked, &m_stock, &CustomList::mergeDuplicates);
    connect(zero, &QPushButton::clicked, this, [this] {
        // The limiting text comes from its own field, not from the search keyword, and is passed
        // on untrimmed.
        m_stock.generateZeroRows(int(m_modes.keyMode()), m_shell.currentAccount(), m_filterText->text());
    });
    // "仅显示不在目标店铺的商品" takes effect at the next load.
    connect(search, &QPushButton::clicked, this, &CustomListsController::loadStock);
}

// One menu serves both tables. Entries belonging to one list are also collected in m_priceEntries
// or m_stockEntries, which pageChanged shows or hides. Entries in neither collection, such as
// select all, refresh and delete, work out the visible list when triggered. A new list-specific
// entry must join its collection, or it would appear on both pages.
void CustomListsController::buildPopupMenu()
{
    m_popup = named(new QMenu(m_c.window), names::customLists::PopupMenuSourcePrice);
    const auto add = [this](QMenu *menu, QLatin1StringView name, const QString &caption) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    connect(add(m_popup, names::customLists::mnuCustomSelectAll, QStringLiteral("全选(&A)")), &QAction::triggered, this,
            [this] {
                if (QTableView *view = visibleView())
                    view->selectAll();
            });
    connect(add(m_popup, names::customLists::mnuCustomRefresh, QStringLiteral("刷新(&F)")), &QAction::triggered, this,
            [this] { visibleList().reload(false); });
    m_popup->addSeparator();

    // subItem counts the text columns from 0, one less than the model column because column 0
    // holds the running number. The price entry with subItem 1 therefore copies model column 2.
    const struct {
        QLatin1StringView name;
        const char *caption;
        int subItem;
        bool price;
    } copies[] = {{names::customLists::mnuPriceCopyOuterId, "复制商家编码", 0, true},
                  {names::customLists::mnuPriceCopyPrice, "复制价格", 1, true},
                  {names::customLists::mnuStockCopyOuterId, "复制主商家编码", 0, false},
                  {names::customLists::mnuStockCopyColor, "复制颜色", 1, false},
                  {names::customLists::mnuStockCopySku, "复制SKU(尺码)", 2, false},
                  {names::customLists::mnuStockCopySkuOuterId, "复制SKU商家编码", 3, false},
                  {names::customLists::mnuStockCopyOldCode, "复制货号", 4, false}};
    for (const auto &c : copies) {
        QAction *action = add(m_popup, c.name, QString::fromUtf8(c.caption));
        CustomList *list = c.price ? &m_price : &m_stock;
        QTableView *view = c.price ? m_priceView : m_stockView;
        // The lambda takes copies of the number and pointers. Capturing the loop variable by
        // reference would leave it pointing into a local array that is gone when the menu is used.
        const int subItem = c.subItem;
        connect(action, &QAction::triggered, this,
                [this, list, view, subItem] { putOnClipboard(list->copyText(selectedRows(view), subItem)); });
        (c.price ? m_priceEntries : m_stockEntries) << action;
    }
    // Each collection gets its own separator, so the line disappears together with the entries
    // above it.
    m_priceEntries << m_popup->addSeparator();
    m_stockEntries << m_popup->addSeparator();

    // The numbers in the object names don't follow the columns: NEditStock06 edits sub-item 4 and
    // NEditStock05 sub-item 5. The subItem value decides which field is changed.
    const struct {
        QLatin1StringView name;
        const char *caption;
        int subItem;
        bool price;
    } edits[] = {{names::customLists::NEditPrice01, "修改主商家编码", 0, true},
                 {names::customLists::NEditPrice02, "修改价格", 1, true},
                 {names::customLists::NEditStock01, "修改主商家编码", 0, false},
                 {names::customLists::NEditStock02, "修改颜色", 1, false},
                 {names::customLists::NEditStock03, "修改SKU(尺码)", 2, false},
                 {names::customLists::NEditStock04, "修改SKU商家编码", 3, false},
                 {names::customLists::NEditStock06, "修改货号", 4, false},
                 {names::customLists::NEditStock05, "修改数量", 5, false}};
    for (const auto &e : edits) {
        QAction *action = add(m_popup, e.name, QString::fromUtf8(e.caption));
        CustomList *list = e.price ? &m_price : &m_stock;
        QTableView *view = e.price ? m_priceView : m_stockView;
        const int subItem = e.subItem;
        connect(action, &QAction::triggered, this, [this, list, view, subItem] {
            const QList<int> rows = selectedRows(view);
            // One row is edited even if several are selected. selectedRows sorts ascending, so
            // with rows 7, 3 and 5 selected it is row 3. An empty selection is passed on as -1,
            // for editField to deal with.
            list->editField(rows.isEmpty() ? -1 : rows.first(), subItem);
        });
        (e.price ? m_priceEntries : m_stockEntries) << action;
    }
    m_popup->addSeparator();

    connect(add(m_popup, names::customLists::mnuCustomDelete, QStringLiteral("删除选中项(&D)")), &QAction::triggered,
            this, [this] {
                QTableView *view = visibleView();
                if (!view)
                    return;
                // The focused row is separate from the selection: a table can have a current cell
                // with nothing selected. Without one, -1 is passed, and a false result from
                // deleteRows moves the focus to the table.
                const QModelIndex current = view->currentIndex();
                if (!visibleList().deleteRows(selectedRows(view), current.isValid() ? current.row() : -1))
                    view->setFocus();
            });
    // Export and clear exist once per list and are connected straight to their own CustomList, so
    // they don't depend on which page is visible.
    QAction *priceExport =
        add(m_popup, names::customLists::mnuPriceExport, QStringLiteral("导出自定义商品价格列表数据..."));
    connect(priceExport, &QAction::triggered, &m_price, &CustomList::exportList);
    QAction *stockExport =
        add(m_popup, names::customLists::mnuStockExport, QStringLiteral("导出自定义商品库存列表数据..."));
    connect(stockExport, &QAction::triggered, &m_stock, &CustomList::exportList);
    m_priceEntries << priceExport;
    m_stockEntries << stockExport;
    m_popup->addSeparator();
    QAction *priceClear = add(m_popup, names::customLists::mnuPriceClear, QStringLiteral("清空自定义商品价格表"));
    connect(priceClear, &QAction::triggered, &m_price, &CustomList::clearAll);
    QAction *stockClear = add(m_popup, names::customLists::mnuStockClear, QStringLiteral("清空自定义商品库存列表"));
    connect(stockClear, &QAction::triggered, &m_stock, &CustomList::clearAll);
    m_priceEntries << priceClear;
    m_stockEntries << stockClear;
}

// The button is a child of the toolbar, or of the window without one, but is not added through the
// toolbar's addWidget.
void CustomListsController::buildSourceImportButton()
{
    // Created hidden; nothing in the program shows it.
    QWidget *parent = m_c.sourceToolbar ? static_cast<QWidget *>(m_c.sourceToolbar) : m_c.window;
    m_fromFile = named(new QToolButton(parent), names::customLists::FromFile);
    m_fromFile->setText(QStringLiteral("从文件获取源宝贝库存数据"));
    // The button has two parts in this mode: the arrow opens the menu, while the main part emits
    // clicked and runs the same format as the first menu entry.
    m_fromFile->setPopupMode(QToolButton::MenuButtonPopup);
    // setMenu does not take ownership, so the button is made the menu's parent and deletes it
    // along with itself.
    auto *menu = named(new QMenu(m_fromFile), names::customLists::FromFileMenu);
    QAction *byColorSize = menu->addAction(QStringLiteral("\"主商家编码+颜色+SKU(尺码)\"格式..."));
    byColorSize->setObjectName(names::customLists::FromFileColorSize);
    QAction *bySkuOuterId = menu->addAction(QStringLiteral("\"SKU商家编码\" 格式..."));
    bySkuOuterId->setObjectName(names::customLists::SKU6);
    m_fromFile->setMenu(menu);
    m_fromFile->hide();
    connect(m_fromFile, &QToolButton::clicked, this, [this] { m_import.run(ImportFormat::SourceByColorSize); });
    connect(byColorSize, &QAction::triggered, this, [this] { m_import.run(ImportFormat::SourceByColorSize); });
    connect(bySkuOuterId, &QAction::triggered, this, [this] { m_import.run(ImportFormat::SourceBySkuOuterId); });
}

// Runs as the hook for both source formats. The filter is switched before the refresh, so that a
// refresh reading it finds the new state. The source side comes before the target side, and either
// hook may be unset.
void CustomListsController::afterSourceImport()
{
    // Filter "显示所有", without the load its toggle would start.
    if (QRadioButton *all = m_c.showAllSources) {
        // The previous blocking state is kept and restored rather than simply cleared, so a block
        // already set by a caller survives this function.
        const bool blocked = all->blockSignals(true);
        all->setChecked(true);
        all->blockSignals(blocked);
    }
    if (m_hooks.refreshSource)
        m_hooks.refreshSource();
    if (m_hooks.reloadTargetView)
        m_hooks.reloadTargetView();
}

// An index of -1, as for a tab widget without pages, gives a null page. It matches neither custom
// page, so both entry groups are hidden and nothing is loaded. The same happens for other tabs.
void CustomListsController::pageChanged(int index)
{
    QWidget *page = m_pages ? m_pages->widget(index) : nullptr;
    const bool price = page == m_pricePage;
    const bool stock = page == m_stockPage;
    for (QAction *action : std::as_const(m_priceEntries))
        action->setVisible(price);
    for (QAction *action : std::as_const(m_stockEntries))
        action->setVisible(stock);
    // Switching to a page loads its list again, so changes made elsewhere in the meantime can show
    // up.
    if (price)
        loadPrice();
    else if (stock)
        loadStock();
}

// Falls back to the price list when the stock page is not current, including when there are no
// tabs. Callers that must not act in that case check visibleView first, as the delete entry does.
CustomList &CustomListsController::visibleList()
{
    return m_pages && m_pages->currentWidget() == m_stockPage ? m_stock : m_price;
}

// Null means that neither custom list is in front; callers must test for it.
QTableView *CustomListsController::visibleView() const
{
    if (!m_pages)
        return nullptr;
    if (m_pages->currentWidget() == m_pricePage)
        return m_priceView;
    if (m_pages->currentWidget() == m_stockPage)
        return m_stockView;
    return nullptr;
}

// Returns model row numbers in ascending order. The selection model gives no promise about order,
// and both the edit entry, which takes the first row, and the copied text depend on it. A view
// without a model has no selection model and yields an empty list.
QList<int> CustomListsController::selectedRows(QTableView *view) const
{
    QList<int> rows;
    if (!view || !view->selectionModel())
        return rows;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace yq
