#pragma once

// The rows of the matched target view, as the reload query delivers them.
// Columns follow the list: column 0 is the item caption (the owning account),
// column n+1 is sub-item n (0 title ... 16 Uniqid). A row's texts lie
// together in UTF-8 with a length byte per cell (PackedTexts), its flags in a
// 24-byte record: the view costs its texts and about 42 bytes a row, and
// growing it never copies what is already there.

#include "matching/PackedTexts.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <vector>

struct sqlite3_stmt;

namespace yq {

class MatchedRows
{
public:
    enum Column {
        Owner = 0,     // "淘宝会员号"
        Title,         // 0 "宝贝名称"
        OuterId,       // 1 "主商家编码"
        Color,         // 2 "颜色"
        Sku,           // 3 "SKU(尺码)"
        Quantity,      // 4 "数量"
        NewQuantity,   // 5 "源数量"
        Price,         // 6 "价格"
        NewPrice,      // 7 "源价格"
        SkuOuterId,    // 8 "SKU商家编码"
        NumIid,        // 9 "商品数字ID"
        SkuId,         // 10 "SKUID"
        State,         // 11 "状态"
        SkuProperties, // 12 "SKU属性值"
        OldCode,       // 13 "货号"
        Blank,         // 14 (no caption)
        SourceState,   // 15 "源状态"
        Uniqid,        // 16 the target row's identity
        ColumnCount
    };
    static int subItemColumn(int subItem) { return subItem + 1; }

    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    void clear();
    // The bytes the store holds (texts, cell places and row records, as
    // allocated) and the bytes of the texts alone: the memory budget is the
    // ratio of the two.
    qint64 heldBytes() const;
    qint64 textBytes() const;

    QString text(int row, int column) const;
    // Valid until the rows next change.
    QByteArrayView utf8(int row, int column) const { return m_texts.cell(m_rows[size_t(row)].place, column); }
    // Every row once, in the order its texts lie: a pass over a column reads
    // fastest this way once the rows were sorted (200,000 rows' cells read in
    // a sorted list's order cost more than sorting them).
    std::vector<quint32> rowsInStorageOrder() const;
    // Replaces one cell (an upload writing back "数量"); the difference flags
    // follow the texts.
    void setText(int row, int column, const QString &text);

    bool isChecked(int row) const { return m_rows[size_t(row)].checked; }
    void setChecked(int row, bool checked)
    {
        m_rows[size_t(row)].checked = checked;
        if (checked && size_t(row) < m_uncheckedBelow)
            m_uncheckedBelow = size_t(row);
    }
    void setAllChecked(bool checked);
    int checkedCount() const;
    // Lowest index of a checked row, -1 when none: the work queue of the
    // updates. Asked once or twice per call of a run, so it starts where the
    // last answer left off instead of at row 0: amortised constant however
    // long the list.
    int firstChecked() const;

    // "数量" differs from "源数量" / "价格" from "源价格", as texts.
    bool quantityDiffers(int row) const { return m_rows[size_t(row)].quantityDiffers; }
    bool priceDiffers(int row) const { return m_rows[size_t(row)].priceDiffers; }
    int quantityDifferenceCount() const;
    // Index into the small image list: the target row's is_fenxiao.
    int imageIndex(int row) const { return m_rows[size_t(row)].image; }
    qint64 uniqid(int row) const { return m_rows[size_t(row)].uniqid; }
    // Lowest row showing the target row `uniqid`, -1 when none (an answer
    // that arrives after a reload finds its row again by identity).
    int rowOfUniqid(qint64 uniqid) const;
    // The target row's bcheck, read with the row.
    bool pendingMark(int row) const { return m_rows[size_t(row)].pending; }
    // The row's place in the load that read it (appendFrom counts from 0);
    // sorting and removing rows keep it, so the query's order can be restored.
    quint32 ordinal(int row) const { return m_rows[size_t(row)].ordinal; }
    // Appends a copy of row `row` of `from` (texts, flags, identity, image,
    // bcheck and ordinal) with the given check mark.
    void appendCopy(const MatchedRows &from, int row, bool checked);

    // Removes the given rows (any order, duplicates ignored).
    void removeRows(QList<int> rows);
    // Puts the rows in a new order: row i becomes old row order[i]; order is a
    // permutation of 0..rowCount()-1.
    void reorder(const std::vector<int> &order);

    // What the check mark of a freshly read row follows.
    enum class CheckedWhen { QuantityDiffers, PriceDiffers, Pending };

    // Appends every remaining row of a statement whose first ColumnCount
    // columns are the list columns, followed by is_fenxiao and bcheck. The
    // quantity and price columns arrive as the stored values and are stored
    // as the list shows them (QuantityText, PriceText); the difference flags
    // compare those texts (a missing quantity differs from nothing). progress
    // (may be null) is called at the caption pace (store/CaptionPace.h) with the rows read so far.
    void appendFrom(sqlite3_stmt *statement, CheckedWhen checkedWhen, void (*progress)(void *, int) = nullptr,
                    void *context = nullptr);

    // The list's texts of a stored value (column `column` of the statement's
    // current row), into buffer (at least 64 bytes); returns the length, -1
    // for a missing quantity. A quantity: a whole number as its digits (a
    // REAL too, never in exponent form), anything else as the database
    // gives it. A price: printf('%.15g'), its shortest decimal text.
    static int QuantityText(sqlite3_stmt *statement, int column, char *buffer, const char **text);
    static int PriceText(sqlite3_stmt *statement, int column, char *buffer);

private:
    struct Row {
        qint64 uniqid = 0;
        PackedTexts::Place place;
        quint32 ordinal = 0;
        bool checked : 1 = false;
        bool quantityDiffers : 1 = false;
        bool priceDiffers : 1 = false;
        bool pending : 1 = false;
        quint8 image : 1 = 0;
    };
    void refreshFlags(int row);
    // Gives back the bytes of replaced and removed rows once enough lie unused.
    void compactTexts();

    PackedTexts m_texts{ColumnCount};
    std::vector<Row> m_rows;
    // No row below this index is checked: every change of a check mark goes
    // through setChecked()/setAllChecked(), which lower it; the rows moving
    // (remove, reorder) reset it.
    mutable size_t m_uncheckedBelow = 0;
};

} // namespace yq
