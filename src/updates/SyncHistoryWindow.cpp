/*
 * Shows the recorded changes and the totals per run in two tables, both filled from one set of
 * filter fields. The constructor builds the widgets and ends with a first reload(), so the window
 * opens already filled. reload() takes the fields through filter(), queries rows and totals with
 * that one filter and hands the results to two HistoryRowsModel objects. Export and the two counts
 * use what those models hold, so an edited field has no effect on them until the next reload().
 */
#include "updates/SyncHistoryWindow.h"
#include "store/ObjectNames.h"

#include "store/CsvExport.h"
#include "store/Prompter.h"
#include "updates/SyncHistory.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace yq {

// Rows of texts under fixed captions.
class HistoryRowsModel : public QAbstractTableModel
{
public:
    // The captions fix the column count for the model's lifetime; setRows() replaces only the
    // rows.
    HistoryRowsModel(QStringList captions, QObject *parent)
        : QAbstractTableModel(parent)
        , m_captions(std::move(captions))
    {
    }

    void setRows(QList<QStringList> rows)
    {
        // The reset pair makes attached views drop their old indexes; swapping the list without it
        // would leave them pointing at rows that may be gone.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    // A reference into the model, whose contents the next setRows() replaces.
    const QList<QStringList> &rows() const { return m_rows; }

    // A valid parent is a cell, and cells of a table have no children, hence 0.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_captions.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // value() gives an empty text when a row is shorter than the captions, while at() needs a
        // row number within the list.
        return m_rows.at(index.row()).value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
            return m_captions.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QStringList m_captions;
    QList<QStringList> m_rows;
};

// `db` and `prompter` are held by reference and must outlive the window. The widgets and models
// are children of the dialog, which deletes them. The initial range, seven days back through
// today, covers eight calendar days because both ends count.
SyncHistoryWindow::SyncHistoryWindow(Database &db, Prompter &prompter, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_prompter(prompter)
    , m_from(new QDateEdit(QDate::currentDate().addDays(-7), this))
    , m_to(new QDateEdit(QDate::currentDate(), this))
    , m_account(new QLineEdit(this))
    , m_id(new QLineEdit(this))
    , m_result(new QComboBox(this))
    , m_rowsView(new QTableView(this))
    , m_runsView(new QTableView(this))
    , m_rows(new HistoryRowsModel(HistoryColumnCaptions(), this))
    , m_runs(new HistoryRowsModel({QStringLiteral("同步开始时间"), QStringLiteral("淘宝会员号"), QStringLiteral("方式"),
                                   QStringLiteral("成功"), QStringLiteral("失败")},
                                  this))
    , m_summary(new QLabel(this))
{
    setObjectName(names::syncHistory::SyncHistoryWindow);
    setWindowTitle(QString::fromUtf8("同步记录"));
    resize(960, 600);
    m_from->setObjectName(names::syncHistory::dtHistoryFrom);
    m_to->setObjectName(names::syncHistory::dtHistoryTo);
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_account->setObjectName(names::syncHistory::txtHistoryAccount);
    m_id->setObjectName(names::syncHistory::txtHistoryId);
    m_id->setPlaceholderText(QStringLiteral("商品数字ID / SKUID / 商家编码"));
    m_result->setObjectName(names::syncHistory::cmbHistoryResult);
    // The order must follow HistoryFilter::Result (All, Accepted, Refused), because filter() casts
    // the index to it.
    m_result->addItems(
        {QStringLiteral("全部"), QString::fromUtf8(kHistoryAccepted), QString::fromUtf8(kHistoryRefused)});
    m_rowsView->setObjectName(names::syncHistory::lvHistoryRows);
    m_runsView->setObjectName(names::syncHistory::lvHistoryRuns);
    m_summary->setObjectName(names::syncHistory::lblHistorySummary);
    for (QTableView *view : {m_rowsView, m_runsView}) {
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->verticalHeader()->hide();
    }
    // setModel() does not take ownership; the models live as long as the dialog, their parent.
    m_rowsView->setModel(m_rows);
    m_runsView->setModel(m_runs);

    auto *search = new QPushButton(QStringLiteral("查询"), this);
    search->setObjectName(names::syncHistory::btnHistorySearch);
    auto *exportButton = new QPushButton(QStringLiteral("导出CSV..."), this);
    exportButton->setObjectName(names::syncHistory::btnHistoryExport);
    connect(search, &QPushButton::clicked, this, &SyncHistoryWindow::reload);
    connect(exportButton, &QPushButton::clicked, this, &SyncHistoryWindow::exportCsv);

    auto *filters = new QHBoxLayout;
    // Creates the caption for a field, links the two as buddies and gives the field the same text
    // as its accessible name, since a field alone carries no caption for a screen reader.
    const auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        buddy->setAccessibleName(text);
        return l;
    };
    filters->addWidget(label(QStringLiteral("从"), m_from));
    filters->addWidget(m_from);
    filters->addWidget(label(QStringLiteral("到"), m_to));
    filters->addWidget(m_to);
    filters->addWidget(label(QStringLiteral("淘宝会员号"), m_account));
    filters->addWidget(m_account);
    filters->addWidget(label(QStringLiteral("商品/编码"), m_id));
    filters->addWidget(m_id);
    filters->addWidget(label(QStringLiteral("结果"), m_result));
    filters->addWidget(m_result);
    filters->addWidget(search);
    filters->addWidget(exportButton);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_rowsView);
    split->addWidget(m_runsView);
    // Extra height is shared 3 to 1 in favour of the rows over the run totals.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(split, 1);
    layout->addWidget(m_summary);
    // Has to come after the result box is filled: an empty box has index -1, which is no
    // HistoryFilter::Result.
    reload();
}

HistoryFilter SyncHistoryWindow::filter() const
{
    HistoryFilter f;
    // A date edit holds a valid date, so the window always limits by date; the open-ended ranges
    // HistoryFilter permits do not arise here.
    f.from = m_from->date();
    f.to = m_to->date();
    // The two texts are passed as typed; the query side trims them and ignores blank ones.
    f.account = m_account->text();
    f.itemOrOuterId = m_id->text();
    // Index 0 is All, 1 Accepted, 2 Refused.
    f.result = HistoryFilter::Result(m_result->currentIndex());
    return f;
}

void SyncHistoryWindow::reload()
{
    // Read once, so that rows and totals are queried with identical limits.
    const HistoryFilter f = filter();
    try {
        m_rows->setRows(LoadHistory(m_db, f));
        QList<QStringList> runs;
        // The texts follow the captions given to m_runs in the constructor: start time, account,
        // mode, accepted, refused.
        for (const HistoryRunTotal &t : LoadHistoryRunTotals(m_db, f))
            runs << QStringList{t.runTime, t.account, t.mode, QString::number(t.accepted), QString::number(t.refused)};
        m_runs->setRows(runs);
    } catch (const DbError &e) {
        // Caught here because reload() also runs as a slot of the search button, and Qt does not
        // support exceptions leaving a slot.
        m_prompter.error(e.text(), QStringLiteral("提示"));
        return;
    }
    m_summary->setText(QStringLiteral("共 %1 条记录, %2 次同步").arg(m_rows->rowCount()).arg(m_runs->rowCount()));
}

void SyncHistoryWindow::exportCsv()
{
    // Quoted fields: error texts hold commas.
    const QList<QStringList> &rows = m_rows->rows();
    // Header and column count both come from HistoryColumnCaptions(), so they stay in line with
    // the cells LoadHistory delivers.
    CsvExport how{QStringLiteral("导出同步记录"), QStringLiteral("SyncLog"), HistoryColumnCaptions(),
                  int(HistoryColumnCaptions().size()), QStringLiteral("导出完成.")};
    how.quoted = true;
    how.failurePrefix = QStringLiteral("无法写入文件: ");
    // Cells are fetched by row and column through a reference to the model's list, without copying
    // it; the model must not be reloaded while the export reads.
    ExportCsv(m_prompter, how, RowRange(int(rows.size())),
              [&rows](int row, int column) { return rows[row].value(column); });
}

int SyncHistoryWindow::rowCount() const
{
    return m_rows->rowCount();
}

int SyncHistoryWindow::runCount() const
{
    return m_runs->rowCount();
}

} // namespace yq
