/*
 * Lets the user browse, search, copy, export and delete downloaded target rows. A show event
 * starts a short timer, whose timeout calls load, as do the refresh action, the search button and
 * the row limit box. While TargetData::load runs, its progress callback pumps the event loop so
 * that the window repaints and the cancel button works; the floating panel doubles as the busy
 * flag behind isLoading. The menu actions work on the rows held by the model, addressed by the
 * positions selected in the list.
 */
#include "tools/TargetDataWindow.h"
#include "store/ObjectNames.h"

#include "store/CommandGuard.h"
#include "store/Database.h"
#include "store/Prompter.h"
#include "tools/ToolList.h"
#include "widgets/FloatingFrame.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace yq {

namespace {

const QString kReading = QStringLiteral("读取数据中...");

} // namespace

// db and prompter are held by reference and must outlive the window; the two callbacks are tested
// for emptiness where they are used.
TargetDataWindow::TargetDataWindow(Database &db, Prompter &prompter, std::function<QString()> accounts,
                                   std::function<void(const QUrl &)> openUrl, QWidget *parent)
    : QDialog(parent)
    , m_prompter(prompter)
    , m_data(db)
    , m_accounts(std::move(accounts))
    , m_openUrl(std::move(openUrl))
{
    setObjectName(names::targetData::frmTB_Object);
    setWindowTitle(QStringLiteral("目标店铺(我的店铺)已下载数据"));
    resize(980, 600);

    auto *layout = new QVBoxLayout(this);
    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(names::targetData::Toolbar);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *close = toolbar->addAction(QStringLiteral("关闭"));
    close->setObjectName(names::targetData::actClose);
    QAction *refresh = toolbar->addAction(QStringLiteral("刷新"));
    refresh->setObjectName(names::targetData::actRefresh);
    connect(close, &QAction::triggered, this, &QDialog::reject);
    connect(refresh, &QAction::triggered, this, &TargetDataWindow::load);
    layout->addWidget(toolbar);

    auto *search = new QHBoxLayout;
    auto *keywordLabel = new QLabel(QStringLiteral("关键字:"), this);
    keywordLabel->setObjectName(names::targetData::lblKeyword);
    m_keyword = new QLineEdit(this);
    m_keyword->setObjectName(names::targetData::ObjectKeyword);
    m_keyword->setAccessibleName(QStringLiteral("关键字:"));
    auto *searchButton = new QPushButton(QStringLiteral("搜索"), this);
    searchButton->setObjectName(names::targetData::btnSearch);
    // Enter in the keyword searches rather than pressing another button.
    searchButton->setDefault(true);
    m_first200 = new QCheckBox(QStringLiteral("只显示前200行"), this);
    m_first200->setObjectName(names::targetData::chkrows200);
    m_first200->setChecked(true);
    m_first200->setStyleSheet(QStringLiteral("QCheckBox { color: red; }"));
    m_searchOnly = new QCheckBox(QStringLiteral("仅搜索"), this);
    m_searchOnly->setObjectName(names::targetData::chkSearch);
    m_fields = new QComboBox(this);
    m_fields->setObjectName(names::targetData::fields);
    m_fields->setAccessibleName(QStringLiteral("仅搜索"));
    m_fields->addItems(TargetData::fieldItems());
    // Index 6 is the goods number, the same default as TargetDataFilter::field. The box stays
    // disabled until the search is narrowed to one field.
    m_fields->setCurrentIndex(6);
    m_fields->setEnabled(false);
    search->addWidget(keywordLabel);
    search->addWidget(m_keyword, 1);
    search->addWidget(searchButton);
    search->addWidget(m_first200);
    search->addWidget(m_searchOnly);
    search->addWidget(m_fields);
    layout->addLayout(search);
    connect(searchButton, &QPushButton::clicked, this, &TargetDataWindow::load);
    // The clicked signal comes from the user's action, not from setChecked, so setting the box in
    // code does not start a load.
    connect(m_first200, &QCheckBox::clicked, this, &TargetDataWindow::load);
    // This only enables the field choice; the list changes with the next load.
    connect(m_searchOnly, &QCheckBox::clicked, this, [this] { m_fields->setEnabled(m_searchOnly->isChecked()); });

    // The true argument gives the first column check boxes. They are separate from the selection,
    // which is what the menu actions use.
    m_model = new ToolListModel(TargetData::captions(), true, this);
    m_list =
        MakeToolList(names::targetData::RzListViewTo, QStringLiteral("目标店铺(我的店铺)已下载数据"), m_model, this);
    // The two ID columns are squeezed to a sliver instead of hidden, so the user can still drag
    // them wider. Narrow or hidden, a column remains in the model, so copying and exporting still
    // reach it.
    m_list->horizontalHeader()->resizeSection(TargetData::NumIid, 1);
    m_list->horizontalHeader()->resizeSection(TargetData::SkuId, 1);
    m_list->setColumnHidden(TargetData::SkuProperties, true);
    layout->addWidget(m_list, 1);

    m_total = new QLabel(QStringLiteral("  共 0  项"), this);
    m_total->setObjectName(names::targetData::PanelObject_Total);
    layout->addWidget(m_total);

    // The small progress panel floats over the list while it loads.
    auto *panel = new CaptionFrame(names::targetData::lblProcess, names::targetData::btnCancelLoad, this);
    m_panel = panel;
    auto *busy = new QProgressBar(m_panel);
    // An empty range makes the bar a moving busy indicator; the figures appear in the caption
    // beside it.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(60);
    panel->row()->insertWidget(0, busy);
    m_panelCaption = panel->captionLabel();
    m_panelCaption->setText(QStringLiteral("正在处理中..."));
    m_panel->resize(320, 48);
    connect(panel->cancelButton(), &QPushButton::clicked, this, &TargetDataWindow::cancelLoad);

    m_loadTimer = new QTimer(this);
    m_loadTimer->setObjectName(names::targetData::TimerLoad);
    // Being single shot, the timer gives one load per start, and starting it again while it is
    // pending restarts the delay, so two quick shows lead to one load.
    m_loadTimer->setSingleShot(true);
    connect(m_loadTimer, &QTimer::timeout, this, &TargetDataWindow::load);

    // The menu becomes a child of m_list and connects to it, so this has to follow the creation of
    // the list.
    buildPopupMenu();
}

void TargetDataWindow::buildPopupMenu()
{
    m_popup = new QMenu(m_list);
    m_popup->setObjectName(names::targetData::ObjectPopupMenu);
    // Creates, names and connects one action. The window is the context object, so the connections
    // end with it.
    const auto add = [this](QMenu *menu, QLatin1StringView name, const QString &caption, std::function<void()> run) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, std::move(run));
        return action;
    };
    add(m_popup, names::targetData::actSelectAll, QStringLiteral("全选(&A)"), [this] { m_list->selectAll(); });
    QMenu *copy = m_popup->addMenu(QStringLiteral("复制文本"));
    copy->setObjectName(names::targetData::mnuCopyText);
    // subItem counts from the column after the owner, as the Column enum's notes do. The state (9)
    // and the SKU properties (10) have no copy entry.
    const struct {
        const char *caption;
        int subItem;
    } entries[] = {{"复制宝贝名称", 0}, {"复制主商家编码", 1}, {"复制颜色", 2},        {"复制SKU(尺码)", 3},
                   {"复制数量", 4},     {"复制价格", 5},       {"复制SKU商家编码", 6}, {"复制商品数字ID", 7},
                   {"复制SKUID", 8},    {"复制货号", 11}};
    for (const auto &entry : entries) {
        // Sub-item 6, the SKU code, is thus column 7, TargetData::SkuOuterId.
        const int column = entry.subItem + 1;
        QAction *action = copy->addAction(QString::fromUtf8(entry.caption));
        action->setObjectName(names::numbered(names::targetData::actCopyN, entry.subItem));
        // The column is captured by value because the entries table is gone when the action fires.
        connect(action, &QAction::triggered, this, [this, column] { copyColumn(column); });
    }
    add(copy, names::targetData::actCopyUrl, QStringLiteral("复制URL链接"), [this] { copyItemUrls(); });
    m_popup->addSeparator();
    // While the list is loading its rows are not yet the ones selected.
    add(m_popup, names::targetData::actDelete, QStringLiteral("删除选中项(&D)"),
        UnlessBusy([this] { return isLoading(); }, [this] { deleteSelected(); }));
    m_popup->addSeparator();
    add(m_popup, names::targetData::actSaveSelected, QStringLiteral("选中项另存为(&S)..."),
        [this] { exportRows(true); });
    add(m_popup, names::targetData::actExportList, QStringLiteral("导出列表数据(&E)..."),
        [this] { exportRows(false); });
    m_popup->addSeparator();
    add(m_popup, names::targetData::actOpenPage, QStringLiteral("打开所选项网页地址(&T)"), [this] { openItemPage(); });
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->popup(m_list->viewport()->mapToGlobal(at)); });
}

bool TargetDataWindow::isLoading() const
{
    // isHidden tells about the panel itself, whereas isVisible would also turn false when the
    // dialog is closed during a load and so report it as finished.
    return !m_panel->isHidden();
}

TargetDataFilter TargetDataWindow::filter() const
{
    TargetDataFilter f;
    f.accounts = m_accounts ? m_accounts() : QString();
    f.keyword = m_keyword->text();
    f.searchOnly = m_searchOnly->isChecked();
    // The index is passed even while the combo is disabled; whereOf looks at it only when
    // searchOnly is set.
    f.field = m_fields->currentIndex();
    f.first200 = m_first200->isChecked();
    return f;
}

// Runs on the GUI thread and returns when the rows are in place. Events are handled in between, so
// other slots of this window can run before it ends, which is why it refuses to start while the
// panel shows.
void TargetDataWindow::load()
{
    if (isLoading())
        return;
    // Centres the panel over the list: in a window 980 wide, a panel of 320 starts at x = 330. The
    // panel is in no layout, so its place is worked out at each load.
    m_panel->move((width() - m_panel->width()) / 2, m_list->y() + (m_list->height() - m_panel->height()) / 2);
    m_panelCaption->setText(kReading);
    m_panel->show();
    m_panel->raise();
    // A cancel pressed after the last progress report of an earlier load would leave the flag set
    // and stop this one at its first report.
    m_cancel = false;
    m_model->clear();
    // Paints the panel and the emptied list before the query starts to block the thread.
    QCoreApplication::processEvents();

    // Declared outside the try block so that a failed load still reaches the lines below, with no
    // rows, and takes the panel away.
    ToolRows rows;
    try {
        rows = m_data.load(filter(), [this](int done, int total) {
            // done counts the stored rows and the one just read is not among them, hence the 1:
            // with 40 stored out of 200 it shows (41/200).
            m_panelCaption->setText(kReading + QStringLiteral("(%1/%2)").arg(done + 1).arg(total));
            // The click on the cancel button is delivered in here, so the flag has to be tested
            // after this call.
            QCoreApplication::processEvents();
            if (m_cancel) {
                m_cancel = false;
                return false;
            }
            return true;
        });
    } catch (const DbError &e) {
        m_prompter.error(e.text(), QStringLiteral("错误"));
    }
    // After a cancel this holds the rows read up to then, and they are shown like a full result.
    m_model->setRows(std::move(rows));
    // Counts the rows in the list, not the matches in the database: with 1500 matches and the
    // limit on, it says 200.
    m_total->setText(TargetData::totalLine(m_model->rowCount()));
    m_panel->hide();
}

// Only raises the flag and hides the panel; load itself ends when its progress callback sees the
// flag, and it keeps the rows already read.
void TargetDataWindow::cancelLoad()
{
    m_cancel = true;
    m_panel->hide();
}

void TargetDataWindow::deleteSelected()
{
    // These positions index m_model->rows() and are used again for the removal below, so the model
    // must not change in between.
    const QList<int> selected = SelectedRows(m_list);
    // There is no return here: deleteRows gets the empty selection and shows the warning.
    if (selected.isEmpty())
        m_list->setFocus();
    // Stays false when deleteRows throws, so the list keeps its rows after an error.
    bool deleted = false;
    try {
        deleted = m_data.deleteRows(m_prompter, m_model->rows(), selected);
    } catch (const DbError &e) {
        m_prompter.error(e.text(), QStringLiteral("错误"));
    }
    if (!deleted)
        return;
    // The rows are taken out of the model without a reload, so a limited list is not refilled:
    // deleting 3 of 200 leaves 197.
    m_model->removeRows(selected);
    m_total->setText(TargetData::totalLine(m_model->rowCount()));
}

// With nothing selected the joined text is empty, and CopyText then leaves the clipboard as it is.
void TargetDataWindow::copyColumn(int column)
{
    CopyText(JoinColumn(m_model->rows(), SelectedRows(m_list), column));
}

// Writes one address per selected row, so an item whose SKUs fill three selected rows appears
// three times.
void TargetDataWindow::copyItemUrls()
{
    QStringList urls;
    for (int row : SelectedRows(m_list))
        urls << ToolItemPageAddress(m_model->text(row, TargetData::NumIid));
    CopyText(urls.join(QStringLiteral("\r\n")));
}

void TargetDataWindow::openItemPage()
{
    const QList<int> selected = SelectedRows(m_list);
    // Only the topmost selected row is opened, so a large selection does not open a page for each
    // row.
    if (selected.isEmpty() || !m_openUrl)
        return;
    m_openUrl(QUrl(ToolItemPageAddress(m_model->text(selected.first(), TargetData::NumIid))));
}

void TargetDataWindow::exportRows(bool selectedOnly)
{
    const ToolRows &rows = m_model->rows();
    // The captions set the number of exported columns, which keeps the hidden Uniqid cell out of
    // the file while the hidden SKU properties column is included.
    ExportRows(m_prompter, m_model->captions(), rows, selectedOnly ? SelectedRows(m_list) : AllRows(rows),
               QStringLiteral("sExport"),
               selectedOnly ? QStringLiteral("完成选中项另存为,请确认") : QStringLiteral("完成导出列表数据,请确认"));
}

void TargetDataWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The delay is read from the settings at each show. Loading through the timer lets the dialog
    // appear before the query holds up the thread.
    m_loadTimer->start(Settings::instance().intValue(kTargetDataLoadDelayMs));
}

} // namespace yq
