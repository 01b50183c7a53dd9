#pragma once

// The target pane of the main window (_PanelObject): the target tool bar
// (account box, login, download, upload, listing, the price commands) and
// the page control with the matched list (its option bar, search row, list
// and total line), the formula tab and the advanced options. It fills the
// commands and the matched view's controls it builds into the structs the
// window passes.

#include <QFrame>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;
class QTableView;
class QToolBar;

namespace yq {

class Database;
class Prompter;
struct MainCommands;
struct MatchedViewControls;

class TargetPane : public QFrame
{
    Q_OBJECT
public:
    TargetPane(Database &db, Prompter &prompter, MainCommands &commands, MatchedViewControls &matched,
               QWidget *parent = nullptr);

    QToolBar *toolbar() const { return m_toolbar; }                  // _ObjectToolbar
    QTabWidget *pages() const { return m_pages; }                    // _ObjectPage
    QTableView *list() const { return m_list; }                      // _RzListViewTo
    QLabel *total() const { return m_total; }                        // _PanelObject_Total
    QLabel *updateLabel() const { return m_updateLabel; }            // _lblObjectUpdate
    QLabel *flow() const { return m_flow; }                          // _PanelFlow
    QComboBox *accountBox() const { return m_accountBox; }           // _users
    QComboBox *showPrice() const { return m_showPrice; }             // cmbShowPrice
    QComboBox *showDigit() const { return m_showDigit; }             // cmbShowDigit
    QCheckBox *noShowOnly() const { return m_noShowOnly; }           // _NoShowOnly
    QCheckBox *simpleSku() const { return m_simpleSku; }             // _chkEasy
    QCheckBox *noOuterId() const { return m_noOuterId; }             // _chkNoOuter_id
    QCheckBox *loginPermission() const { return m_loginPermission; } // chkLogin
    QAbstractButton *dataButton() const { return m_dataButton; }     // _ShowObjectData

private:
    void buildToolbar();
    QWidget *buildListPage();
    QWidget *buildFormulaPage();
    QWidget *buildAdvancedPage(Database &db, Prompter &prompter);

    MainCommands &m_commands;
    MatchedViewControls &m_matchedControls;
    QToolBar *m_toolbar = nullptr;
    QTabWidget *m_pages = nullptr;
    QTableView *m_list = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_updateLabel = nullptr;
    QLabel *m_flow = nullptr;
    QComboBox *m_accountBox = nullptr;
    QComboBox *m_showPrice = nullptr;
    QComboBox *m_showDigit = nullptr;
    QCheckBox *m_noShowOnly = nullptr;
    QCheckBox *m_simpleSku = nullptr;
    QCheckBox *m_noOuterId = nullptr;
    QCheckBox *m_loginPermission = nullptr;
    QAbstractButton *m_dataButton = nullptr;
};

} // namespace yq
