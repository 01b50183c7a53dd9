#pragma once

// frmMain: the one long-lived window. It owns the frame (menus, both tool
// bars, the source and target panes with their page controls, the status bar,
// the floating progress and browser panels, the diagnostic pane) and the
// small commands that belong to no feature of their own. The features are
// wired in app/Composition.cpp, which hands each one the controls and
// commands it uses through the accessors below. The object names (the names
// the code has always used, e.g. `_Upload`, `_Uniqid`) are for the
// accessibility tree and the tests.

#include "app/MainCommands.h"
#include "matching/MatchedViewController.h"
#include "source/CustomListsController.h"
#include "source/SourceViewController.h"

#include <QFrame>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;

namespace yq {

class AboutWindow;
class AccountBox;
class ChainHost;
class Composition;
class LoginFlow;
class Database;
class MarqueeLabel;
class ProgressPanel;
class SourcePane;
class TargetPane;
class SourceViewController;
class MatchedViewController;
class Prompter;
class TargetCommands;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(Database &db, Prompter &prompter, QWidget *parent = nullptr);
    ~MainWindow() override;

    Database &db() const { return m_db; }
    Prompter &prompter() const { return m_prompter; }

    // "云鹊店铺", used in the caption and in messages.
    static QString productName();

    // Progress panels: 1 for the source chains, 2 for the target side.
    ProgressPanel *progressPanel1() const { return m_panel1; }
    ProgressPanel *progressPanel2() const { return m_panel2; }
    // True while either panel is shown: a chain runs, and every command that
    // loads or changes data does nothing.
    bool isProgressShowing() const;

    // Enables or disables both page controls and both tool bars together.
    void EnableControl(bool enabled);
    // Menu and tool-button colours; called once while the window is built.
    void SetColor();

    // The colour of the key-mode and stock-mode boxes: salmon for 0, yellow
    // for any other value.
    static QColor modeColour(int value);
    static void colourModeBox(QComboBox *box, int value);

    // The source pane: collapsed to its total line, or 319 pixels high with
    // the list and its filter bar.
    static constexpr int kExpandedSourceHeight = 319;
    bool isSourceListShown() const;
    void expandSourcePane();
    void collapseSourcePane();

    // Controls other features drive.
    QComboBox *accountBox() const { return m_users; }                   // _users
    QComboBox *associationKeyBox() const { return m_uniqid; }           // _Uniqid, shows matchedView().modes()
    QComboBox *stockModeBox() const { return m_upgradeStock; }          // _UpgradeStock, shows matchedView().modes()
    QCheckBox *ignoreErrorBox() const { return m_ignoreError; }         // _IgnoreError
    QCheckBox *simpleSkuBox() const { return m_chkEasy; }               // _chkEasy
    QCheckBox *noShowOnlyBox() const { return m_noShowOnly; }           // _NoShowOnly
    QTableView *sourceList() const { return m_sourceList; }             // _RzListView
    QTableView *targetList() const { return m_targetList; }             // _RzListViewTo
    QTabWidget *sourcePages() const { return m_sourcePage; }            // _SourcePage
    QTabWidget *targetPages() const { return m_objectPage; }            // _ObjectPage
    QToolBar *sourceToolBar() const { return m_sourceToolbar; }         // _SourceToolbar
    QToolBar *objectToolBar() const { return m_objectToolbar; }         // _ObjectToolbar
    QFrame *sourcePane() const { return m_panelSource; }                // _PanelSource
    QFrame *targetPane() const { return m_panelObject; }                // _PanelObject
    QLabel *sourceTotalLabel() const { return m_sourceTotal; }          // _PanelSource_Total
    QLabel *sourceUpdateLabel() const { return m_sourceUpdate; }        // _lblSourceUpdate
    QLabel *targetTotalLabel() const { return m_objectTotal; }          // _PanelObject_Total
    QLabel *targetUpdateLabel() const { return m_objectUpdate; }        // _lblObjectUpdate
    QLabel *flowPanel() const { return m_flow; }                        // _PanelFlow
    QLabel *newsLine() const;                                           // _Status_YQTips
    QFrame *browserPanel1() const { return m_browser1; }                // _PanelWebBrowser1
    QWidget *browserHost1() const { return m_browserHost1; }            // where the login browser goes
    QFrame *browserPanel2() const { return m_browser2; }                // _PanelWebBrowser2
    QLineEdit *appKeyEdit() const { return m_appKey; }                  // _AppKey (hidden)
    QLineEdit *appSecretEdit() const { return m_appSecret; }            // _AppSecret (hidden)
    QPlainTextEdit *debugPane() const { return m_debug; }               // _Debug
    QLabel *browserCloseLabel() const { return m_closeBrowser; }        // _lblCloseBrowser
    QAbstractButton *forceAuthButton() const { return m_forceAuth; }    // _rego
    QCheckBox *loginPermissionBox() const { return m_loginPermission; } // chkLogin
    QCheckBox *noOuterIdBox() const { return m_noOuterId; }             // _chkNoOuter_id
    QAbstractButton *targetDataButton() const { return m_targetDataButton; } // _ShowObjectData
    QWidget *targetOptionBar() const { return m_matchedControls.filterBar; } // _PanelObjectTop
    // The source list's controls and commands, and where the custom lists go.
    SourceViewControls sourceViewControls() const;
    CustomListsControls customListsControls() const;
    // The controls of the matched target list, its filters and formula tab.
    const MatchedViewControls &matchedViewControls() const { return m_matchedControls; }
    // The menu and tool-bar commands.
    const MainCommands &commands() const { return m_commands; }
    bool isDebugPaneShown() const;
    void setDebugPaneShown(bool shown);

    // The features, as the composition wired them (see Composition.h).
    Composition &composition() const { return *m_composition; }
    ChainHost &chainHost() const;
    AccountBox &accounts() const;
    MatchedViewController &matchedView() const;
    LoginFlow &login() const;
    TargetCommands &targetCommands() const;
    SourceViewController &sourceView() const;

    // A menu or tool-bar command by object name (the accessibility tree's
    // and the tests' view); nullptr when there is none.
    QAction *command(const QString &objectName) const;

public Q_SLOTS:
    void exitCommand();
    void calculatorCommand();
    void installProviderCommand();
    void updateOnlineCommand();
    void helpCommand();
    void homeCommand();
    void feedbackCommand();
    void aboutCommand();
    void newsDetailCommand();
    void optimizeDatabaseCommand();
    void toggleDebugPane();
    // The quota panel (_PanelFlow): shown again from the relay at start-up,
    // on an account change, after a stock upload and on a click.
    void showQuota();

Q_SIGNALS:
    // After the steps of the first show have run.
    void firstShown();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Building the frame (MainWindowUi.cpp).
    void buildMenus();
    void buildSourceToolbar();
    void buildStatusBar();
    void buildFloatingPanels();
    void buildHiddenToolbar();
    void nameTextlessControls();

    void runFirstShowSteps();
    void timerShowTick();
    void startNewsTips();
    void centreBrowserPanel();

    Database &m_db;
    Prompter &m_prompter;
    bool m_shown = false;
    QTimer *m_timerShow = nullptr;

    QToolBar *m_sourceToolbar = nullptr;
    QToolBar *m_objectToolbar = nullptr;
    QToolBar *m_hiddenToolbar = nullptr;
    // The two panes, and the parts of them the window itself handles.
    SourcePane *m_sourcePane = nullptr;
    TargetPane *m_targetPane = nullptr;
    QFrame *m_panelSource = nullptr;
    QFrame *m_panelObject = nullptr;
    QTabWidget *m_sourcePage = nullptr;
    QTabWidget *m_objectPage = nullptr;
    QWidget *m_sourceTop = nullptr;
    QTableView *m_sourceList = nullptr;
    QTableView *m_targetList = nullptr;
    QLabel *m_sourceTotal = nullptr;
    QLabel *m_sourceUpdate = nullptr;
    QLabel *m_objectTotal = nullptr;
    QLabel *m_objectUpdate = nullptr;
    QLabel *m_flow = nullptr;
    QComboBox *m_users = nullptr;
    QComboBox *m_uniqid = nullptr;
    QComboBox *m_upgradeStock = nullptr;
    QComboBox *m_showPrice = nullptr;
    QComboBox *m_showDigit = nullptr;
    QCheckBox *m_ignoreError = nullptr;
    QCheckBox *m_noShowOnly = nullptr;
    QCheckBox *m_chkEasy = nullptr;
    QPlainTextEdit *m_debug = nullptr;
    QLabel *m_versionStatus = nullptr;
    MarqueeLabel *m_news = nullptr;
    QToolButton *m_newsDetail = nullptr;
    ProgressPanel *m_panel1 = nullptr;
    ProgressPanel *m_panel2 = nullptr;
    QFrame *m_browser1 = nullptr;
    QWidget *m_browserHost1 = nullptr;
    QFrame *m_browser2 = nullptr;
    QLineEdit *m_appKey = nullptr;
    QLineEdit *m_appSecret = nullptr;
    QLabel *m_closeBrowser = nullptr;
    QAbstractButton *m_forceAuth = nullptr;
    QCheckBox *m_loginPermission = nullptr;
    QCheckBox *m_noOuterId = nullptr;
    QAbstractButton *m_targetDataButton = nullptr;
    MatchedViewControls m_matchedControls;
    MainCommands m_commands;
    QPointer<AboutWindow> m_about;
    Composition *m_composition = nullptr;
};

} // namespace yq
