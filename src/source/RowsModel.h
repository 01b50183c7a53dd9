#pragma once

// The table model part both lean lists share: it owns a row store (a class
// with rowCount, clear, removeRows, sortByColumn, text and uniqid), replaces,
// clears, removes and sorts its rows with the view's reset and layout
// signals, and answers the row count, the columns with their captions and a
// cell's text, tint and Uniqid. The lists add their own roles (rowData) and,
// where rows carry one, their item image (itemImage).

#include "widgets/ListModel.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace yq {

// The lists' row tints, by row index modulo 6.
inline QColor RowTint(int row)
{
    static const QColor tints[6] = {{240, 255, 240}, {255, 255, 240}, {255, 240, 240},
                                    {240, 255, 255}, {240, 240, 255}, {255, 240, 255}};
    return tints[row % 6];
}

template<typename Rows> class RowsModel : public ListModel
{
public:
    // The row's Uniqid (TB_Source, TB_Source_Price, TB_Source_Stock).
    static constexpr int UniqidRole = Qt::UserRole + 2;

    RowsModel(Rows rows, QStringList captions, QObject *parent = nullptr)
        : ListModel(parent)
        , m_rows(std::move(rows))
        , m_captions(std::move(captions))
    {
    }

    const Rows &rows() const { return m_rows; }
    // Replaces every row (one reset of the view).
    void setRows(Rows rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    void clear()
    {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    }
    void removeRows(const QList<int> &rows)
    {
        beginResetModel();
        m_rows.removeRows(rows);
        endResetModel();
    }
    void sortByColumn(int column, bool descending)
    {
        Q_EMIT layoutAboutToBeChanged();
        m_rows.sortByColumn(column, descending);
        Q_EMIT layoutChanged();
    }
    QString cellText(int row, int column) const { return m_rows.text(row, column); }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows.rowCount(); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_captions.size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
            return m_captions.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

protected:
    QVariant cellData(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.rowCount())
            return {};
        switch (role) {
        case Qt::DisplayRole: return m_rows.text(index.row(), index.column());
        case Qt::BackgroundRole: return RowTint(index.row());
        case UniqidRole: return m_rows.uniqid(index.row());
        default: return rowData(index.row(), role);
        }
    }
    // A list's own roles.
    virtual QVariant rowData(int row, int role) const
    {
        Q_UNUSED(row);
        Q_UNUSED(role);
        return {};
    }

    Rows m_rows;
    QStringList m_captions;
};

} // namespace yq
