#pragma once

// The check tools of the main window: the statistics window, the association
// value check and the downloaded target data viewer, each created on first
// use, kept for the rest of the run and shown modally.

#include "matching/AssociationKey.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QAbstractButton;
class QUrl;
class QWidget;

namespace yq {

class CheckStatsWindow;
class Database;
class KeyCheckWindow;
class Prompter;
class TargetDataWindow;

struct CheckToolsHooks {
    QWidget *window = nullptr;                   // parent of the tool windows
    std::function<KeyMode()> keyMode;            // the confirmed association key
    std::function<QString()> keyCaption;         // the association key combo's text
    std::function<QString()> account;            // the account selector's text
    std::function<bool()> progressShowing;       // a progress panel of the main window shows
    std::function<void(const QUrl &)> openUrl;   // the desktop's open verb
};

class CheckTools : public QObject {
    Q_OBJECT
public:
    CheckTools(Database &db, Prompter &prompter, CheckToolsHooks hooks, QObject *parent = nullptr);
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
    CheckToolsHooks m_hooks;
    QPointer<CheckStatsWindow> m_checkStats;
    QPointer<KeyCheckWindow> m_keyCheck;
    QPointer<TargetDataWindow> m_targetData;
};

} // namespace yq
