/*
 * Holds the row store, table model and helper functions shared by the tool windows. ToolRows keeps
 * the cells of a row in one joined string and cuts out a cell when asked; ToolListModel presents
 * such rows to a view and wraps changes in model resets or change signals. The free functions link
 * the two to the user: a view's selection becomes a sorted list of row numbers, and those numbers
 * pick the rows to copy or export.
 */
#include "tools/ToolList.h"

#include "matching/MatchedRowsModel.h"
#include "store/CsvExport.h"
#include "store/MarketplaceAddresses.h"
#include "store/Prompter.h"
#include "store/Settings.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

namespace yq {

namespace {

// Cell texts come from the database and never hold this control character.
constexpr QChar kSeparator(0x1F);

} // namespace

// The image is narrowed to three values: a negative number means no image, 1 stays 1, and anything
// else becomes 0, so 5 is stored as 0.
void ToolRows::append(const QStringList &cells, bool red, int image)
{
    Row row;
    row.cells = cells.join(kSeparator);
    row.red = red;
    row.image = qint8(image < 0 ? ListModel::NoItemImage : image == 1 ? 1 : 0);
    m_rows.push_back(std::move(row));
}

// Walks over one separator per column. For cells a, b and c, column 1 starts at position 2 and
// ends at the separator at 3, giving "b". The row must be in range, as it is not checked; a column
// past the last cell gives an empty string.
QString ToolRows::text(int row, int column) const
{
    const QString &cells = m_rows[size_t(row)].cells;
    qsizetype start = 0;
    for (int c = 0; c < column; ++c) {
        start = cells.indexOf(kSeparator, start);
        if (start < 0)
            return QString();
        ++start;
    }
    // The last cell has no separator after it, and a length of -1 then takes the rest of the
    // string.
    const qsizetype end = cells.indexOf(kSeparator, start);
    return cells.mid(start, end < 0 ? -1 : end - start);
}

// The numbers may come in any order, repeat or lie out of range, as they only set marks.
void ToolRows::remove(QList<int> rows)
{
    if (rows.isEmpty())
        return;
    // One pass however many rows go, so deleting most of a long list is quick.
    std::vector<bool> gone(m_rows.size(), false);
    for (int row : rows) {
        if (row >= 0 && row < size())
            gone[size_t(row)] = true;
    }
    // Kept rows move down in order over the gaps: removing 1 and 3 from five rows puts row 2 in
    // place 1 and row 4 in place 2, and the resize cuts the list to 3.
    size_t kept = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!gone[i])
            m_rows[kept++] = std::move(m_rows[i]);
    }
    m_rows.resize(kept);
}

ToolListModel::ToolListModel(const QStringList &captions, bool checkable, QObject *parent)
    : ListModel(parent)
    , m_captions(captions)
    , m_checkable(checkable)
{
}

void ToolListModel::setCaption(int column, const QString &caption)
{
    if (column < 0 || column >= m_captions.size() || m_captions[column] == caption)
        return;
    m_captions[column] = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

// The reset makes attached views drop their selection and current row, so row numbers taken before
// it no longer apply.
void ToolListModel::setRows(ToolRows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ToolListModel::clear()
{
    setRows(ToolRows());
}

// Selected rows can be scattered, and one reset covers them in a single step where removal signals
// would need one pair per contiguous run.
void ToolListModel::removeRows(const QList<int> &rows)
{
    if (rows.isEmpty())
        return;
    beginResetModel();
    m_rows.remove(rows);
    endResetModel();
}

// A table has no child rows, so a valid parent has to answer 0.
int ToolListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ToolListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant ToolListModel::cellData(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole: return m_rows.text(index.row(), index.column());
    // The tint depends on the position, not on the row's content, so the pattern stays regular
    // after rows are removed.
    case Qt::BackgroundRole: return QBrush(ListRowTint(index.row()));
    case Qt::ForegroundRole: return m_rows.isRed(index.row()) ? QVariant(QBrush(Qt::red)) : QVariant();
    case Qt::CheckStateRole:
        if (m_checkable && index.column() == 0)
            return m_rows.isChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    case ImageRole: return m_rows.image(index.row());
    default: return {};
    }
}

// Accepts nothing but the check state of the first column; the signal makes the view repaint the
// box.
bool ToolListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_checkable || role != Qt::CheckStateRole || !index.isValid() || index.column() != 0)
        return false;
    m_rows.setChecked(index.row(), value.toInt() == Qt::Checked);
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

// Without this flag the view would draw the box but ignore clicks on it.
Qt::ItemFlags ToolListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_checkable && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ToolListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
        return m_captions[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

QTableView *MakeToolList(const QString &objectName, const QString &accessibleName, ToolListModel *model,
                         QWidget *parent)
{
    auto *list = new QTableView(parent);
    list->setObjectName(objectName);
    list->setAccessibleName(accessibleName);
    // The view does not take ownership of the model, so the model needs a parent of its own.
    list->setModel(model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Stops cell editors from opening; check boxes still toggle, as the delegate handles them
    // without an editor.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setWordWrap(false);
    list->setShowGrid(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(18);
    list->horizontalHeader()->setHighlightSections(false);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    return list;
}

// The selection model gives rows in no promised order, so they are sorted to make copies and
// exports follow the list from top to bottom. A view without a model has no selection model and
// yields an empty list.
QList<int> SelectedRows(const QTableView *list)
{
    QList<int> rows;
    if (!list->selectionModel())
        return rows;
    for (const QModelIndex &index : list->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString JoinColumn(const ToolRows &rows, const QList<int> &which, int column)
{
    QStringList values;
    for (int row : which)
        values << rows.text(row, column);
    return values.join(QStringLiteral("\r\n"));
}

// An empty text would wipe what the user had copied before, so it is ignored.
void CopyText(const QString &text)
{
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

QString ToolItemPageAddress(const QString &numIid)
{
    return ItemPageAddress(numIid);
}

// The column count comes from the captions, so extra cells at the end of a row are not written.
// The values of which are positions in rows.
bool ExportRows(Prompter &prompter, const QStringList &captions, const ToolRows &rows, const QList<int> &which,
                const QString &prefix, const QString &finalMessage)
{
    return ExportCsv(prompter, {QStringLiteral("导出列表数据"), prefix, captions, int(captions.size()), finalMessage},
                     which, [&rows](int row, int column) { return rows.text(row, column); });
}

QList<int> AllRows(const ToolRows &rows)
{
    return RowRange(rows.size());
}

} // namespace yq
