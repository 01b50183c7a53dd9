#pragma once

// The table model part both lean lists share: it owns a row store (a class
// with rowCount, clear, removeRows and sortByColumn), replaces, clears,
// removes and sorts its rows with the view's reset and layout signals, and
// answers the row count. The lists add their columns, roles and tints
// (cellData) and, where rows carry one, their item image (itemImage).

#include "widgets/ListModel.h"

#include <QList>
#include <QString>

#include <utility>

namespace yq {

template <typename Rows>
class RowsModel : public ListModel {
public:
    explicit RowsModel(Rows rows, QObject *parent = nullptr)
        : ListModel(parent)
        , m_rows(std::move(rows))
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
        emit layoutAboutToBeChanged();
        m_rows.sortByColumn(column, descending);
        emit layoutChanged();
    }
    QString cellText(int row, int column) const { return m_rows.text(row, column); }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows.rowCount(); }

protected:
    Rows m_rows;
};

} // namespace yq
