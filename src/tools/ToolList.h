#pragma once

// The report lists of the check tools: rows of texts (some columns shown,
// further values kept hidden per row), a red flag per row, the six row tints
// and, for the data viewer, a check mark. Each row's cells live in one string
// so a list of a few hundred thousand rows stays small.

#include "widgets/ListModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class QTableView;

namespace yq {

class Prompter;

class ToolRows
{
public:
    // cells: the shown columns first, then any hidden values.
    // image: the row's index into the image list; none by default.
    void append(const QStringList &cells, bool red = false, int image = ListModel::NoItemImage);
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    void clear() { m_rows.clear(); }
    void reserve(int rows) { m_rows.reserve(size_t(rows)); }

    // Empty for a cell the row does not have.
    QString text(int row, int column) const;
    bool isRed(int row) const { return m_rows[size_t(row)].red; }
    int image(int row) const { return m_rows[size_t(row)].image; }
    bool isChecked(int row) const { return m_rows[size_t(row)].checked; }
    void setChecked(int row, bool checked) { m_rows[size_t(row)].checked = checked; }
    // Removes the given rows (any order, duplicates ignored).
    void remove(QList<int> rows);

private:
    struct Row {
        QString cells; // joined by kSeparator
        bool red = false;
        bool checked = false;
        qint8 image = ListModel::NoItemImage;
    };
    std::vector<Row> m_rows;
};

class ToolListModel : public ListModel
{
    Q_OBJECT
public:
    // The list's image index (the target row's is_fenxiao).
    static constexpr int ImageRole = Qt::UserRole + 1;

    explicit ToolListModel(const QStringList &captions, bool checkable = false, QObject *parent = nullptr);

    QStringList captions() const { return m_captions; }
    void setCaption(int column, const QString &caption);
    const ToolRows &rows() const { return m_rows; }
    void setRows(ToolRows rows);
    void clear();
    void removeRows(const QList<int> &rows);
    QString text(int row, int column) const { return m_rows.text(row, column); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant cellData(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int itemImage(int row) const override { return m_rows.image(row); }

private:
    QStringList m_captions;
    ToolRows m_rows;
    bool m_checkable;
};

// A report-style, read-only, multi-select, row-select table over the model;
// accessibleName names it for assistive tools (a list has no caption).
QTableView *MakeToolList(const QString &objectName, const QString &accessibleName, ToolListModel *model,
                         QWidget *parent);
// The selected rows of a list, in list order.
QList<int> SelectedRows(const QTableView *list);

// The given column of the rows, joined by CR LF.
QString JoinColumn(const ToolRows &rows, const QList<int> &which, int column);
// Puts the text on the clipboard unless it is empty (then the clipboard stays).
void CopyText(const QString &text);

// Scheme and host of the marketplace item pages (the matched view's setting)
// + "item.htm?id=" + the trimmed item number.
QString ToolItemPageAddress(const QString &numIid);

// The list export: a save dialog proposing prefix + "yyyyMMddhhmmss", then a
// header of the captions and one line per row of the shown columns, joined
// by "," without quoting, written in the ANSI code page with CR LF; then the
// final message. Cancelling does nothing; a file that cannot be written is
// reported and no final message follows. True when a file was written.
bool ExportRows(Prompter &prompter, const QStringList &captions, const ToolRows &rows, const QList<int> &which,
                const QString &prefix, const QString &finalMessage);
// All rows of the list, in order.
QList<int> AllRows(const ToolRows &rows);

} // namespace yq
