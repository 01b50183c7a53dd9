#pragma once

// The matched target list of the main window and the commands around it:
// the reload with its progress panel, the key and stock update mode boxes,
// the filters and options, the search, the formula tab, the popup menu of
// the list (check marks, delete, clear, copy, export, item pages) and the
// header sort. It finds the window's controls by their object names.

#include "matching/Formula.h"
#include "matching/ListSort.h"
#include "matching/MatchQuery.h"
#include "matching/MatchedView.h"
#include "store/Settings.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QUrl;
class QWidget;

namespace yq {

class Database;
class MatchedRowsModel;
class ProgressDisplay;
class Prompter;


// What the window lends the controller besides its controls.
struct MatchedViewHooks {
    std::function<bool()> progressShowing;        // either progress panel shown
    std::function<void(bool)> enableControls;     // page controls and tool bars
    ProgressDisplay *panel2 = nullptr;            // the target side's panel
    std::function<void()> placePanel2;            // centre it over the target pane
    std::function<QString()> currentAccount;      // the account box's text
    std::function<void()> refreshQuota;           // the quota panel
    std::function<void(const QUrl &)> openUrl;    // the desktop's open verb
};

class MatchedViewController : public QObject {
    Q_OBJECT
public:
    MatchedViewController(QWidget *window, Database &db, Prompter &prompter, MatchedViewHooks hooks,
                          QObject *parent = nullptr);
    ~MatchedViewController() override;

    MatchedRowsModel &model() const { return *m_model; }
    FormulaEditor &formula() { return m_formula; }
    QMenu *popupMenu() const { return m_popup; }

    // Rebuilds the list from the database and the controls. Refused (false)
    // while a progress panel shows.
    bool reload(const QString &keyword = QString());
    // Empties the list (a target download has removed the account's rows)
    // and its totals line.
    void clearList();
    // Reload with the trimmed text of _ObjectKeyword, as the commands do.
    bool reloadWithKeyword();
    // The settings the next reload would use.
    MatchSettings currentSettings(const QString &keyword) const;

    // Start-up: the formula controls from parameters 30/31, and the mode
    // captions after the window has read the stored modes.
    void loadFormula();
    void applyModeCaptions();

    // Commands, also reachable through the controls.
    void keyModeChosen(int index);
    void stockModeChosen(int index);
    void filterClicked();
    void optionClicked();
    void search();
    void tabChanged(int index);
    void selectAll();
    void checkAll(bool checked);
    void checkSelected(bool checked);
    void deleteSelected();
    void clearAccountData();
    // Copies column `column` (model numbering) of the selected rows.
    void copyColumn(int column);
    void copyItemUrls();
    void openItemPage();
    void exportRows(bool selectedOnly);
    void headerClicked(int column);

    // The selected rows, in list order.
    QList<int> selectedRows() const;
    static QString itemPageUrl(const QString &numIid);

private:
    template <typename T>
    T *control(const char *name) const;
    void buildPopupMenu();
    void bindFormulaControls();
    void pushFormulaToControls();
    void updateFormulaLines();
    void colourBox(QComboBox *box, int value) const;
    void setTotals(const QString &line);
    void showFiltersInForce();

    QWidget *m_window;
    Database &m_db;
    Prompter &m_prompter;
    MatchedViewHooks m_hooks;
    // The settings of the last reload: what the list shows.
    std::optional<MatchSettings> m_inForce;
    MatchedView m_view;
    MatchedRowsModel *m_model;
    FormulaEditor m_formula;
    SortDirection m_sortDirection;
    bool m_syncingFormula = false;
    bool m_otherFunctionWasEnabled = false;
    int m_lastTab = 0;

    QTableView *m_list;
    QComboBox *m_keyMode;
    QComboBox *m_stockMode;
    QButtonGroup *m_filters;
    QComboBox *m_showPrice;
    QComboBox *m_showDigit;
    QCheckBox *m_noShowOnly;
    QCheckBox *m_ignoreCheck;
    QCheckBox *m_noOuterId;
    QLineEdit *m_keyword;
    QCheckBox *m_searchOnly;
    QComboBox *m_fields;
    QLabel *m_totals;
    QLabel *m_updateLabel;
    QTabWidget *m_pages;
    QWidget *m_filterBar;
    QWidget *m_sourceFilterBar;
    QAction *m_otherFunction;
    QMenu *m_popup = nullptr;
    int m_formulaTab = -1;
};

} // namespace yq
