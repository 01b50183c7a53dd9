/*
 * Stores the source list's rows compactly and turns them into cell texts, captions and a sort
 * order. selectList() fixes the column positions that append() reads, so the two must change
 * together. Twelve columns are kept as text, while the sale state and image index are packed into
 * a tag per row. SourceViewModel puts these rows behind the Qt model interface.
 */
#include "source/SourceViewModel.h"

#include "matching/ListSort.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace yq {

// One caption per Column value in the same order; the last is the empty caption of Blank.
QStringList SourceViewRows::captions()
{
    return {QStringLiteral("宝贝名称"),    QStringLiteral("主商家编码"),
            QStringLiteral("颜色"),        QStringLiteral("SKU(尺码)"),
            QStringLiteral("数量"),        QStringLiteral("价格"),
            QStringLiteral("SKU商家编码"), QStringLiteral("商品数字ID"),
            QStringLiteral("SKUID"),       QStringLiteral("状态"),
            QStringLiteral("卖家昵称"),    QStringLiteral("SKU属性值"),
            QStringLiteral("货号"),        QString()};
}

// Positions 0 to 11 are the texts, 12 is Uniqid, 13 the image flag and 14 the sale state. A price
// of 12.50 comes out as "12.5".
QString SourceViewRows::selectList()
{
    // The first kStored columns are the stored texts, in storage order; prices in
    // their shortest decimal text, as every list shows them.
    return QStringLiteral("a.title, a.outer_id, a.color, a.sku, a.num, printf('%.15g', a.price), a.outer_id_sku, "
                          "a.num_iid, a.sku_id, a.nick, a.sku_properties, a.oldcode, a.Uniqid, a.is_fenxiao, "
                          "trim(a.approve_status)='onsale'");
}

// State has no stored text, so the columns behind it move down by one: Nick is column 10 but text
// 9. State and Blank give -1.
int SourceViewRows::storedIndex(int column)
{
    if (column >= Title && column <= SkuId)
        return column;
    switch (column) {
    case Nick: return 9;
    case SkuProperties: return 10;
    case OldCode: return 11;
    default: return -1;
    }
}

// Any non-zero is_fenxiao becomes image index 1. SQLite reads NULL as 0, so a row without an
// approve_status counts as off sale.
void SourceViewRows::append(sqlite3_stmt *st)
{
    quint32 tag = 0;
    if (sqlite3_column_int(st, kStored + 1) != 0)
        tag |= kImageTag;
    if (sqlite3_column_int(st, kStored + 2) != 0)
        tag |= kOnsaleTag;
    m_cells.append(st, tag);
}

QString SourceViewRows::text(int row, int column) const
{
    if (column == State)
        return (m_cells.tag(row) & kOnsaleTag) ? QStringLiteral("销售中") : QStringLiteral("已下架");
    const int i = storedIndex(column);
    if (i < 0)
        return {};
    return m_cells.text(row, i);
}

void SourceViewRows::sortByColumn(int column, bool descending)
{
    // Both texts plain non-negative decimals: compared by their value rounded
    // half to even (values past the 32-bit range make the pair equal);
    // otherwise by text, letter case ignored. The caption is always text.
    const size_t count = size_t(rowCount());
    ColumnSortKeys keys(ColumnSortKeys::TextRule::CaseInsensitive, count);
    const int stored = storedIndex(column);
    // Keys are built once per row, not at each comparison. Stored cells are read directly as
    // UTF-8; State has to go through text().
    for (size_t i = 0; i < count; ++i) {
        if (stored >= 0) {
            keys.append(m_cells.utf8(int(i), stored), column != Title);
        } else {
            const QByteArray cell = text(int(i), column).toUtf8();
            keys.append(cell, column != Title);
        }
    }
    // When the keys allow one total order, the rows are ranked directly; otherwise they are
    // compared pair by pair below.
    if (keys.ordersTotally()) {
        m_cells.reorder(keys.rankedOrder(descending));
        return;
    }
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    // Descending swaps the operands instead of reversing the result, so equal rows keep their
    // order: A=2, B=1, C=2 becomes A, C, B.
    if (descending)
        std::stable_sort(order.begin(), order.end(),
                         [&keys](int a, int b) { return keys.compare(size_t(b), size_t(a)) < 0; });
    else
        std::stable_sort(order.begin(), order.end(),
                         [&keys](int a, int b) { return keys.compare(size_t(a), size_t(b)) < 0; });
    m_cells.reorder(order);
}

// ---------------------------------------------------------------------------

SourceViewModel::SourceViewModel(QObject *parent)
    : RowsModel(SourceViewRows(), SourceViewRows::captions(), parent)
{
}

// Answers only the image index role; other roles get an empty QVariant.
QVariant SourceViewModel::rowData(int row, int role) const
{
    if (role == ImageIndexRole)
        return m_rows.imageIndex(row);
    return {};
}

} // namespace yq
