#pragma once

// The matched target list of the main window and the commands around it:
// the reload with its progress panel, the key and stock update mode boxes,
// the filters and options, the search, the formula tab, the popup menu of
// the list (check marks, delete, clear, copy, export, item pages) and the
// header sort. The window passes the controls it built (MatchedViewControls);
// the modes in force are kept in modes(), which the two mode boxes show.

#include "matching/Formula.h"
#include "matching/ListSort.h"
#include "matching/LoadedRows.h"
#include "matching/MatchModes.h"
#include "matching/MatchQuery.h"
#include "matching/MatchedView.h"
#include "store/Settings.h"

#include <QObject>
#include <QPointer>

#include <array>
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
class QPushButton;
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

class ShellServices;

// The formula tab's controls: [x] 源数量 = 源数量 × M + S with its rounding,
// the same for the price, and the save button.
struct FormulaControls {
    QCheckBox *quantityOn = nullptr;              // chkDigit
    QLabel *quantityLabel = nullptr;              // lblDigit
    QDoubleSpinBox *quantityMultiplier = nullptr; // _Digit_MValue
    QSpinBox *quantityAddend = nullptr;           // _Digit_SValue
    QRadioButton *quantityRound = nullptr;        // chkDigit01
    QRadioButton *quantityTruncate = nullptr;     // chkdigit02
    QCheckBox *priceOn = nullptr;                 // chkPrice
    QLabel *priceLabel = nullptr;                 // lblPrice
    QDoubleSpinBox *priceMultiplier = nullptr;    // _Price_MValue
    QDoubleSpinBox *priceAddend = nullptr;        // _Price_SValue
    QRadioButton *priceCents = nullptr;           // chkPrice01
    QRadioButton *priceInteger = nullptr;         // chkPrice02
    QRadioButton *priceTruncate = nullptr;        // chkPrice03
    QPushButton *save = nullptr;                  // _SaveFormula
};

// The window's controls the matched view drives; every one is required.
struct MatchedViewControls {
    QTableView *list = nullptr;          // _RzListViewTo
    QComboBox *keyModeBox = nullptr;     // _Uniqid
    QComboBox *stockModeBox = nullptr;   // _UpgradeStock
    QButtonGroup *filterGroup = nullptr; // grpObjectFilter
    // The filter radios in DisplayFilter order (_chkstock1 ... _chksmall).
    std::array<QRadioButton *, 8> filters{};
    QComboBox *showPrice = nullptr;      // cmbShowPrice
    QComboBox *showDigit = nullptr;      // cmbShowDigit
    QCheckBox *noShowOnly = nullptr;     // _NoShowOnly
    QCheckBox *ignoreKeyCheck = nullptr; // _chkIgore
    QCheckBox *noOuterId = nullptr;      // _chkNoOuter_id
    QLineEdit *keyword = nullptr;        // _ObjectKeyword
    QPushButton *search = nullptr;       // _ObjectSearch
    QCheckBox *searchOnly = nullptr;     // chksearch1
    QComboBox *fields = nullptr;         // _fields1
    QLabel *totals = nullptr;            // _PanelObject_Total
    QLabel *updateLabel = nullptr;       // _lblObjectUpdate
    QTabWidget *pages = nullptr;         // _ObjectPage
    QWidget *formulaPage = nullptr;      // tabFormula
    QWidget *filterBar = nullptr;        // _PanelObjectTop
    QWidget *sourceFilterBar = nullptr;  // _SourcePanelTop (its colour is the plain one)
    QAction *refresh = nullptr;          // _RefeshObject
    QAction *otherFunction = nullptr;    // _OtherFunction
    FormulaControls formula;
};

class MatchedViewController : public QObject
{
    Q_OBJECT
public:
    // Throws std::logic_error when a control is missing.
    // modes: the modes in force, which only this view changes (after the
    // user confirms); the boxes show them.
    MatchedViewController(const MatchedViewControls &controls, Database &db, Prompter &prompter, ShellServices &shell,
                          MatchModes &modes, QObject *parent = nullptr);
    ~MatchedViewController() override;

    MatchedRowsModel &model() const { return *m_model; }
    FormulaEditor &formula() { return m_formula; }
    QMenu *popupMenu() const { return m_popup; }
    // The popup's entries the check tools connect.
    struct ToolEntries {
        QAction *checkStats = nullptr; // actObjectCheckStats
        QAction *keyCheck = nullptr;   // actObjectKeyCheck
        QAction *showData = nullptr;   // actObjectShowData
    };
    const ToolEntries &toolEntries() const { return m_toolEntries; }
    // The key and stock modes in force; the mode boxes show them.
    MatchModes &modes() { return m_modes; }
    const MatchModes &modes() const { return m_modes; }

    // Rebuilds the list from the database and the controls. Refused (false)
    // while a progress panel shows or a reload runs. Returns when the list is
    // filled (or the reload stopped); meanwhile the statements run off the
    // window's thread and the window's events go on.
    bool reload(const QString &keyword = QString());
    // Panel 2's cancel button, after the host hid the panel: a reload in
    // progress stops with the list empty; otherwise the list is read again
    // (a cancelled target chain).
    void cancelRefresh();
    // The reload without the window, for tests.
    MatchedView &reloader() { return m_view; }
    // Empties the list (a target download has removed the account's rows)
    // and its totals line.
    void clearList();
    // Reload with the trimmed text of _ObjectKeyword, as the commands do.
    bool reloadWithKeyword();
    // The settings the next reload would use.
    MatchSettings currentSettings(const QString &keyword) const;

    // Start-up: the formula controls from parameters 30/31, and the stored
    // modes with the captions that follow the stock mode.
    void loadFormula();
    void loadModes();
    void applyModeCaptions();
    // Shows only the rows whose stock differs (the sync plan's last step).
    void showDifferingRows();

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
    void buildPopupMenu();
    void bindFormulaControls();
    void pushFormulaToControls();
    void updateFormulaLines();
    void colourBox(QComboBox *box, int value) const;
    void showKeyMode(KeyMode mode);
    void showStockMode(StockUpdateMode mode);
    bool busy() const;
    void loadFromDatabase(const MatchSettings &settings);
    void setTotals(const QString &line);
    void showFiltersInForce();
    // The rows, totals line and update label as a finished reload shows them.
    void showRows(const MatchSettings &settings, MatchedRows &&rows, const QString &totalsLine);
    // Shows the rows for `settings` from those already loaded when they are
    // exactly what a reload would show (LoadedRows); false: reload.
    bool serveLoaded(const MatchSettings &settings);

    MatchedViewControls m_c;
    Database &m_db;
    Prompter &m_prompter;
    ShellServices &m_shell;
    MatchModes &m_modes;
    // The settings of the last reload: what the list shows.
    std::optional<MatchSettings> m_inForce;
    MatchedView m_view;
    MatchedRowsModel *m_model;
    LoadedRows m_loaded;
    FormulaEditor m_formula;
    SortDirection m_sortDirection;
    bool m_syncingFormula = false;
    bool m_reloading = false;
    bool m_otherFunctionWasEnabled = false;
    int m_lastTab = 0;

    QMenu *m_popup = nullptr;
    ToolEntries m_toolEntries;
    int m_formulaTab = -1;
};

} // namespace yq
