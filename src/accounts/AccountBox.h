#pragma once

// The account box of the main window's target tool bar (_users): the member
// names of every account, the stored password with each, and the selection
// copied into the API configuration and kept in parameter 3.

#include <QObject>
#include <QPointer>

#include <functional>

class QComboBox;
class QWidget;

namespace yq {

class Database;
class Prompter;
class frmAccountAdmin;

class AccountBox : public QObject
{
    Q_OBJECT
public:
    // Binds to the box; the user's picks (QComboBox::activated) run usersClick.
    // A pick the database refuses is said through the prompter and undone.
    AccountBox(QComboBox *box, Database &db, Prompter &prompter, QObject *parent = nullptr);

    QComboBox *box() const { return m_box; }
    // While it is true a pick changes nothing: the box shows the account in
    // force again (a running chain keeps its account and relay suffix).
    void setBusyCheck(std::function<bool()> busy) { m_busy = std::move(busy); }

    // Fills the box from _Account (trimmed names, stored passwords as item
    // data), selects the name kept in parameter 3 (none when it is missing),
    // copies name and password into apiConfig() and builds the relay suffix,
    // with "&t=data" unless simpleSkuTicked (_chkEasy).
    void GetUserList(bool simpleSkuTicked);

public Q_SLOTS:
    // The user picked an account: unless busy, keeps it in parameter 3,
    // copies it into apiConfig(), rebuilds the relay suffix without
    // "&t=data", then emits accountChanged() (the main window shows the
    // quota and reloads the matched view).
    void usersClick();

Q_SIGNALS:
    void accountChanged();

private:
    void copySelectionToApiConfig(bool appendDataMarker);

    QComboBox *m_box;
    Database &m_db;
    Prompter &m_prompter;
    std::function<bool()> m_busy;
};

// "帐号管理" / "店铺帐号管理(&A)...": nothing while a progress panel is visible
// (panelVisible() true; returns false). Otherwise shows the account window
// modally (created on first use as a child of owner and kept in window) and
// reloads the box with GetUserList(simpleSkuTicked()) after it closes; when
// exactly one account was added meanwhile, it is picked (usersClick).
bool AccountAdminClick(QPointer<frmAccountAdmin> &window, QWidget *owner, Database &db, Prompter &prompter,
                       AccountBox &box, const std::function<bool()> &panelVisible,
                       const std::function<bool()> &simpleSkuTicked);
// The same with a holder of its own: the window last made is shown again
// while owner is its parent.
bool AccountAdminClick(QWidget *owner, Database &db, Prompter &prompter, AccountBox &box,
                       const std::function<bool()> &panelVisible, const std::function<bool()> &simpleSkuTicked);

} // namespace yq
