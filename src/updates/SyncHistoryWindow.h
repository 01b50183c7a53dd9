#pragma once

// The window of "同步记录": the recorded changes newest first, filtered by
// date range, account, item number / outer id and result, the totals of
// each run, and an export of the rows shown as CSV. The rows are read by
// LoadHistory / LoadHistoryRunTotals (SyncHistory.h).

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;

namespace yq {

class Database;
class HistoryRowsModel;
class Prompter;
struct HistoryFilter;

class SyncHistoryWindow : public QDialog
{
    Q_OBJECT
public:
    SyncHistoryWindow(Database &db, Prompter &prompter, QWidget *parent = nullptr);

    HistoryFilter filter() const;
    // "查询": reads the rows and the run totals for the filter.
    void reload();
    // "导出CSV...": asks for a file and writes the rows shown.
    void exportCsv();

    int rowCount() const;
    int runCount() const;

private:
    Database &m_db;
    Prompter &m_prompter;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QLineEdit *m_account;
    QLineEdit *m_id;
    QComboBox *m_result;
    QTableView *m_rowsView;
    QTableView *m_runsView;
    HistoryRowsModel *m_rows;
    HistoryRowsModel *m_runs;
    QLabel *m_summary;
};

} // namespace yq
