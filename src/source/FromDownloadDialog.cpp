/*
 * Builds the window that edits the list of download addresses and routes its commands to m_config,
 * which holds the entries, groups and filters. The constructor creates the controls once;
 * prepare() then switches captions, visible entries and the loaded mode, and the first show after
 * it starts a delayed reload(). Commands that can fail go through guarded(), which also refuses
 * work while the progress panel shows. m_config reports back through model signals and the two
 * progress callbacks, and these refresh the status line or swap the panel with the disabled main
 * area. A second small dialog picks the group that selected rows are moved to.
 */
#include "source/FromDownloadDialog.h"
#include "store/ObjectNames.h"

#include "store/Database.h"
#include "store/Prompter.h"
#include "store/Settings.h"
#include "widgets/ColumnWidths.h"
#include "widgets/FloatingFrame.h"
#include "store/TextCodec.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace yq {

namespace {

// Buttons in a QDialog are auto-default unless told otherwise, so Enter in the keyword box would
// also press one of them. With autoDefault off, Enter there only fires returnPressed and so
// reload().
QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setAccessibleName(caption);
    return b;
}

// setMenu() does not take ownership, so the caller must give the menu a parent; the menus here
// belong to the dialog. InstantPopup opens the menu on a plain click, as the button has no action
// of its own.
QToolButton *dropDown(const QString &name, const QString &caption, QMenu *menu, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setAccessibleName(caption);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMenu(menu);
    return b;
}

} // namespace

// Builds what both modes share. Captions set here are those of source mode, and entries that
// belong to one mode are created anyway; prepare() has to run before the window is shown to put
// both right and to fill the group menu.
FromDownloadDialog::FromDownloadDialog(Database &db, Prompter &prompter, QWidget *parent)
    : QDialog(parent)
    , m_prompter(prompter)
    , m_config(db, prompter)
{
    setObjectName(names::fromDownload::frmFromDownload);
    setWindowTitle(QStringLiteral("配置下载源"));
    resize(960, 600);

    auto *outer = new QVBoxLayout(this);
    m_main = new QWidget(this);
    m_main->setObjectName(names::fromDownload::MainPanel);
    outer->addWidget(m_main);
    auto *layout = new QVBoxLayout(m_main);
    layout->setContentsMargins(0, 0, 0, 0);

    // ---- tool row
    auto *tools = new QHBoxLayout;
    layout->addLayout(tools);
    m_searchUrl = button(names::fromDownload::SearchURL, QStringLiteral("搜索添加宝贝链接(源店铺)"), m_main);
    connect(m_searchUrl, &QPushButton::clicked, this, [this] { guarded([this] { searchAdd(); }); });
    tools->addWidget(m_searchUrl);

    auto *groupAdmin = new QMenu(this);
    connect(groupAdmin->addAction(QStringLiteral("新建分组")), &QAction::triggered, this, [this] {
        // The menu is rebuilt inside the guarded command, so an error in newGroup() skips the
        // rebuild. The rebuild itself is required after each change of the groups, because the
        // menu entries address groups by their position.
        guarded([this] {
            m_config.newGroup();
            rebuildGroupMenu();
        });
    });
    connect(groupAdmin->addAction(QStringLiteral("修改组名")), &QAction::triggered, this, [this] {
        guarded([this] {
            m_config.renameGroup();
            rebuildGroupMenu();
        });
    });
    connect(groupAdmin->addAction(QStringLiteral("删除分组")), &QAction::triggered, this, [this] {
        guarded([this] {
            m_config.deleteGroup();
            rebuildGroupMenu();
            updateStatus();
        });
    });
    tools->addWidget(dropDown(names::fromDownload::GroupAdmin, QStringLiteral("分组管理"), groupAdmin, m_main));

    // ---- context menu, also reached through "其他功能"
    m_popup = new QMenu(this);
    m_popup->setObjectName(names::fromDownload::PopupMenu);
    // Adds an entry whose command runs through guarded(). The command is captured by value because
    // it runs long after this constructor has returned. The menu is a parameter so that submenus
    // and the outer id menu can use the same helper.
    auto add = [this](QMenu *menu, const QString &caption, std::function<void()> command) {
        QAction *a = menu->addAction(caption);
        connect(a, &QAction::triggered, this, [this, command] { guarded(command); });
        return a;
    };
    add(m_popup, QStringLiteral("全选(&A)"), [this] { m_view->selectAll(); });
    add(m_popup, QStringLiteral("选中-勾选 "), [this] { m_config.setTicked(selectedRows(), true); });
    add(m_popup, QStringLiteral("选中-取消勾选"), [this] { m_config.setTicked(selectedRows(), false); });
    m_popup->addSeparator();
    add(m_popup, QStringLiteral("删除选中项(&D)"), [this] {
        // With nothing selected the focus moves to the list, but deleteEntries() is still called,
        // with an empty row list, so the reaction to an empty selection is decided in m_config.
        if (selectedRows().isEmpty())
            m_view->setFocus();
        m_config.deleteEntries(selectedRows());
        updateStatus();
    });
    add(m_popup, QStringLiteral("清除商家编码"), [this] { m_config.clearOuterIds(selectedRows()); });
    // The action is kept in a member because prepare() shows it in target mode only. m_generate
    // and m_fromSourceTitle are kept for the same reason: the first is for source mode, the second
    // for target mode.
    m_setNull =
        add(m_popup, QStringLiteral("选中商家编码设为空"), [this] { m_config.setOuterIdsNull(selectedRows()); });
    QMenu *copy = m_popup->addMenu(QStringLiteral("复制文本"));
    add(copy, QStringLiteral("复制商家编码"), [this] { copyColumn(UrlListModel::OuterIdColumn); });
    add(copy, QStringLiteral("复制宝贝数字ID"), [this] { copyColumn(UrlListModel::NumIidColumn); });
    add(copy, QStringLiteral("复制宝贝名称"), [this] { copyColumn(UrlListModel::TitleColumn); });
    add(copy, QStringLiteral("复制宝贝链接地址(URL)"), [this] { copyColumn(UrlListModel::UrlColumn); });
    QMenu *exports = m_popup->addMenu(QStringLiteral("导出(&E)"));
    add(exports, QStringLiteral("选中项另存为..."), [this] { m_config.exportSelected(selectedRows()); });
    add(exports, QStringLiteral("导出列表数据(&E)..."), [this] { m_config.exportList(); });
    m_popup->addSeparator();
    add(m_popup, QStringLiteral("移动到组..."), [this] { moveToGroup(); });
    // Works on one row, not on the selection: focusedRow() passes -1 when the current row is
    // missing or not selected.
    add(m_popup, QStringLiteral("自定义商家编码"), [this] { m_config.customOuterId(focusedRow()); });
    m_generate = add(m_popup, QStringLiteral("选中项-批量生成主商家编码"),
                     [this] { m_config.generateOuterIds(selectedRows()); });
    m_fromSourceTitle = add(m_popup, QStringLiteral("选中项-与源标题关联生成自定义商家编码"),
                            [this] { m_config.outerIdsFromSourceTitle(selectedRows()); });
    add(m_popup, QStringLiteral("选中项-自动截取标题中商家编码(推荐)(&W)"),
        [this] { m_config.cutOuterIdsFromTitle(selectedRows()); });
    add(m_popup, QStringLiteral("选中项-将宝贝数字ID设为主商家编码"),
        [this] { m_config.numIidsAsOuterIds(selectedRows()); });
    m_popup->addSeparator();
    add(m_popup, QStringLiteral("打开所选项网页地址(&T)"), [this] { openFocusedPage(); });
    tools->addWidget(dropDown(names::fromDownload::OtherFunctions, QStringLiteral("其他功能"), m_popup, m_main));

    // These two entries only emit a signal, and whoever is connected does the download. m_q is
    // created further down, which is fine because the lambdas read it when the entry is triggered,
    // not when it is connected.
    auto *shopMenu = new QMenu(this);
    connect(shopMenu->addAction(QStringLiteral("下载当前店铺销售中的列表(&S)")), &QAction::triggered, this,
            [this] { Q_EMIT shopListDownloadRequested(true, m_q->text()); });
    connect(shopMenu->addAction(QStringLiteral("下载当前店铺仓库中的列表(&K)")), &QAction::triggered, this,
            [this] { Q_EMIT shopListDownloadRequested(false, m_q->text()); });
    m_shopList =
        dropDown(names::fromDownload::DownloadShopList, QStringLiteral("下载当前店铺宝贝列表"), shopMenu, m_main);
    // Stays disabled until setShopLoggedIn(true) is called; prepare() changes only its visibility,
    // so the login state survives a change of mode.
    m_shopList->setEnabled(false);
    tools->addWidget(m_shopList);
    m_qLabel = new QLabel(QStringLiteral("下载条件:"), m_main);
    m_q = new QLineEdit(m_main);
    m_q->setObjectName(names::fromDownload::q);
    m_q->setMaxLength(120);
    m_q->setAccessibleName(QStringLiteral("下载条件:"));
    m_qLabel->setBuddy(m_q);
    tools->addWidget(m_qLabel);
    tools->addWidget(m_q);

    auto *outerIdMenu = new QMenu(this);
    add(outerIdMenu, QStringLiteral("从文件导入商家编码(&I)..."), [this] {
        m_config.importOuterIds();
        updateStatus();
    });
    add(outerIdMenu, QStringLiteral("下载导入模版"), [this] { m_config.saveImportTemplate(); });
    add(outerIdMenu, QStringLiteral("从网页获取宝贝商家编码(性能较慢)..."),
        [this] { m_prompter.warn(QStringLiteral("该功能正在研发中,...")); });
    tools->addWidget(
        dropDown(names::fromDownload::OuterIdAdmin, QStringLiteral("主商家编码管理"), outerIdMenu, m_main));
    tools->addStretch();

    // ---- filter row
    auto *filter = new QHBoxLayout;
    layout->addLayout(filter);
    m_select = new QCheckBox(QStringLiteral("宝贝列表(全部勾选/不勾选)"), m_main);
    m_select->setObjectName(names::fromDownload::Select);
    // Connected to clicked, not toggled: clicked fires for the user only, so the setChecked(false)
    // in prepare() does not untick the entries. The lambda may capture by reference because
    // guarded() runs it before returning.
    connect(m_select, &QCheckBox::clicked, this, [this](bool on) { guarded([&] { m_config.setAllTicked(on); }); });
    filter->addWidget(m_select);
    filter->addWidget(new QLabel(QStringLiteral("筛选:  组:"), m_main));
    m_groupMenu = new QMenu(this);
    m_group = dropDown(names::fromDownload::Group, QString(), m_groupMenu, m_main);
    m_group->setAccessibleName(QStringLiteral("筛选:  组:"));
    m_group->setMinimumWidth(160);
    filter->addWidget(m_group);
    filter->addWidget(new QLabel(QStringLiteral("关键字:"), m_main));
    m_keyword = new QLineEdit(m_main);
    m_keyword->setObjectName(names::fromDownload::Keyword);
    m_keyword->setAccessibleName(QStringLiteral("关键字:"));
    filter->addWidget(m_keyword);
    QPushButton *search = button(names::fromDownload::Search, QStringLiteral("搜索"), m_main);
    connect(search, &QPushButton::clicked, this, [this] { reload(); });
    connect(m_keyword, &QLineEdit::returnPressed, this, [this] { reload(); });
    filter->addWidget(search);
    m_objectConfig = new QCheckBox(m_main);
    m_objectConfig->setObjectName(names::fromDownload::chkObjectConfig);
    // Again clicked instead of toggled, so that clearing the box in prepare() does not start a
    // load before the new mode is open.
    connect(m_objectConfig, &QCheckBox::clicked, this, [this] { reload(); });
    filter->addWidget(m_objectConfig);
    filter->addStretch();

    // ---- the list
    m_view = new QTableView(m_main);
    m_view->setObjectName(names::fromDownload::RzListView);
    m_view->setAccessibleName(QStringLiteral("宝贝列表"));
    m_view->setModel(&m_config.model());
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Hidden here for the model as it is now, and hidden again after each model reset below, since
    // a reset can make the header set up its sections anew.
    m_view->setColumnHidden(UrlListModel::UniqidColumn, true);
    m_view->verticalHeader()->setDefaultSectionSize(20);
    m_view->horizontalHeader()->setSectionsClickable(true);
    // The seller nick is mostly empty: the spare width goes to the titles,
    // and the columns widen to their item numbers and addresses.
    m_view->horizontalHeader()->setStretchLastSection(false);
    ColumnWidths::attach(m_view, QStringLiteral("urllist"), UrlListModel::TitleColumn);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { m_config.sortByColumn(section); });
    // For a scroll area the requested position is in viewport coordinates. Mapping it from the
    // view itself would shift the menu by the height of the header.
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->exec(m_view->viewport()->mapToGlobal(at)); });
    // Connected after setModel(), so the view and its header have handled the reset before the
    // column is hidden again. A reset also means other entries, hence the new status text.
    connect(&m_config.model(), &QAbstractItemModel::modelReset, this, [this] {
        m_view->setColumnHidden(UrlListModel::UniqidColumn, true);
        updateStatus();
    });
    layout->addWidget(m_view, 1);

    m_uncheckedHint = new QLabel(m_main);
    m_uncheckedHint->setObjectName(names::fromDownload::UncheckedHint);
    m_uncheckedHint->setStyleSheet(QStringLiteral("color: rgb(168,4,4);"));
    m_uncheckedHint->hide();
    layout->addWidget(m_uncheckedHint);
    // Covers changes that alter entries in place without a reset, so the status and the hint
    // follow them too.
    connect(&m_config.model(), &QAbstractItemModel::dataChanged, this, [this] { updateStatus(); });

    // ---- bottom row
    auto *bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    m_status = new QLabel(m_main);
    m_status->setObjectName(names::fromDownload::StatusBar);
    bottom->addWidget(m_status, 1);
    QPushButton *save = button(names::fromDownload::StartDownload, QStringLiteral("保存配置"), m_main);
    connect(save, &QPushButton::clicked, this, [this] { guarded([this] { m_config.saveTicks(); }); });
    bottom->addWidget(save);
    QPushButton *cancel = button(names::fromDownload::Cancel, QStringLiteral("取消"), m_main);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(cancel);

    // ---- progress panel, floating over the list
    auto *panel = new CaptionFrame(names::fromDownload::ProcessCaption, names::fromDownload::ProcessCancel, this);
    m_panel = panel;
    m_panelCaption = panel->captionLabel();
    // Cancelling only asks m_config to stop and hides the panel. m_main is enabled again, and the
    // status refreshed, when m_config calls the visibility callback with false.
    connect(panel->cancelButton(), &QPushButton::clicked, this, [this] {
        m_config.requestCancel();
        m_panel->hide();
    });
    m_panel->resize(360, 48);

    // Panel and main area are switched together, so the controls under the panel cannot be used
    // while it shows. Raising the panel keeps it above m_main, which covers the same area.
    m_config.setProgressCallbacks(
        [this](bool visible) {
            m_panel->setVisible(visible);
            m_main->setEnabled(!visible);
            if (visible) {
                placePanel();
                m_panel->raise();
            } else {
                updateStatus();
            }
        },
        [this](const QString &caption) { m_panelCaption->setText(caption); });
}

// Order matters here. The panel is hidden first because guarded() would otherwise skip open(). The
// mode must be open before rebuildGroupMenu() and updateStatus(), as both read m_config. The list
// is not loaded yet: m_loadPending leaves that to the next showEvent().
void FromDownloadDialog::prepare(UrlListMode mode, const QString &caption)
{
    setWindowTitle(caption);
    m_panel->hide();
    m_main->setEnabled(true);
    m_objectConfig->setChecked(false);
    m_keyword->clear();
    m_select->setChecked(false);
    guarded([&] { m_config.open(mode); });

    const bool source = mode == UrlListMode::Source;
    m_searchUrl->setText(source ? QStringLiteral("搜索添加宝贝链接(源店铺)")
                                : QStringLiteral("搜索添加宝贝链接(目标店铺)"));
    m_searchUrl->setAccessibleName(m_searchUrl->text());
    m_objectConfig->setText(source ? QStringLiteral("显示[配置目标店铺下载源]没有的宝贝-以主商家编码关联判断")
                                   : QStringLiteral("显示[配置源下载源]没有的宝贝-以主商家编码关联判断"));
    m_setNull->setVisible(!source);
    m_generate->setVisible(source);
    m_fromSourceTitle->setVisible(!source);
    m_shopList->setVisible(!source);
    m_qLabel->setVisible(!source);
    m_q->setVisible(!source);
    rebuildGroupMenu();
    updateStatus();
    m_loadPending = true;
}

// prepare() has to come before exec(), since the show event that exec() causes looks at
// m_loadPending.
int FromDownloadDialog::openModal(UrlListMode mode, const QString &caption)
{
    prepare(mode, caption);
    return exec();
}

void FromDownloadDialog::setShopLoggedIn(bool loggedIn)
{
    m_shopList->setEnabled(loggedIn);
}

// A window can get several show events, so the flag is cleared at once and each prepare() leads to
// a single load. With this as the timer's context object, the pending call is dropped if the
// dialog is destroyed first.
void FromDownloadDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loadPending)
        return;
    m_loadPending = false;
    QTimer::singleShot(Settings::instance().intValue(kUrlListLoadDelayMs), this, [this] { reload(); });
}

// m_panel is set by the time this runs: resize() in the constructor acts on a window not yet
// shown, and Qt holds back the event until the window is shown.
void FromDownloadDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placePanel();
}

// Centres the panel in the dialog. At the initial size of 960 by 600 and a panel of 360 by 48 it
// lands at (300, 276).
void FromDownloadDialog::placePanel()
{
    m_panel->move((width() - m_panel->width()) / 2, (height() - m_panel->height()) / 2);
}

// A refused command is dropped, not queued. isHidden() looks at the panel's own flag, so a panel
// that was shown blocks commands even while the dialog itself is not on screen. Calls may be
// nested, as when searchAdd() ends in reload(); the inner call then reports its own errors.
// Exceptions other than the two types below pass through.
void FromDownloadDialog::guarded(const std::function<void()> &command)
{
    // While the window's panel shows, a list load or the shop item list
    // download is writing the entries: every command waits for its end.
    if (!m_panel->isHidden())
        return;
    try {
        command();
    } catch (const DbError &e) {
        m_prompter.error(e.text());
    } catch (const FileError &e) {
        m_prompter.error(e.text());
    }
}

// The selection model promises no order, so rows selected as 5, 2, 9 are sorted to 2, 5, 9 and the
// commands receive them in list order.
QList<int> FromDownloadDialog::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The current row and the selection can differ: Ctrl+click may deselect a row and leave it
// current. Such a row counts as no choice, and the result is -1.
int FromDownloadDialog::focusedRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() && m_view->selectionModel()->isRowSelected(current.row(), {}) ? current.row() : -1;
}

// The filters must reach m_config before loadList(). Callers need not wrap this in guarded(), as
// it does so itself. The status is updated outside the guard, so it is refreshed even after an
// error or a refused load.
void FromDownloadDialog::reload()
{
    guarded([this] {
        m_config.setKeyword(m_keyword->text());
        m_config.setOnlyMissing(m_objectConfig->isChecked());
        m_config.loadList();
    });
    updateStatus();
}

// clear() deletes the old entries, which the menu owns, together with their connections. The two
// bulk entries rebuild the whole menu afterwards so that the check marks show the new state of the
// groups.
void FromDownloadDialog::rebuildGroupMenu()
{
    m_groupMenu->clear();
    connect(m_groupMenu->addAction(QStringLiteral("全选")), &QAction::triggered, this, [this] {
        guarded([this] { m_config.setAllGroupsChecked(true); });
        rebuildGroupMenu();
    });
    connect(m_groupMenu->addAction(QStringLiteral("取消全选")), &QAction::triggered, this, [this] {
        guarded([this] { m_config.setAllGroupsChecked(false); });
        rebuildGroupMenu();
    });
    m_groupMenu->addSeparator();
    const QList<UrlGroup> &groups = m_config.groups();
    for (int i = 0; i < groups.size(); ++i) {
        QAction *a = m_groupMenu->addAction(groups[i].name);
        a->setCheckable(true);
        // Set before the connection to toggled is made; otherwise filling the menu would call
        // setGroupChecked() for each checked group.
        a->setChecked(groups[i].checked);
        // The lambda keeps the position i, not the group. It stays right only while
        // m_config.groups() keeps its order and size, which is why the commands that change groups
        // rebuild this menu.
        connect(a, &QAction::toggled, this, [this, i](bool on) {
            guarded([&] { m_config.setGroupChecked(i, on); });
            updateGroupCaption();
        });
    }
    updateGroupCaption();
}

void FromDownloadDialog::updateGroupCaption()
{
    m_group->setText(m_config.checkedGroupText());
}

// Both texts come from m_config. An empty hint hides its label, so the row takes no space in the
// layout.
void FromDownloadDialog::updateStatus()
{
    m_status->setText(m_config.statusText());
    const QString hint = m_config.uncheckedHint();
    m_uncheckedHint->setText(hint);
    m_uncheckedHint->setVisible(!hint.isEmpty());
}

// Stops without a message of its own when searchGroup() returns no group. Only a dialog closed
// with OK reloads the list; after a cancel the list stays as loaded.
void FromDownloadDialog::searchAdd()
{
    const std::optional<UrlGroup> group = m_config.searchGroup();
    if (!group)
        return;
    const QString caption = QStringLiteral("搜索添加宝贝链接(URL)-") + group->name;
    bool accepted = false;
    if (m_searchFactory) {
        accepted = m_searchFactory(this, *group, m_config.mode(), caption);
    } else {
        // Until the item page reader is plugged in: an empty dialog.
        QDialog placeholder(this);
        placeholder.setObjectName(names::addUrl::frmFormAddURL);
        placeholder.setWindowTitle(caption);
        auto *layout = new QVBoxLayout(&placeholder);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &placeholder);
        connect(buttons, &QDialogButtonBox::accepted, &placeholder, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &placeholder, &QDialog::reject);
        layout->addWidget(buttons);
        accepted = placeholder.exec() == QDialog::Accepted;
    }
    if (accepted)
        reload();
}

// canMove() is asked first so that the dialog does not open for rows it refuses. The status is
// refreshed whether or not the dialog was accepted.
void FromDownloadDialog::moveToGroup()
{
    const QList<int> rows = selectedRows();
    if (!m_config.canMove(rows))
        return;
    MoveToGroupDialog dialog(m_config, m_prompter, rows, this);
    dialog.exec();
    updateStatus();
}

// An empty result leaves the clipboard as it was instead of clearing it.
void FromDownloadDialog::copyColumn(int column)
{
    const QString text = m_config.copyText(selectedRows(), column);
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

// Takes the current row even when it is not selected, unlike focusedRow(). fromUserInput() also
// accepts an address typed without a scheme; a blank one opens nothing.
void FromDownloadDialog::openFocusedPage()
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    const QString url = m_config.model().entry(current.row()).detailUrl.trimmed();
    if (!url.isEmpty())
        QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

// ------------------------------------------------------------ move to group

MoveToGroupDialog::MoveToGroupDialog(UrlListConfig &config, Prompter &prompter, QList<int> rows, QWidget *parent)
    : QDialog(parent)
    , m_config(config)
    , m_prompter(prompter)
    , m_rows(std::move(rows))
{
    // m_rows holds row numbers taken before the dialog opened, so the list must not be reloaded
    // while it is open. Running it with exec(), as moveToGroup() does, keeps the user out of the
    // list window meanwhile.
    setObjectName(names::fromDownload::frmMoveToGroup);
    setWindowTitle(QStringLiteral("移动到组..."));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请选择组:"), this));
    auto *list = new QListWidget(this);
    list->setObjectName(names::fromDownload::GroupList);
    list->setAccessibleName(QStringLiteral("请选择组:"));
    // List row i stands for groups()[i]. The OK handler passes the row number on as the group
    // index, so the list must not be sorted or filtered.
    for (const UrlGroup &g : m_config.groups())
        list->addItem(g.name);
    if (list->count() > 0)
        list->setCurrentRow(0);
    layout->addWidget(list);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *ok = button(names::fromDownload::OK, QStringLiteral("确定"), this);
    QPushButton *cancel = button(names::fromDownload::Cancel, QStringLiteral("取消"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this, list] {
        const int row = list->currentRow();
        // With no group to choose, currentRow() is -1 and is passed as nullopt. A false result
        // keeps the dialog open for another choice, while a database error is shown and then
        // closes it as rejected.
        try {
            if (m_config.moveToGroup(m_rows, row >= 0 ? std::optional<int>(row) : std::nullopt))
                accept();
        } catch (const DbError &e) {
            m_prompter.error(e.text());
            reject();
        }
    });
}

} // namespace yq
