#pragma once

// Start reading here. The composition builds the program's features over
// the main window's frame and wires them together, in the order the data
// flows: the accounts (who we are, the login), the source (the supplier's
// SKUs and the custom lists), the target (the seller's own SKUs), the
// matching of the two, the updates that push the matched stock and prices,
// the sync plan that runs download and upload unattended, and the check
// tools. Each feature gets the controls and commands it uses from the window
// (MainWindow's accessors) and the window's common services through the
// ShellServices interface, which this class implements. The key and stock
// modes in force (MatchModes) are made here, read by the source lists and the
// check tools and changed only by the matched view.

#include "store/ShellServices.h"

#include <QObject>
#include <QPointer>

namespace yq {

class AccountBox;
class AppKeyDialog;
class ChainHost;
class CheckTools;
class CustomListsController;
class Database;
class frmAccountAdmin;
class LoginFlow;
class MainWindow;
class MarketUpdates;
class MatchModes;
class MatchedViewController;
class Prompter;
class SourceViewController;
class SyncPlan;
class TargetCommands;

class Composition : public QObject, public ShellServices
{
    Q_OBJECT
public:
    Composition(MainWindow &window, Database &db, Prompter &prompter);
    ~Composition() override;

    // The shared state of the paced call chains (cancel flag, failure counter,
    // retry countdown) over both progress panels; every chain runs on it.
    ChainHost &chainHost() const { return *m_chainHost; }
    // The account box's logic (_users): selection, API configuration, suffix.
    AccountBox &accounts() const { return *m_accounts; }
    // Login, logout and short authorization through the embedded browsers.
    LoginFlow &login() const { return *m_login; }
    // The source list (_RzListView), its filter bar and commands, the source
    // download and the source URL list window.
    SourceViewController &sourceView() const { return *m_sourceView; }
    // The custom price and stock lists and the CSV imports of the source area.
    CustomListsController &customLists() const { return *m_customLists; }
    // The target download, its configure command and the simple SKU option.
    TargetCommands &targetCommands() const { return *m_target; }
    // The matched target list (_RzListViewTo), its model, its commands and
    // the key and stock modes in force.
    MatchedViewController &matchedView() const { return *m_matchedView; }
    // Stock upload, price update, listing and delisting on the matched list.
    MarketUpdates &updates() const { return *m_updates; }
    SyncPlan &plan() const { return *m_plan; }
    CheckTools &checkTools() const { return *m_tools; }

    // The first show: the stored formula, options and modes into the controls.
    void loadSettings();
    // Shortly after the first show: the lists, the account box and the quota.
    void fillViews();

    // ShellServices
    bool busy() const override;
    void enableControls(bool enabled) override;
    QString currentAccount() const override;
    void refreshQuota() override;
    void openUrl(const QUrl &url) override;
    void appendDebug(const QString &text) override;
    ProgressDisplay &progress(Side side) override;
    void placeProgress(Side side) override;

private:
    void wireAccounts();
    void wireLogin();
    void wireSource();
    void wireTarget();
    void wireMatching();
    void wireUpdates();
    void wirePlan();
    void wireTools();
    void accountAdminCommand();
    void appKeyCommand();

    MainWindow &m_w;
    Database &m_db;
    Prompter &m_prompter;
    // The key and stock modes in force: the source lists and the check tools
    // read them, the matched view (after the user confirms) changes them.
    MatchModes *m_modes;
    ChainHost *m_chainHost = nullptr;
    AccountBox *m_accounts = nullptr;
    LoginFlow *m_login = nullptr;
    SourceViewController *m_sourceView = nullptr;
    CustomListsController *m_customLists = nullptr;
    TargetCommands *m_target = nullptr;
    MatchedViewController *m_matchedView = nullptr;
    MarketUpdates *m_updates = nullptr;
    SyncPlan *m_plan = nullptr;
    CheckTools *m_tools = nullptr;
    // The account window and the app key dialog, made on first use and shown
    // again by later clicks.
    QPointer<frmAccountAdmin> m_accountWindow;
    QPointer<AppKeyDialog> m_appKeyDialog;
};

} // namespace yq
