/*
 * Holds the listed entries as a flat table for Qt views, with the tick of an entry shown as a
 * check box in column 0. Display, sorting and callers that need plain text share cellText, so they
 * see the same wording. Changes go through the setters, which tell attached views what to redraw:
 * single cells for ticks and tints, a full reset when entries are replaced or sorted.
 */
#include "source/UrlListModel.h"

#include "source/SkuRowWriter.h"

#include <QColor>

#include <algorithm>

namespace yq {

namespace {

// The six pale row tints shared by the source-side lists.
const QColor kTints[6] = {
    QColor(240, 255, 240), QColor(255, 255, 240), QColor(255, 240, 240),
    QColor(240, 255, 255), QColor(240, 240, 255), QColor(255, 240, 255),
};

} // namespace

// headerData indexes this list by section, so the order must follow the column numbers. The Uniqid
// column isn't part of it.
QStringList UrlListModel::visibleCaptions()
{
    return {QStringLiteral("主商家编码"),        QStringLiteral("宝贝数字ID"), QStringLiteral("宝贝名称"),
            QStringLiteral("宝贝链接地址(URL)"), QStringLiteral("宝贝状态"),   QStringLiteral("卖家昵称")};
}

// An unknown status is shown as stored instead of being hidden.
QString UrlListModel::stateText(const QString &approveStatus)
{
    if (approveStatus == QLatin1String("onsale"))
        return QStringLiteral("销售中");
    if (approveStatus == QLatin1String("instock"))
        return QStringLiteral("已下架");
    return approveStatus;
}

UrlListModel::UrlListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void UrlListModel::setEntries(QList<UrlEntry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

// The row must exist, as it isn't checked. The whole row is announced because a new entry may
// change any of its cells.
void UrlListModel::setEntry(int row, const UrlEntry &entry)
{
    m_entries[row] = entry;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// An unchanged tick sends no signal, which spares views a needless repaint.
void UrlListModel::setChecked(int row, bool checked)
{
    if (m_entries[row].checked == checked)
        return;
    m_entries[row].checked = checked;
    const QModelIndex cell = index(row, 0);
    Q_EMIT dataChanged(cell, cell, {Qt::CheckStateRole});
}

void UrlListModel::setAllChecked(bool checked)
{
    for (UrlEntry &e : m_entries)
        e.checked = checked;
    // One signal covers the whole column. An empty list is left out because its last row would be
    // -1.
    if (!m_entries.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_entries.size()) - 1, 0), {Qt::CheckStateRole});
}

void UrlListModel::setTinted(bool on)
{
    if (m_tinted == on)
        return;
    m_tinted = on;
    if (!m_entries.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_entries.size()) - 1, ColumnCount - 1), {Qt::BackgroundRole});
}

QString UrlListModel::cellText(int row, int column) const
{
    const UrlEntry &e = m_entries.at(row);
    switch (column) {
    case OuterIdColumn: return EffectiveOuterId(e.outerId, e.outerId2);
    case NumIidColumn: return e.numIid;
    case TitleColumn: return e.title;
    case UrlColumn: return e.detailUrl;
    case StateColumn: return stateText(e.approveStatus);
    case NickColumn: return e.nick;
    case UniqidColumn: return QString::number(e.uniqid);
    }
    return {};
}

// Sorts row numbers instead of entries, using texts computed once beforehand. The keys "b", "A",
// "a" give the rows 1, 2, 0 ascending and 0, 1, 2 descending: "A" and "a" are equal without case
// and keep their order both ways. Numbers compare as text, so "10" comes before "9".
void UrlListModel::sortByText(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    beginResetModel();
    QList<int> rows(m_entries.size());
    for (int i = 0; i < rows.size(); ++i)
        rows[i] = i;
    QStringList keys;
    keys.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i)
        keys << cellText(i, column);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int c = QString::compare(keys[a], keys[b], Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QList<UrlEntry> sorted;
    sorted.reserve(m_entries.size());
    for (int r : rows)
        sorted << m_entries[r];
    // Replaced only now, because the keys and the copy loop above index the old order.
    m_entries = std::move(sorted);
    endResetModel();
}

int UrlListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int UrlListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UrlListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    switch (role) {
    case Qt::DisplayRole: return cellText(index.row(), index.column());
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return m_entries.at(index.row()).checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        if (m_tinted)
            return kTints[index.row() % 6];
        return {};
    }
    return {};
}

// Only the check box is editable. setChecked sends the change signal, so none is sent here, and
// the result is true even if the tick already had that value.
bool UrlListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags UrlListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant UrlListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Handled apart because visibleCaptions has no text for this column.
    if (section == UniqidColumn)
        return QStringLiteral("Uniqid");
    const QStringList captions = visibleCaptions();
    return section >= 0 && section < captions.size() ? QVariant(captions.at(section)) : QVariant();
}

} // namespace yq
