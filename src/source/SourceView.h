#pragma once

// The source list " 源:宝贝列表(对方的店铺)" without its widgets: loading
// TB_Source through the filter bar's choices, the two forms of the total
// line and the update label, deleting and clearing rows, the texts of the
// copy commands, the CSV exports and the column sort. Talks to the user only
// through the Prompter; the window binds it (SourceViewController).

#include "source/SourceViewModel.h"
#include "store/MarketplaceAddresses.h"
#include "store/Settings.h"

#include <QObject>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <thread>

struct sqlite3;

namespace yq {

class ShellServices;

class Database;
class DbError;
class Prompter;
class ProgressDisplay;

// Host of the marketplace item pages: "http://" + host + "/item.htm?id=" + num_iid.

struct SourceQuery {
    enum class OuterIdFilter { All, WithOuterId, WithoutOuterId, NotInTarget }; // _chkouterid1..4
    OuterIdFilter outerId = OuterIdFilter::WithOuterId;
    QString keyword;        // as typed; trimmed by the load
    bool fieldOnly = false; // "仅搜索": the field `like` the keyword, no wildcards added
    int field = 6;          // index into SearchFieldCaptions() (default "货号")
    int keyMode = 0;        // association key mode (_Uniqid) for "仅显目标店铺没有"
    bool listShown = true;  // "显示所有" on a shown list ends with the totals form
    // After a download: the total line also tells how many stored rows the
    // filter hides, so new rows that do not show are not taken for none.
    bool countHidden = false;
};

class SourceView : public QObject
{
    Q_OBJECT
public:
    SourceView(Database &db, Prompter &prompter, ProgressDisplay &panel1, QObject *parent = nullptr);
    ~SourceView() override;

    // The window's services: busy, the controls off while a list loads, the
    // panel placed over the source side. Without them nothing is busy.
    void setShell(ShellServices *shell) { m_shell = shell; }
    SourceViewModel &model() { return m_model; }
    const SourceViewModel &model() const { return m_model; }

    // Captions of the "_fields" combo, in order.
    static QStringList SearchFieldCaptions();

    // GetData_TB_Source: false when refused (a panel showing, or a load runs).
    bool GetData_TB_Source(const SourceQuery &query);
    // The totals form over all rows, and "更新时间:" + NM 1.
    void GetTotal_Source();
    // The same without making the window wait for the count (start-up): a
    // database file is counted on a read connection of its own, off the
    // window's thread, and the line shows when the count arrives, unless
    // something has set it since. An in-memory database is counted at once.
    void requestTotals();
    bool countingTotals() const { return m_countingTotals; }
    bool isLoading() const { return m_loading; }
    // The cancel button while a load runs: the load stops after the rows so far.
    void requestCancel() { m_cancel = true; }

    QString totalText() const { return m_totalText; }   // _PanelSource_Total
    QString updateText() const { return m_updateText; } // _lblSourceUpdate

    // Rows are model rows, ascending. focusedRow -1: nothing is focused (a
    // warning; false tells the caller to focus the list).
    bool deleteRows(const QList<int> &selected, int focusedRow);
    void clearAll();

    // Sub-item n of the rows (n = -1: the caption), joined by CR LF.
    QString copyText(const QList<int> &rows, int subItem) const;
    // Item page addresses of the rows' item numbers, joined by CR LF.
    QString itemPageAddresses(const QList<int> &rows) const;
    // "选中项另存为..." (rows given) and "导出列表数据(&E)..." (nullopt: all rows).
    void exportRows(const std::optional<QList<int>> &rows);
    // Sorts by the clicked column in the list's direction, then flips it
    // (descending first).
    void sortByColumn(int column);

Q_SIGNALS:
    void textsChanged();

private:
    struct Totals {
        qint64 all = 0;
        qint64 withOuterId = 0;
    };
    static Totals countTotals(Database &db);
    void showTotals(const Totals &totals);
    void totalsCounted(std::optional<Totals> totals, quint64 generation, quint64 request);
    void fill(const SourceQuery &query);
    void showError(const DbError &e);
    void endTotalsCount();
    void setTotal(const QString &text);
    void setUpdate(const QString &text);

    Database &m_db;
    Prompter &m_prompter;
    ProgressDisplay &m_panel;
    ShellServices *m_shell = nullptr;
    SourceViewModel m_model;
    QString m_totalText;
    QString m_updateText;
    bool m_loading = false;
    bool m_cancel = false;
    bool m_descending = true;
    // Every change of the total line counts up; a count that arrives after
    // one is dropped.
    quint64 m_totalGeneration = 0;
    bool m_countingTotals = false;
    quint64 m_totalsRequest = 0;
    std::thread m_totalsThread;
    std::mutex m_readerMutex;
    sqlite3 *m_reader = nullptr; // the count's connection while it runs
};

} // namespace yq
