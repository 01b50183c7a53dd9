/*
 * Serves a table view from a compact row store: the view asks for text, check mark, red foreground
 * and row tint cell by cell, and the answers are computed on the spot. Changes go the other way,
 * into the store and then out as a Qt signal that makes the view read again. Swapping, deleting or
 * clearing rows is wrapped in a model reset, sorting in a layout change. Deletions and their
 * questions to the user are left to the commands, which change the store in between.
 */
#include "matching/MatchedRowsModel.h"

#include "matching/ListSort.h"
#include "matching/MatchedViewCommands.h"

#include <QBrush>
#include <QColor>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace yq {

namespace {

// A large view frees tens of megabytes at once (the old rows, sort keys);
// glibc keeps such memory in its heap unless asked to give it back.
void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    // The argument 0 asks glibc to keep no spare padding at the top of the heap.
    malloc_trim(0);
#endif
}

} // namespace

QStringList MatchedRowsModel::captions()
{
    // The order is that of the store's columns and of the widths below. There must be
    // kShownColumns entries, since headerData() indexes the list with any section below that.
    return {QStringLiteral("淘宝会员号"), QStringLiteral("宝贝名称"),
            QStringLiteral("主商家编码"), QStringLiteral("颜色"),
            QStringLiteral("SKU(尺码)"),  QStringLiteral("数量"),
            QStringLiteral("源数量"),     QStringLiteral("价格"),
            QStringLiteral("源价格"),     QStringLiteral("SKU商家编码"),
            QStringLiteral("商品数字ID"), QStringLiteral("SKUID"),
            QStringLiteral("状态"),       QStringLiteral("SKU属性值"),
            QStringLiteral("货号"),       QString(),
            QStringLiteral("源状态")};
}

int MatchedRowsModel::initialWidth(int column)
{
    // Item number and SKU id nearly hidden; properties and the blank column hidden.
    static const int widths[kShownColumns] = {90, 220, 90, 70, 80, 50, 50, 60, 60, 100, 4, 4, 50, 0, 80, 0, 50};
    // A column outside the table gets 0, the same as a hidden one.
    return column >= 0 && column < kShownColumns ? widths[column] : 0;
}

QColor ListRowTint(int row)
{
    static const QColor tints[6] = {{240, 255, 240}, {255, 255, 240}, {255, 240, 240},
                                    {240, 255, 255}, {240, 240, 255}, {255, 240, 255}};
    // Row 6 takes the first tint again and row 7 the second. The row must not be negative, as the
    // remainder would then index before the array. The tint belongs to the position, so it stays
    // put when rows are sorted.
    return tints[row % 6];
}

MatchedRowsModel::MatchedRowsModel(QObject *parent)
    : ListModel(parent)
{
}

void MatchedRowsModel::replaceRows(MatchedRows &&rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    ReturnFreedMemory();
}

MatchedRows MatchedRowsModel::takeRows()
{
    beginResetModel();
    MatchedRows rows = std::move(m_rows);
    // A moved-from store has no promised content, so a new one is assigned before the reset ends
    // and the view counts the rows again.
    m_rows = MatchedRows();
    endResetModel();
    return rows;
}

void MatchedRowsModel::clearRows()
{
    beginResetModel();
    m_rows = MatchedRows();
    endResetModel();
    ReturnFreedMemory();
}

void MatchedRowsModel::setColouring(StockUpdateMode mode, bool priceList)
{
    m_mode = mode;
    m_priceList = priceList;
    // Only the red depends on these two settings, so the signal names the foreground role alone.
    // With no rows there is no valid index to report.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, kShownColumns - 1), {Qt::ForegroundRole});
}

void MatchedRowsModel::rowChanged(int row)
{
    // No roles are named, which means all of them: in increment mode a check mark also turns the
    // whole row red, not just column 0. Callers have checked the row.
    Q_EMIT dataChanged(index(row, 0), index(row, kShownColumns - 1));
}

void MatchedRowsModel::setChecked(int row, bool checked)
{
    // A row of -1, as rowOfUniqid() gives for a row that is gone, is ignored here.
    if (row < 0 || row >= m_rows.rowCount())
        return;
    m_rows.setChecked(row, checked);
    rowChanged(row);
}

void MatchedRowsModel::setText(int row, int column, const QString &text)
{
    if (row < 0 || row >= m_rows.rowCount() || column < 0 || column >= MatchedRows::ColumnCount)
        return;
    m_rows.setText(row, column, text);
    // Counts accepted writes, even when the new text equals the old.
    ++m_textEdits;
    rowChanged(row);
}

void MatchedRowsModel::setAllChecked(bool checked)
{
    // One signal covers the whole list, where setRowsChecked() sends one per row.
    m_rows.setAllChecked(checked);
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, kShownColumns - 1));
}

void MatchedRowsModel::setRowsChecked(const QList<int> &rows, bool checked)
{
    for (int row : rows)
        setChecked(row, checked);
}

bool MatchedRowsModel::deleteRows(Database &db, Prompter &prompter, const QList<int> &selected)
{
    // The store changes only after the question, so the view may paint the
    // old rows while it is open.
    beginResetModel();
    // A refusal or a database error comes back as false, not as an exception, so the reset is
    // closed in those cases too.
    const bool deleted = DeleteSelectedRows(db, prompter, m_rows, selected);
    endResetModel();
    return deleted;
}

bool MatchedRowsModel::clearAccount(Database &db, Prompter &prompter, const QString &account)
{
    beginResetModel();
    const bool cleared = ClearAccountRows(db, prompter, account, m_rows);
    endResetModel();
    return cleared;
}

void MatchedRowsModel::sortByColumn(int column, bool descending)
{
    if (column < 0 || column >= MatchedRows::ColumnCount)
        return;
    std::vector<int> order;
    {
        // The keys live in this inner scope so that their memory is free before the rows are
        // reordered and the heap is trimmed. They are filled in storage order but filed under the
        // row number. The owner column is the one not offered as numbers.
        ColumnSortKeys keys(ColumnSortKeys::TextRule::Folded, size_t(m_rows.rowCount()));
        for (const quint32 row : m_rows.rowsInStorageOrder())
            keys.set(row, m_rows.utf8(int(row), column), column != MatchedRows::Owner);
        // Values compared as numbers only when both are numbers can form a circle: 2 < 10 as
        // numbers, yet 10 < 1a and 1a < 2 as text. Ranks need a total order, so such a column is
        // sorted by pairwise comparison instead.
        order = keys.ordersTotally()
                    ? keys.rankedOrder(descending)
                    : SortedRowOrder(
                        m_rows.rowCount(), [&keys](int a, int b) { return keys.compare(size_t(a), size_t(b)); },
                        descending);
    }
    Q_EMIT layoutAboutToBeChanged();
    m_rows.reorder(order);
    Q_EMIT layoutChanged();
    ReturnFreedMemory();
}

int MatchedRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int MatchedRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kShownColumns;
}

bool MatchedRowsModel::isRed(int row) const
{
    // Increment mode marks the checked rows. Otherwise a row is red when its price differs, if the
    // price list is shown, or else when its quantity differs.
    if (m_mode == StockUpdateMode::Increment)
        return m_rows.isChecked(row);
    return m_priceList ? m_rows.priceDiffers(row) : m_rows.quantityDiffers(row);
}

QVariant MatchedRowsModel::cellData(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.rowCount())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole: return m_rows.text(row, index.column());
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return m_rows.isChecked(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        if (isRed(row))
            return QBrush(QColor(255, 0, 0));
        return {};
    case Qt::BackgroundRole: return QBrush(ListRowTint(row));
    default: return {};
    }
}

bool MatchedRowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // Anything but Qt::Checked, a partial check included, unchecks the row.
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags MatchedRowsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant MatchedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kShownColumns) {
        static const QStringList names = captions();
        return names.at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace yq
