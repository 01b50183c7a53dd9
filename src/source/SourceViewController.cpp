/*
 * Ties the window's source controls to a SourceView, which loads and edits the rows, and a
 * SourceDownload, which fetches them. Filter bar signals end in load(), which takes a fresh
 * SourceQuery from the controls and hands it to the view; the view answers through textsChanged,
 * and the two labels are then rewritten. Whether the list is hidden is the state most paths share:
 * a shown list is reloaded, a hidden one gets only the totals. Pop-up commands work on model rows
 * read from the selection when they are triggered.
 */
#include "source/SourceViewController.h"
#include "store/ObjectNames.h"

#include "api/CallChain.h"
#include "source/AddUrlDialog.h"
#include "source/FromDownloadDialog.h"
#include "store/Database.h"
#include "store/Prompter.h"
#include "store/ShellServices.h"
#include "matching/MatchModes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <stdexcept>

namespace yq {

namespace {

void putOnClipboard(const QString &text)
{
    // An empty result leaves the clipboard as it was.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

} // namespace

// Nothing is connected until every control has been checked, and the cancel callback is registered
// with the host last. The destructor does not run when a constructor throws, so an earlier
// registration would leave the host holding a callback to a dead object.
SourceViewController::SourceViewController(const SourceViewControls &controls, QWidget *dialogParent, Database &db,
                                           Prompter &prompter, ChainHost &host, ShellServices &shell,
                                           const MatchModes &modes, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_c(controls)
    , m_dialogParent(dialogParent)
    , m_db(db)
    , m_prompter(prompter)
    , m_host(host)
    , m_shell(shell)
    , m_modes(modes)
    , m_hooks(std::move(hooks))
    , m_view(db, prompter, host.panel(1))
    , m_download(db, host)
{
    // bindFilterBar() and wireCommands() use several of these pointers without testing them, so
    // this check must stay ahead of both.
    const QObject *const required[] = {m_c.list,      m_c.pages,        m_c.keyword,      m_c.search,
                                       m_c.fieldOnly, m_c.fields,       m_c.total,        m_c.updateLabel,
                                       m_c.simpleSku, m_c.showList,     m_c.showListMenu, m_c.refresh,
                                       m_c.download,  m_c.downloadMenu, m_c.configure,    m_c.configureMenu};
    for (const QObject *control : required) {
        if (!control)
            throw std::logic_error("source view: a control is missing");
    }
    // currentQuery() dereferences all four radios on each load.
    for (const QRadioButton *radio : m_c.outerIdFilters) {
        if (!radio)
            throw std::logic_error("source view: a filter radio is missing");
    }
    m_list = m_c.list;

    m_view.setShell(&m_shell);
    connect(&m_view, &SourceView::textsChanged, this, &SourceViewController::updateLabels);

    SourceDownload::Hooks chainHooks;
    // The hook may outlive the check box, so it holds a QPointer instead of the raw pointer.
    // Ticked means no aliases, and a destroyed box gives the same answer.
    QPointer<QCheckBox> simpleSku = m_c.simpleSku;
    chainHooks.useAlias = [simpleSku] { return simpleSku && !simpleSku->isChecked(); };
    // With the list shown, countHidden makes the total line also tell how many stored rows the
    // filter leaves out. The matched target view is reloaded in both cases, after the source side.
    chainHooks.reloadViews = [this] {
        if (isListShown()) {
            SourceQuery query = currentQuery();
            query.countHidden = true;
            m_view.GetData_TB_Source(query);
        } else {
            showTotals();
        }
        if (m_hooks.reloadTargetView)
            m_hooks.reloadTargetView();
    };
    m_download.setHooks(std::move(chainHooks));
    m_download.setShell(&m_shell);

    if (m_list) {
        // The model has to be set before columns are hidden, because the header has no sections
        // without it.
        m_list->setModel(&m_view.model());
        m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_list->setColumnHidden(SourceViewRows::SkuProperties, true);
        m_list->setColumnHidden(SourceViewRows::Blank, true);
        m_list->setAlternatingRowColors(false); // the rows carry their own tints
        m_list->horizontalHeader()->setSectionsClickable(true);
        // The header reports the logical section, which is the model column. The direction is kept
        // in the view, not in the header.
        connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this](int column) { m_view.sortByColumn(column); });
    }
    bindFilterBar();
    buildPopupMenu();
    wireCommands();
    m_hostAlive = &m_host;
    m_host.setCancelRefresh(1, [this] { cancelRefresh(); });
}

SourceViewController::~SourceViewController()
{
    // The registered callback captures this object, so it is replaced by an empty one before the
    // object goes away. The QPointer is null if the host was destroyed first.
    if (m_hostAlive)
        m_hostAlive->setCancelRefresh(1, {});
}

// Changing the radio, clicking the search button or pressing Enter in the keyword starts a load;
// typing or choosing another field does not.
void SourceViewController::bindFilterBar()
{
    for (QRadioButton *radio : m_c.outerIdFilters) {
        // Moving from one radio to another emits toggled twice, off for the old one and on for the
        // new. Reacting only to "on" gives one load per change.
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                load();
        });
    }
    connect(m_c.search, &QPushButton::clicked, this, &SourceViewController::load);
    if (m_c.keyword)
        connect(m_c.keyword, &QLineEdit::returnPressed, this, &SourceViewController::load);
    if (m_c.fieldOnly && m_c.fields) {
        // toggled fires only on a change, so the combo's first state is set by hand.
        m_c.fields->setEnabled(m_c.fieldOnly->isChecked());
        connect(m_c.fieldOnly, &QCheckBox::toggled, m_c.fields, &QWidget::setEnabled);
    }
}

void SourceViewController::buildPopupMenu()
{
    if (!m_list)
        return;
    m_popup = new QMenu(m_list);
    m_popup->setObjectName(names::sourceView::SourcePopupMenu);
    // Appends an action and gives it its object name, returning it so that the caller can connect
    // it in the same expression.
    const auto add = [](QMenu *menu, QLatin1StringView name, const QString &caption) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    connect(add(m_popup, names::sourceView::mnuSourceSelectAll, QStringLiteral("全选(&A)")), &QAction::triggered,
            m_list, &QTableView::selectAll);
    connect(add(m_popup, names::sourceView::mnuSourceDelete, QStringLiteral("删除选中项(&D)")), &QAction::triggered,
            this, &SourceViewController::deleteSelected);
    m_popup->addSeparator();
    QMenu *copy = m_popup->addMenu(QStringLiteral("复制文本"));
    copy->setObjectName(names::sourceView::mnuSourceCopyText);
    // subItem is the model column minus one, with -1 for the caption: 9 is column 10 (Nick) and 11
    // is column 12 (OldCode). The state (8) and the SKU properties (10) have no copy command,
    // which is why the numbers skip.
    const struct {
        QLatin1StringView name;
        const char *caption;
        int subItem;
    } copies[] = {{names::sourceView::mnuSourceCopyTitle, "复制宝贝名称", -1},
                  {names::sourceView::mnuSourceCopyOuterId, "复制商家编码", 0},
                  {names::sourceView::mnuSourceCopyColor, "复制颜色", 1},
                  {names::sourceView::mnuSourceCopySku, "复制SKU", 2},
                  {names::sourceView::mnuSourceCopyNum, "复制数量", 3},
                  {names::sourceView::mnuSourceCopyPrice, "复制价格", 4},
                  {names::sourceView::mnuSourceCopySkuOuterId, "复制SKU商家编码", 5},
                  {names::sourceView::mnuSourceCopyNumIid, "复制商品数字ID", 6},
                  {names::sourceView::mnuSourceCopySkuId, "复制SKUID", 7},
                  {names::sourceView::mnuSourceCopyNick, "复制卖家昵称", 9},
                  {names::sourceView::mnuSourceCopyOldCode, "复制货号", 11}};
    for (const auto &c : copies) {
        QAction *action = add(copy, c.name, QString::fromUtf8(c.caption));
        action->setData(c.subItem);
        // The lambda runs long after this loop and its local table are gone, so it captures the
        // number itself and not the reference c.
        const int subItem = c.subItem;
        connect(action, &QAction::triggered, this, [this, subItem] { copyColumn(subItem); });
    }
    connect(add(m_popup, names::sourceView::mnuSourceCopyUrl, QStringLiteral("复制URL链接")), &QAction::triggered, this,
            &SourceViewController::copyItemPages);
    connect(add(m_popup, names::sourceView::mnuSourceOpenUrl, QStringLiteral("打开所选项网页地址(&T)")),
            &QAction::triggered, this, &SourceViewController::openFocusedItemPage);
    m_popup->addSeparator();
    QMenu *exportMenu = m_popup->addMenu(QStringLiteral("导出(&E)"));
    exportMenu->setObjectName(names::sourceView::mnuSourceExport);
    // An empty selection is passed as an empty list, which differs from the nullopt used below to
    // ask for all rows.
    connect(add(exportMenu, names::sourceView::mnuSourceSaveSelected, QStringLiteral("选中项另存为...")),
            &QAction::triggered, this, [this] { m_view.exportRows(selectedRows()); });
    connect(add(m_popup, names::sourceView::mnuSourceExportList, QStringLiteral("导出列表数据(&E)...")),
            &QAction::triggered, this, [this] { m_view.exportRows(std::nullopt); });
    m_popup->addSeparator();
    connect(add(m_popup, names::sourceView::mnuSourceClear, QStringLiteral("清空源店铺所有已下载的数据")),
            &QAction::triggered, this, &SourceViewController::clearAll);

    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, so it is mapped through the
    // viewport; mapping through the list would shift the menu by the header's size.
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->popup(m_list->viewport()->mapToGlobal(at)); });
}

void SourceViewController::wireCommands()
{
    for (QAction *action : {m_c.showList, m_c.showListMenu})
        connect(action, &QAction::triggered, this, &SourceViewController::toggleList);
    // Refresh applies to the source list only while the first tab page is in front; on another
    // page this handler does nothing.
    connect(m_c.refresh, &QAction::triggered, this, [this] {
        if (m_c.pages->currentIndex() == 0)
            load();
    });
    for (QAction *action : {m_c.download, m_c.downloadMenu})
        connect(action, &QAction::triggered, &m_download, &SourceDownload::start);
    for (QAction *action : {m_c.configure, m_c.configureMenu})
        connect(action, &QAction::triggered, this, &SourceViewController::openUrlList);
}

FromDownloadDialog &SourceViewController::urlListDialog()
{
    // The QPointer turns null when the dialog is destroyed, for instance along with its parent,
    // and the next call then builds a new one with its search dialog factory.
    if (!m_urlList) {
        m_urlList = new FromDownloadDialog(m_db, m_prompter, m_dialogParent);
        m_urlList->setSearchDialogFactory(MakeAddUrlDialogFactory(m_db, m_prompter));
    }
    return *m_urlList;
}

void SourceViewController::openUrlList()
{
    // The window is modal, so it is not opened over a visible progress panel.
    if (m_host.anyPanelVisible())
        return;
    urlListDialog().openModal(UrlListMode::Source, m_c.configure->text());
}

void SourceViewController::updateLabels()
{
    if (m_c.total)
        m_c.total->setText(m_view.totalText());
    if (m_c.updateLabel)
        m_c.updateLabel->setText(m_view.updateText());
}

bool SourceViewController::isListShown() const
{
    // isHidden() looks at the list's own flag. isVisible() would also be false while the window
    // around it is not shown, and a list that is merely not on screen yet would then count as
    // collapsed.
    return m_list && !m_list->isHidden();
}

SourceQuery SourceViewController::currentQuery() const
{
    SourceQuery query;
    // The radio's position is cast to the filter, so the array must keep the enum's order: index 2
    // gives WithoutOuterId. With no radio checked the struct's default, WithOuterId, stays.
    for (int i = 0; i < int(m_c.outerIdFilters.size()); ++i) {
        if (m_c.outerIdFilters[size_t(i)]->isChecked())
            query.outerId = SourceQuery::OuterIdFilter(i);
    }
    query.keyword = m_c.keyword ? m_c.keyword->text().trimmed() : QString();
    query.fieldOnly = m_c.fieldOnly && m_c.fieldOnly->isChecked();
    query.field = m_c.fields ? m_c.fields->currentIndex() : 6;
    query.keyMode = int(m_modes.keyMode());
    query.listShown = isListShown();
    return query;
}

void SourceViewController::load()
{
    // The result is ignored: a load that the view refuses is not tried again here.
    m_view.GetData_TB_Source(currentQuery());
}

void SourceViewController::showTotals()
{
    m_view.GetTotal_Source();
}

void SourceViewController::showTotalsLater()
{
    m_view.requestTotals();
}

// Unlike the download's reload hook, this neither asks for the hidden row count nor touches the
// target view.
void SourceViewController::refreshAfterChange()
{
    if (isListShown())
        load();
    else
        showTotals();
}

void SourceViewController::toggleList()
{
    if (m_host.anyPanelVisible() || !m_list)
        return;
    QAction *button = m_c.showList;
    QAction *menu = m_c.showListMenu;
    QAction *refresh = m_c.refresh;
    // The branch follows the list's real state, not a flag of its own. An expandPane or
    // collapsePane hook must therefore show or hide the list itself, or the next toggle takes the
    // same branch again.
    if (!isListShown()) {
        if (m_hooks.expandPane)
            m_hooks.expandPane();
        else
            m_list->show();
        if (button)
            button->setText(QStringLiteral("隐藏源宝贝列表"));
        if (menu)
            menu->setText(QStringLiteral("隐藏源宝贝列表"));
        if (refresh)
            refresh->setEnabled(true);
        // Runs after the pane is open, so that currentQuery() reports the list as shown.
        load();
    } else {
        if (m_hooks.collapsePane)
            m_hooks.collapsePane();
        else
            m_list->hide();
        if (button)
            button->setText(QStringLiteral("显示源宝贝列表"));
        if (menu)
            menu->setText(QStringLiteral("显示源宝贝表列表(&V)"));
        // The refresh handler does not check whether the list is shown; disabling the command is
        // what keeps it from loading a collapsed list.
        if (refresh)
            refresh->setEnabled(false);
        // Totals over all rows, whatever filter the list had.
        showTotals();
    }
}

void SourceViewController::cancelRefresh()
{
    // The host has set the cancel flag and hidden the panel. A load in
    // progress stops itself; otherwise the lists are read again.
    if (m_view.isLoading()) {
        // Only a request: the running load has to notice it. Returning here avoids starting a
        // second load inside the first.
        m_view.requestCancel();
        return;
    }
    // With the list hidden only the target view is read again; the totals are not recounted.
    if (isListShown())
        load();
    if (m_hooks.reloadTargetView)
        m_hooks.reloadTargetView();
}

QList<int> SourceViewController::selectedRows() const
{
    QList<int> rows;
    if (!m_list || !m_list->selectionModel())
        return rows;
    // Qt gives one index per row whose columns are all selected, in no promised order. The view's
    // methods expect ascending rows, so a selection made as 7, 2, 5 is sorted to 2, 5, 7.
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void SourceViewController::copyColumn(int subItem)
{
    putOnClipboard(m_view.copyText(selectedRows(), subItem));
}

void SourceViewController::copyItemPages()
{
    putOnClipboard(m_view.itemPageAddresses(selectedRows()));
}

void SourceViewController::openFocusedItemPage()
{
    if (!m_list)
        return;
    // Uses the focused cell's row, not the selection, so one page opens however many rows are
    // selected. The column of the focused cell does not matter.
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    const QUrl url(ItemPageAddress(m_view.model().cellText(current.row(), SourceViewRows::NumIid)));
    m_shell.openUrl(url);
}

void SourceViewController::deleteSelected()
{
    if (!m_list)
        return;
    // Selection and focus are both read before the call, since deleting rows changes them. Without
    // a focused row -1 is passed, and the false that comes back moves the focus to the list.
    const QModelIndex current = m_list->currentIndex();
    if (!m_view.deleteRows(selectedRows(), current.isValid() ? current.row() : -1))
        m_list->setFocus();
}

void SourceViewController::clearAll()
{
    m_view.clearAll();
}

} // namespace yq
