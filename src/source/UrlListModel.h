#pragma once

// The rows of the URL list window: one TB_URL entry per row. Column 0 is
// the effective outer id with the entry's tick; then item number, title,
// page address, state text and seller nick; a last, hidden column carries
// the entry's Uniqid. In source mode rows are tinted in six pale colours.

#include <QAbstractTableModel>
#include <QList>
#include <QString>

namespace yq {

struct UrlEntry {
    qint64 uniqid = 0;
    bool checked = false;
    QString numIid;
    QString title;
    QString detailUrl;
    QString outerId;
    QString outerId2;
    QString approveStatus;
    QString nick;
};

class UrlListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        OuterIdColumn,
        NumIidColumn,
        TitleColumn,
        UrlColumn,
        StateColumn,
        NickColumn,
        UniqidColumn,
        ColumnCount
    };
    // Captions of the six visible columns, in order.
    static QStringList visibleCaptions();
    // "onsale" → 销售中, "instock" → 已下架, anything else as stored.
    static QString stateText(const QString &approveStatus);

    explicit UrlListModel(QObject *parent = nullptr);

    void setEntries(QList<UrlEntry> entries);
    void clear() { setEntries({}); }
    const QList<UrlEntry> &entries() const { return m_entries; }
    const UrlEntry &entry(int row) const { return m_entries.at(row); }
    // Replaces one row's values (after a command changed them).
    void setEntry(int row, const UrlEntry &entry);
    void setChecked(int row, bool checked);
    void setAllChecked(bool checked);
    void setTinted(bool on);
    bool tinted() const { return m_tinted; }

    // The text shown in a cell (also what copy, export and sort use).
    QString cellText(int row, int column) const;
    // Stable sort by a column's text, letter case ignored.
    void sortByText(int column, Qt::SortOrder order);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<UrlEntry> m_entries;
    bool m_tinted = false;
};

} // namespace yq
