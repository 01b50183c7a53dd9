#pragma once

// The rows of the source list _RzListView: one TB_Source row per list row,
// kept lean in a ChunkedRows store. Column 0 is the item caption (宝贝名称);
// column n+1 is sub-item n.

#include "source/ChunkedRows.h"
#include "source/RowsModel.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

struct sqlite3_stmt;

namespace yq {

class SourceViewRows
{
public:
    enum Column {
        Title = 0,     // caption "宝贝名称"
        OuterId,       // 0 "主商家编码"
        Color,         // 1 "颜色"
        Sku,           // 2 "SKU(尺码)"
        Quantity,      // 3 "数量"
        Price,         // 4 "价格"
        SkuOuterId,    // 5 "SKU商家编码"
        NumIid,        // 6 "商品数字ID"
        SkuId,         // 7 "SKUID"
        State,         // 8 "状态": 销售中 / 已下架
        Nick,          // 9 "卖家昵称"
        SkuProperties, // 10 "SKU属性值" (zero width)
        OldCode,       // 11 "货号"
        Blank,         // 12 unnamed, always empty
        ColumnCount
    };
    static QStringList captions();
    static int subItemColumn(int subItem) { return subItem + 1; }

    // The select list that append() reads, over TB_Source alias `a`.
    static QString selectList();

    int rowCount() const { return m_cells.rowCount(); }
    void clear() { m_cells.clear(); }
    void reserve(int rows) { m_cells.reserve(rows); }
    // The store's bytes and its texts' bytes (ChunkedRows).
    qint64 heldBytes() const { return m_cells.heldBytes(); }
    qint64 textBytes() const { return m_cells.textBytes(); }
    // Appends the current row of a statement whose columns are selectList().
    void append(sqlite3_stmt *statement);

    QString text(int row, int column) const;
    qint64 uniqid(int row) const { return m_cells.uniqid(row); }
    int imageIndex(int row) const { return int(m_cells.tag(row) & kImageTag); }

    // Removes the given rows (any order, duplicates ignored).
    void removeRows(QList<int> rows) { m_cells.removeRows(rows); }
    // Stable sort by a column with the list comparison: numbers by their
    // rounded value, other texts without regard to letter case.
    void sortByColumn(int column, bool descending);

private:
    static constexpr int kStored = 12; // text columns held in the chunks
    // The row's tag: its image index (is_fenxiao) and its on-sale state.
    static constexpr quint32 kImageTag = 1;
    static constexpr quint32 kOnsaleTag = 2;
    static int storedIndex(int column);

    ChunkedRows m_cells{kStored};
};

class SourceViewModel : public RowsModel<SourceViewRows>
{
    Q_OBJECT
public:
    explicit SourceViewModel(QObject *parent = nullptr);

    // Row tints by index modulo 6.
    static QColor tint(int row) { return RowTint(row); }

    // The row's is_fenxiao, the index into the list's image list.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

protected:
    QVariant rowData(int row, int role) const override;
    int itemImage(int row) const override { return m_rows.imageIndex(row); }
};

} // namespace yq
