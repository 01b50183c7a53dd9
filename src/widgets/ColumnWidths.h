#pragma once

// Column widths of a list view that fit what the columns hold, and that the
// user's own widths override. After every reload each shown column grows to
// its header and the rows on screen (within kFirstRows..kMostRows), unless it is a nearly
// hidden one (narrower than kNarrowColumn): those stay narrow and elide. Once
// the user has resized a column, the list keeps the user's widths, saved in
// yunque.ini under "ui/columns/<list>" and applied when the list is made again.
//
// Header texts elide ("商品数…") instead of being cut in the middle. A list
// given a stretch column (its titles) lets that column take the width the
// others leave, so a wide screen is used.

#include <QList>
#include <QObject>
#include <QString>

class QTableView;
class QTimer;

namespace yq {

class ColumnWidths : public QObject
{
    Q_OBJECT
public:
    static constexpr int kNarrowColumn = 30;
    static constexpr int kWidestFit = 360;
    // Rows judged for a fit: those on screen, within these bounds.
    static constexpr int kFirstRows = 30;
    static constexpr int kMostRows = 200;

    // Follows `view`'s current model (set it first); owned by the view.
    static ColumnWidths *attach(QTableView *view, const QString &listName, int stretchColumn = -1);

    // Grows the columns to their contents, or applies the user's widths.
    void fit();
    bool hasUserWidths() const { return !m_user.isEmpty(); }

private:
    ColumnWidths(QTableView *view, const QString &listName, int stretchColumn);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void sectionResized();
    void applyUserWidths();
    void save();
    int neededWidth(int column) const;

    QTableView *m_view;
    int m_stretch;
    QByteArray m_key;
    QList<int> m_user;
    bool m_applying = false;
    QTimer *m_save;
};

} // namespace yq
