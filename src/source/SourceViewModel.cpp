#include "source/SourceViewModel.h"

#include "store/TextHelpers.h"

#include <sqlite3.h>

#include <QColor>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace yq {

QStringList SourceViewRows::captions()
{
    return {QStringLiteral("宝贝名称"),   QStringLiteral("主商家编码"), QStringLiteral("颜色"),
            QStringLiteral("SKU(尺码)"),  QStringLiteral("数量"),       QStringLiteral("价格"),
            QStringLiteral("SKU商家编码"), QStringLiteral("商品数字ID"), QStringLiteral("SKUID"),
            QStringLiteral("状态"),       QStringLiteral("卖家昵称"),   QStringLiteral("SKU属性值"),
            QStringLiteral("货号"),       QString()};
}

QString SourceViewRows::selectList()
{
    // The first kStored columns are the stored texts, in storage order; prices in
    // their shortest decimal text, as every list shows them.
    return QStringLiteral("a.title, a.outer_id, a.color, a.sku, a.num, printf('%.15g', a.price), a.outer_id_sku, "
                          "a.num_iid, a.sku_id, a.nick, a.sku_properties, a.oldcode, a.Uniqid, a.is_fenxiao, "
                          "trim(a.approve_status)='onsale'");
}

int SourceViewRows::storedIndex(int column)
{
    if (column >= Title && column <= SkuId)
        return column;
    switch (column) {
    case Nick:
        return 9;
    case SkuProperties:
        return 10;
    case OldCode:
        return 11;
    default:
        return -1;
    }
}

void SourceViewRows::clear()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_chunks.clear();
    m_chunks.shrink_to_fit();
}

void SourceViewRows::reserve(int rows)
{
    m_rows.reserve(size_t(rows));
}

void SourceViewRows::append(sqlite3_stmt *st)
{
    const char *texts[kStored];
    int lengths[kStored];
    qsizetype total = 0;
    for (int i = 0; i < kStored; ++i) {
        texts[i] = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
        lengths[i] = texts[i] ? sqlite3_column_bytes(st, i) : 0;
        total += lengths[i];
    }
    if (m_chunks.empty() || m_chunks.back().size() + total > m_chunks.back().capacity()) {
        m_chunks.emplace_back();
        m_chunks.back().reserve(std::max(kChunkBytes, total));
    }
    QByteArray &chunk = m_chunks.back();
    Row row;
    row.chunk = quint32(m_chunks.size() - 1);
    row.start = quint32(chunk.size());
    for (int i = 0; i < kStored; ++i) {
        if (lengths[i] > 0)
            chunk.append(texts[i], lengths[i]);
        row.end[size_t(i)] = quint32(chunk.size() - row.start);
    }
    row.uniqid = sqlite3_column_int64(st, kStored);
    row.image = quint8(sqlite3_column_int(st, kStored + 1) != 0 ? 1 : 0);
    row.onsale = sqlite3_column_int(st, kStored + 2) != 0;
    m_rows.push_back(row);
}

QString SourceViewRows::text(int rowIndex, int column) const
{
    const Row &row = m_rows[size_t(rowIndex)];
    if (column == State)
        return row.onsale ? QStringLiteral("销售中") : QStringLiteral("已下架");
    const int i = storedIndex(column);
    if (i < 0)
        return {};
    const quint32 begin = i == 0 ? 0 : row.end[size_t(i - 1)];
    const quint32 end = row.end[size_t(i)];
    return QString::fromUtf8(m_chunks[row.chunk].constData() + row.start + begin, qsizetype(end - begin));
}

void SourceViewRows::removeRows(QList<int> rows)
{
    if (rows.isEmpty())
        return;
    std::vector<bool> drop(m_rows.size(), false);
    for (int r : rows) {
        if (r >= 0 && size_t(r) < m_rows.size())
            drop[size_t(r)] = true;
    }
    size_t out = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!drop[i])
            m_rows[out++] = m_rows[i];
    }
    m_rows.resize(out);
}

void SourceViewRows::sortByColumn(int column, bool descending)
{
    // Both texts plain non-negative decimals: compared by their value rounded
    // half to even (values past the 32-bit range make the pair equal);
    // otherwise by text, letter case ignored. The caption is always text.
    enum Kind : quint8 { Text, Number, Invalid };
    struct Key {
        QString text;
        qint64 value = 0;
        Kind kind = Text;
    };
    std::vector<Key> keys(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Key &key = keys[i];
        QString cell = text(int(i), column);
        if (column != Title && IsDecimalText(cell)) {
            // Numbers keep no text: a pair of a number and a text reads it again.
            bool ok = false;
            const double value = cell.toDouble(&ok);
            const double rounded = std::nearbyint(value);
            if (!ok || !std::isfinite(rounded) || rounded > double(std::numeric_limits<qint32>::max())) {
                key.kind = Invalid;
            } else {
                key.kind = Number;
                key.value = qint64(rounded);
            }
        } else {
            key.text = std::move(cell);
        }
    }
    const auto less = [this, &keys, column](int a, int b) {
        const Key &x = keys[size_t(a)];
        const Key &y = keys[size_t(b)];
        if (x.kind != Text && y.kind != Text) {
            if (x.kind == Invalid || y.kind == Invalid)
                return false;
            return x.value < y.value;
        }
        const QString xText = x.kind == Text ? x.text : text(a, column);
        const QString yText = y.kind == Text ? y.text : text(b, column);
        return QString::compare(xText, yText, Qt::CaseInsensitive) < 0;
    };
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    if (descending)
        std::stable_sort(order.begin(), order.end(), [&less](int a, int b) { return less(b, a); });
    else
        std::stable_sort(order.begin(), order.end(), less);
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (int i : order)
        sorted.push_back(m_rows[size_t(i)]);
    m_rows.swap(sorted);
}

// ---------------------------------------------------------------------------

SourceViewModel::SourceViewModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

QColor SourceViewModel::tint(int row)
{
    static const QColor tints[6] = {{240, 255, 240}, {255, 255, 240}, {255, 240, 240},
                                    {240, 255, 255}, {240, 240, 255}, {255, 240, 255}};
    return tints[row % 6];
}

void SourceViewModel::setRows(SourceViewRows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void SourceViewModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void SourceViewModel::removeRows(const QList<int> &rows)
{
    beginResetModel();
    m_rows.removeRows(rows);
    endResetModel();
}

void SourceViewModel::sortByColumn(int column, bool descending)
{
    emit layoutAboutToBeChanged();
    m_rows.sortByColumn(column, descending);
    emit layoutChanged();
}

int SourceViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int SourceViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : SourceViewRows::ColumnCount;
}

QVariant SourceViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_rows.text(index.row(), index.column());
    case Qt::BackgroundRole:
        return tint(index.row());
    case ImageIndexRole:
        return m_rows.imageIndex(index.row());
    case UniqidRole:
        return m_rows.uniqid(index.row());
    default:
        return {};
    }
}

QVariant SourceViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < SourceViewRows::ColumnCount)
        return SourceViewRows::captions().at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace yq
