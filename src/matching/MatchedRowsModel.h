#pragma once

// The model of the matched target list (_RzListViewTo) over the MatchedRows
// store: no per-row items, so 200,000 rows cost the store and nothing more.
//
// Column numbers are the store's: 0 is the item caption (the owner), n + 1 is
// sub-item n (MatchedRows::subItemColumn). The view shows columns 0..16
// (caption and sub-items 0..15); column 17, sub-item 16, is the row's
// Uniqid, which has no column of its own but is read like the others.
//
// The update chains (stock upload, price update, listing) use the list as
// their work queue:
//     int row = model.firstChecked();          // -1: nothing left
//     QString numIid = model.text(row, MatchedRows::NumIid);
//     qint64 id = model.uniqid(row);
//     ... on success, after a reload perhaps:
//     int now = model.rowOfUniqid(id);         // -1: the row is gone
//     model.setText(now, MatchedRows::Quantity, newQuantity);
//     model.setChecked(now, false);
// Each of these changes repaints its row.

#include "matching/MatchQuery.h"
#include "matching/MatchedRows.h"

#include "widgets/ListModel.h"

#include <QList>
#include <QStringList>

namespace yq {

class Database;
class Prompter;

class MatchedRowsModel : public ListModel
{
    Q_OBJECT
public:
    // Caption and sub-items 0..15.
    static constexpr int kShownColumns = MatchedRows::Uniqid;
    static QStringList captions();
    // Initial widths of the shown columns; 0 means hidden.
    static int initialWidth(int column);

    explicit MatchedRowsModel(QObject *parent = nullptr);

    const MatchedRows &rows() const { return m_rows; }
    // Takes over a freshly loaded store.
    void replaceRows(MatchedRows &&rows);
    // Hands the store over and leaves the list empty.
    MatchedRows takeRows();
    // How many texts setText() has written into the rows so far: a row
    // changed this way no longer shows what the database gave it.
    quint64 textEdits() const { return m_textEdits; }
    void clearRows();
    // How rows are coloured: by the stock update mode and, in full mode,
    // by the price difference when the custom price list is shown.
    void setColouring(StockUpdateMode mode, bool priceList);

    // The work-queue functions of the update chains (see above).
    int firstChecked() const { return m_rows.firstChecked(); }
    int checkedCount() const { return m_rows.checkedCount(); }
    int rowOfUniqid(qint64 uniqid) const { return m_rows.rowOfUniqid(uniqid); }
    qint64 uniqid(int row) const { return m_rows.uniqid(row); }
    bool isChecked(int row) const { return m_rows.isChecked(row); }
    void setChecked(int row, bool checked);
    QString text(int row, int column) const { return m_rows.text(row, column); }
    void setText(int row, int column, const QString &text);

    // Check operations of the popup menu.
    void setAllChecked(bool checked);
    void setRowsChecked(const QList<int> &rows, bool checked);

    // "删除选中项(&D)" and "清空目标店铺当前用户所有已下载的数据" on this list.
    bool deleteRows(Database &db, Prompter &prompter, const QList<int> &selected);
    bool clearAccount(Database &db, Prompter &prompter, const QString &account);

    // Sorts by a column (caption, or a sub-item compared as numbers when
    // both are numbers).
    void sortByColumn(int column, bool descending);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant cellData(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int itemImage(int row) const override { return m_rows.imageIndex(row); }

private:
    void rowChanged(int row);
    bool isRed(int row) const;

    MatchedRows m_rows;
    quint64 m_textEdits = 0;
    StockUpdateMode m_mode = StockUpdateMode::Full;
    bool m_priceList = false;
};

// The row background of the report lists: six pastels by row index.
QColor ListRowTint(int row);

} // namespace yq
