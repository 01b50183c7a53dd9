#pragma once

// frmTotalForm "源与目标宝贝检查统计工具": codes with their source and target
// row counts side by side, and on a double-click the SKU rows of one code on
// both sides. Recomputed each time it is shown.

#include "tools/CheckStats.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QMenu;
class QRadioButton;
class QTableView;

namespace yq {

class Database;
class Prompter;
class ToolListModel;

class CheckStatsWindow : public QDialog
{
    Q_OBJECT
public:
    // keyMode and account are read at every computation (the main window's
    // association key and account selector).
    CheckStatsWindow(Database &db, Prompter &prompter, std::function<KeyMode()> keyMode,
                     std::function<QString()> account, QWidget *parent = nullptr);

    ToolListModel &summaryModel() const { return *m_summaryModel; }
    ToolListModel &sourceModel() const { return *m_sourceModel; }
    ToolListModel &targetModel() const { return *m_targetModel; }
    QTableView *summaryList() const { return m_summary; }
    QTableView *sourceList() const { return m_source; }
    QTableView *targetList() const { return m_target; }

    // The summary from the controls; the detail lists are emptied unless
    // keepDetails (on show).
    void recompute(bool keepDetails = false);
    // The double-click on the summary: details of the selected row's code.
    void showDetails();
    void copyCodes();
    void copyItemUrls();
    // Copy entries of the detail lists: 0 code, 1 colour, 2 size.
    void copyDetailColumn(QTableView *list, int column);
    void exportList(QTableView *list);

protected:
    void showEvent(QShowEvent *event) override;

private:
    CheckStatsOptions options() const;
    void applyCaptions(KeyMode mode);
    QMenu *detailMenu(QTableView *list, QLatin1StringView prefix);
    ToolListModel &modelOf(QTableView *list) const;
    void run(const std::function<void()> &step);

    Database &m_db;
    Prompter &m_prompter;
    CheckStats m_stats;
    std::function<KeyMode()> m_keyMode;
    std::function<QString()> m_account;

    QRadioButton *m_op1;
    QRadioButton *m_op2;
    QCheckBox *m_onlyDifferences;
    QRadioButton *m_bySource;
    QRadioButton *m_byTarget;
    QLabel *m_sourceHeading;
    ToolListModel *m_summaryModel;
    ToolListModel *m_sourceModel;
    ToolListModel *m_targetModel;
    QTableView *m_summary;
    QTableView *m_source;
    QTableView *m_target;
};

} // namespace yq
