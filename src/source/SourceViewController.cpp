#include "source/SourceViewController.h"

#include "api/CallChain.h"
#include "source/AddUrlDialog.h"
#include "source/FromDownloadDialog.h"
#include "store/Database.h"
#include "store/Prompter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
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

namespace yq {

namespace {

const char *const kRadioNames[] = {"_chkouterid1", "_chkouterid2", "_chkouterid3", "_chkouterid4"};

void putOnClipboard(const QString &text)
{
    // An empty result leaves the clipboard as it was.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

} // namespace

SourceViewController::SourceViewController(QWidget *window, Database &db, Prompter &prompter, ChainHost &host,
                                           Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_db(db)
    , m_prompter(prompter)
    , m_host(host)
    , m_hooks(std::move(hooks))
    , m_view(db, prompter, host.panel(1))
    , m_download(db, host)
{
    m_list = window->findChild<QTableView *>(QStringLiteral("_RzListView"));
    m_filterBar = window->findChild<QWidget *>(QStringLiteral("_SourcePanelTop"));
    m_keyword = window->findChild<QLineEdit *>(QStringLiteral("_SourceKeyword"));
    m_fieldOnly = window->findChild<QCheckBox *>(QStringLiteral("chkSearch"));
    m_fields = window->findChild<QComboBox *>(QStringLiteral("_fields"));
    m_keyMode = window->findChild<QComboBox *>(QStringLiteral("_Uniqid"));
    m_total = window->findChild<QLabel *>(QStringLiteral("_PanelSource_Total"));
    m_update = window->findChild<QLabel *>(QStringLiteral("_lblSourceUpdate"));

    m_view.setHooks({[this] { return m_host.anyPanelVisible(); }, m_hooks.enableControls, m_hooks.placePanel});
    connect(&m_view, &SourceView::textsChanged, this, &SourceViewController::updateLabels);

    SourceDownload::Hooks chainHooks;
    chainHooks.placePanel = m_hooks.placePanel;
    chainHooks.useAlias = [window] {
        auto *easy = window->findChild<QCheckBox *>(QStringLiteral("_chkEasy"));
        return easy && !easy->isChecked();
    };
    chainHooks.account = [window] {
        auto *users = window->findChild<QComboBox *>(QStringLiteral("_users"));
        return users ? users->currentText() : QString();
    };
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
    chainHooks.refreshQuota = m_hooks.refreshQuota;
    m_download.setHooks(std::move(chainHooks));

    if (m_list) {
        m_list->setModel(&m_view.model());
        m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_list->setColumnHidden(SourceViewRows::SkuProperties, true);
        m_list->setColumnHidden(SourceViewRows::Blank, true);
        m_list->setAlternatingRowColors(false); // the rows carry their own tints
        m_list->horizontalHeader()->setSectionsClickable(true);
        connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
            m_view.sortByColumn(column);
        });
    }
    bindFilterBar();
    buildPopupMenu();
    wireCommands();
    m_hostAlive = &m_host;
    m_host.setCancelRefresh(1, [this] { cancelRefresh(); });
}

SourceViewController::~SourceViewController()
{
    if (m_hostAlive)
        m_hostAlive->setCancelRefresh(1, {});
}

void SourceViewController::bindFilterBar()
{
    for (const char *name : kRadioNames) {
        if (auto *radio = m_window->findChild<QRadioButton *>(QString::fromLatin1(name))) {
            connect(radio, &QRadioButton::toggled, this, [this](bool on) {
                if (on)
                    load();
            });
        }
    }
    if (auto *search = m_window->findChild<QPushButton *>(QStringLiteral("_SourceSearch")))
        connect(search, &QPushButton::clicked, this, &SourceViewController::load);
    if (m_keyword)
        connect(m_keyword, &QLineEdit::returnPressed, this, &SourceViewController::load);
    if (m_fieldOnly && m_fields) {
        m_fields->setEnabled(m_fieldOnly->isChecked());
        connect(m_fieldOnly, &QCheckBox::toggled, m_fields, &QWidget::setEnabled);
    }
}

void SourceViewController::buildPopupMenu()
{
    if (!m_list)
        return;
    m_popup = new QMenu(m_list);
    m_popup->setObjectName(QStringLiteral("_SourcePopupMenu"));
    const auto add = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    connect(add(m_popup, "mnuSourceSelectAll", QStringLiteral("全选(&A)")), &QAction::triggered, m_list,
            &QTableView::selectAll);
    connect(add(m_popup, "mnuSourceDelete", QStringLiteral("删除选中项(&D)")), &QAction::triggered, this,
            &SourceViewController::deleteSelected);
    m_popup->addSeparator();
    QMenu *copy = m_popup->addMenu(QStringLiteral("复制文本"));
    copy->setObjectName(QStringLiteral("mnuSourceCopyText"));
    const struct {
        const char *name;
        const char *caption;
        int subItem;
    } copies[] = {{"mnuSourceCopyTitle", "复制宝贝名称", -1},    {"mnuSourceCopyOuterId", "复制商家编码", 0},
                  {"mnuSourceCopyColor", "复制颜色", 1},         {"mnuSourceCopySku", "复制SKU", 2},
                  {"mnuSourceCopyNum", "复制数量", 3},           {"mnuSourceCopyPrice", "复制价格", 4},
                  {"mnuSourceCopySkuOuterId", "复制SKU商家编码", 5}, {"mnuSourceCopyNumIid", "复制商品数字ID", 6},
                  {"mnuSourceCopySkuId", "复制SKUID", 7},        {"mnuSourceCopyNick", "复制卖家昵称", 9},
                  {"mnuSourceCopyOldCode", "复制货号", 11}};
    for (const auto &c : copies) {
        QAction *action = add(copy, c.name, QString::fromUtf8(c.caption));
        action->setData(c.subItem);
        const int subItem = c.subItem;
        connect(action, &QAction::triggered, this, [this, subItem] { copyColumn(subItem); });
    }
    connect(add(m_popup, "mnuSourceCopyUrl", QStringLiteral("复制URL链接")), &QAction::triggered, this,
            &SourceViewController::copyItemPages);
    connect(add(m_popup, "mnuSourceOpenUrl", QStringLiteral("打开所选项网页地址(&T)")), &QAction::triggered, this,
            &SourceViewController::openFocusedItemPage);
    m_popup->addSeparator();
    QMenu *exportMenu = m_popup->addMenu(QStringLiteral("导出(&E)"));
    exportMenu->setObjectName(QStringLiteral("mnuSourceExport"));
    connect(add(exportMenu, "mnuSourceSaveSelected", QStringLiteral("选中项另存为...")), &QAction::triggered, this,
            [this] { m_view.exportRows(selectedRows()); });
    connect(add(m_popup, "mnuSourceExportList", QStringLiteral("导出列表数据(&E)...")), &QAction::triggered, this,
            [this] { m_view.exportRows(std::nullopt); });
    m_popup->addSeparator();
    connect(add(m_popup, "mnuSourceClear", QStringLiteral("清空源店铺所有已下载的数据")), &QAction::triggered, this,
            &SourceViewController::clearAll);

    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->popup(m_list->viewport()->mapToGlobal(at)); });
}

void SourceViewController::wireCommands()
{
    const auto find = [this](const char *name) { return m_window->findChild<QAction *>(QString::fromLatin1(name)); };
    for (const char *name : {"_ShowSourcePage", "actShowSourceList"}) {
        if (QAction *action = find(name))
            connect(action, &QAction::triggered, this, &SourceViewController::toggleList);
    }
    if (QAction *refresh = find("_RefreshData_Source")) {
        connect(refresh, &QAction::triggered, this, [this] {
            auto *pages = m_window->findChild<QTabWidget *>(QStringLiteral("_SourcePage"));
            if (!pages || pages->currentIndex() == 0)
                load();
        });
    }
    for (const char *name : {"_FromDownload", "actFromDownload"}) {
        if (QAction *action = find(name))
            connect(action, &QAction::triggered, &m_download, &SourceDownload::start);
    }
    for (const char *name : {"_SourceConfig", "actSourceConfig"}) {
        if (QAction *action = find(name))
            connect(action, &QAction::triggered, this, &SourceViewController::openUrlList);
    }
}

FromDownloadDialog &SourceViewController::urlListDialog()
{
    if (!m_urlList) {
        m_urlList = new FromDownloadDialog(m_db, m_prompter, m_window);
        m_urlList->setSearchDialogFactory(MakeAddUrlDialogFactory(m_db, m_prompter));
    }
    return *m_urlList;
}

void SourceViewController::openUrlList()
{
    if (m_host.anyPanelVisible())
        return;
    QString caption = QStringLiteral("配置源下载源(对方店铺)");
    if (QAction *button = m_window->findChild<QAction *>(QStringLiteral("_SourceConfig")))
        caption = button->text();
    urlListDialog().openModal(UrlListMode::Source, caption);
}

void SourceViewController::updateLabels()
{
    if (m_total)
        m_total->setText(m_view.totalText());
    if (m_update)
        m_update->setText(m_view.updateText());
}

bool SourceViewController::isListShown() const
{
    return m_list && !m_list->isHidden();
}

SourceQuery SourceViewController::currentQuery() const
{
    SourceQuery query;
    for (int i = 0; i < 4; ++i) {
        auto *radio = m_window->findChild<QRadioButton *>(QString::fromLatin1(kRadioNames[i]));
        if (radio && radio->isChecked())
            query.outerId = SourceQuery::OuterIdFilter(i);
    }
    query.keyword = m_keyword ? m_keyword->text().trimmed() : QString();
    query.fieldOnly = m_fieldOnly && m_fieldOnly->isChecked();
    query.field = m_fields ? m_fields->currentIndex() : 6;
    query.keyMode = m_keyMode ? std::max(0, m_keyMode->currentIndex()) : 0;
    query.listShown = isListShown();
    return query;
}

void SourceViewController::load()
{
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
    QAction *button = m_window->findChild<QAction *>(QStringLiteral("_ShowSourcePage"));
    QAction *menu = m_window->findChild<QAction *>(QStringLiteral("actShowSourceList"));
    QAction *refresh = m_window->findChild<QAction *>(QStringLiteral("_RefreshData_Source"));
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
        m_view.requestCancel();
        return;
    }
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
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    const QUrl url(ItemPageAddress(m_view.model().cellText(current.row(), SourceViewRows::NumIid)));
    if (m_hooks.openUrl)
        m_hooks.openUrl(url);
    else
        QDesktopServices::openUrl(url);
}

void SourceViewController::deleteSelected()
{
    if (!m_list)
        return;
    const QModelIndex current = m_list->currentIndex();
    if (!m_view.deleteRows(selectedRows(), current.isValid() ? current.row() : -1))
        m_list->setFocus();
}

void SourceViewController::clearAll()
{
    m_view.clearAll();
}

} // namespace yq
