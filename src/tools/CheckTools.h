#pragma once

// The check tools of the main window: the statistics window, the association
// value check and the downloaded target data viewer, each created on first
// use, kept for the rest of the run and shown modally.

#include "matching/AssociationKey.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace yq {

class CheckStatsWindow;
class Database;
class KeyCheckWindow;
class MatchModes;
class Prompter;
class ShellServices;
class TargetDataWindow;

class CheckTools : public QObject
{
    Q_OBJECT
public:
    // The windows are children of window; they read the key mode in force
    // from modes and the account from shell.
    CheckTools(Database &db, Prompter &prompter, ShellServices &shell, const MatchModes &modes, QWidget *window,
               QObject *parent = nullptr);
    ~CheckTools() override;

    // The windows, created on first call.
    CheckStatsWindow *checkStatsWindow();
    KeyCheckWindow *keyCheckWindow();
    TargetDataWindow *targetDataWindow();

    // Show the window modally (the viewer only while no progress panel shows).
    void showCheckStats();
    void showKeyCheck();
    void showTargetData();

private:
    Database &m_db;
    Prompter &m_prompter;
    ShellServices &m_shell;
    const MatchModes &m_modes;
    QWidget *m_window;
    QPointer<CheckStatsWindow> m_checkStats;
    QPointer<KeyCheckWindow> m_keyCheck;
    QPointer<TargetDataWindow> m_targetData;
};

} // namespace yq
