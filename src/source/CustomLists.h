#pragma once

// The custom price list _RzListViewPrice (TB_Source_Price) and the custom
// stock list _RzListViewStock (TB_Source_Stock) without their widgets:
// loading with keyword and "not in target" filters, the total line, deleting,
// editing one field, clearing, the stock list's merge of duplicate rows and
// its zero-quantity rows from the target shop, copy texts, the export (the
// import template's layout, so it re-imports) and the column sort.
//
// Rows are kept lean, as in the source list, in a ChunkedRows store. Column 0
// is the running number "序号" (the item caption, the row's tag); column n+1
// is sub-item n; the row's Uniqid is kept beside the texts.

#include "matching/ListSort.h"
#include "source/ChunkedRows.h"
#include "source/RowsModel.h"

#include <QAbstractTableModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct sqlite3_stmt;

namespace yq {

class ShellServices;

class Database;
class Prompter;
class ProgressDisplay;

class CustomListRows
{
public:
    explicit CustomListRows(int textColumns = 0)
        : m_cells(textColumns)
    {
    }

    int textColumns() const { return m_cells.cellCount(); }
    int rowCount() const { return m_cells.rowCount(); }
    void clear() { m_cells.clear(); }
    void reserve(int rows) { m_cells.reserve(rows); }
    // Appends the current row of a statement: columns 0..textColumns()-1 are
    // the texts, the next one the Uniqid. `number` is the row's caption.
    void append(sqlite3_stmt *statement, int number) { m_cells.append(statement, quint32(number)); }

    // Column 0: the running number; column c: text c-1.
    QString text(int row, int column) const;
    void setText(int row, int column, const QString &text);
    qint64 uniqid(int row) const { return m_cells.uniqid(row); }

    // Removes the given rows (any order, duplicates ignored).
    void removeRows(QList<int> rows) { m_cells.removeRows(rows); }
    // Stable sort by a column with the list comparison (ListSort.h).
    void sortByColumn(int column, bool descending);

private:
    ChunkedRows m_cells;
};

class CustomListModel : public RowsModel<CustomListRows>
{
    Q_OBJECT
public:
    explicit CustomListModel(QStringList captions, QObject *parent = nullptr);

    void setCellText(int row, int column, const QString &text);
};

enum class CustomListKind { Price, Stock };

struct CustomListQuery {
    QString keyword;          // as the load uses it (the price list trims, the stock list not)
    bool notInTarget = false; // _chkShowPriceList / _chkExists
    QString account;          // the price list's "not in target": the current account
    int keyMode = 0;          // the stock list's "not in target": the association key mode
};

class CustomList : public QObject
{
    Q_OBJECT
public:
    CustomList(CustomListKind kind, Database &db, Prompter &prompter, ProgressDisplay &panel1,
               QObject *parent = nullptr);

    CustomListKind kind() const { return m_kind; }
    // The window's services: busy, the panel placed over the source side,
    // the diagnostic pane. Without them nothing is busy.
    void setShell(ShellServices *shell) { m_shell = shell; }
    // The list's controls, read again for reloads.
    void setQuerySource(std::function<CustomListQuery()> currentQuery) { m_currentQuery = std::move(currentQuery); }
    CustomListModel &model() { return m_model; }
    const CustomListModel &model() const { return m_model; }

    // The list's column captions, "序号" first.
    static QStringList captions(CustomListKind kind);

    // GetData_TB_Source_Price / GetData_TB_Source_Stock. False when refused
    // (a panel showing). Cancel on panel 1 stops after the rows so far.
    bool load(const CustomListQuery &query);
    // Reload with the controls' state; withKeyword false: without keyword.
    void reload(bool withKeyword);
    QString totalText() const { return m_totalText; } // _PanelSource_Total_Price / _Stock

    // Rows are model rows. focusedRow -1: nothing focused (a warning; false
    // tells the caller to focus the list).
    bool deleteRows(const QList<int> &selected, int focusedRow);
    // One of the "修改..." entries on sub-item `subItem` of `row` (-1: none
    // selected).
    void editField(int row, int subItem);
    // "清空自定义商品价格表" / "清空自定义商品库存列表".
    void clearAll();
    // Stock list: "合并重复行" and "根据关联生成库存数量为0 数据".
    void mergeDuplicates();
    void generateZeroRows(int keyMode, const QString &account, const QString &keyword);

    QString copyText(const QList<int> &rows, int subItem) const;
    // "导出自定义商品价格列表数据..." / "导出自定义商品库存列表数据...".
    void exportList();
    void sortByColumn(int column);

Q_SIGNALS:
    void textsChanged();

private:
    bool isBusy() const;
    void setTotal(const QString &text);

    CustomListKind m_kind;
    Database &m_db;
    Prompter &m_prompter;
    ProgressDisplay &m_panel;
    ShellServices *m_shell = nullptr;
    std::function<CustomListQuery()> m_currentQuery;
    CustomListModel m_model;
    QString m_totalText;
    SortDirection m_direction;
    bool m_loading = false;
};

} // namespace yq
