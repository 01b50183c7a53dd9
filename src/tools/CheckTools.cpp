/*
 * Creates three check windows on demand and opens them modally. Each window receives callbacks
 * instead of values, so it sees the key mode and account in force at the moment it asks. The
 * callbacks capture this object, which is why the destructor removes the windows.
 */
#include "tools/CheckTools.h"

#include "tools/CheckStatsWindow.h"
#include "tools/KeyCheckWindow.h"
#include "tools/TargetDataWindow.h"
#include "matching/MatchModes.h"
#include "store/ShellServices.h"

#include <QUrl>

namespace yq {

CheckTools::CheckTools(Database &db, Prompter &prompter, ShellServices &shell, const MatchModes &modes, QWidget *window,
                       QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_prompter(prompter)
    , m_shell(shell)
    , m_modes(modes)
    , m_window(window)
{
}

CheckTools::~CheckTools()
{
    // The windows are children of the main window; leave none behind a
    // binding that is gone.
    delete m_checkStats.data();
    // A guarded pointer turns null when the main window has already destroyed its child, and
    // deleting null does nothing, so either destruction order works.
    delete m_keyCheck.data();
    delete m_targetData.data();
}

CheckStatsWindow *CheckTools::checkStatsWindow()
{
    // The guarded pointer also reads as null after the window was destroyed elsewhere, and a new
    // one is then created.
    if (!m_checkStats)
        m_checkStats = new CheckStatsWindow(
            m_db, m_prompter, [this] { return m_modes.keyMode(); }, [this] { return m_shell.currentAccount(); },
            m_window);
    return m_checkStats;
}

KeyCheckWindow *CheckTools::keyCheckWindow()
{
    if (!m_keyCheck)
        m_keyCheck = new KeyCheckWindow(
            m_db, m_prompter, [this] { return m_modes.keyMode(); },
            [this] { return KeyModeCaptions().value(int(m_modes.keyMode())); },
            [this] { return m_shell.currentAccount(); }, m_window);
    return m_keyCheck;
}

TargetDataWindow *CheckTools::targetDataWindow()
{
    if (!m_targetData)
        m_targetData = new TargetDataWindow(
            m_db, m_prompter, [this] { return m_shell.currentAccount(); },
            [this](const QUrl &url) { m_shell.openUrl(url); }, m_window);
    return m_targetData;
}

void CheckTools::showCheckStats()
{
    checkStatsWindow()->exec();
}

void CheckTools::showKeyCheck()
{
    keyCheckWindow()->exec();
}

void CheckTools::showTargetData()
{
    // Tested before the getter, so a refused call does not create the window either.
    if (m_shell.busy())
        return;
    targetDataWindow()->exec();
}

} // namespace yq
