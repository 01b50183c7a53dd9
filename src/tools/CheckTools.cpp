#include "tools/CheckTools.h"

#include "tools/CheckStatsWindow.h"
#include "tools/KeyCheckWindow.h"
#include "tools/TargetDataWindow.h"

namespace yq {

CheckTools::CheckTools(Database &db, Prompter &prompter, CheckToolsHooks hooks, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_prompter(prompter)
    , m_hooks(std::move(hooks))
{
}

CheckTools::~CheckTools()
{
    // The windows are children of the main window; leave none behind a
    // binding that is gone.
    delete m_checkStats.data();
    delete m_keyCheck.data();
    delete m_targetData.data();
}

CheckStatsWindow *CheckTools::checkStatsWindow()
{
    if (!m_checkStats)
        m_checkStats = new CheckStatsWindow(m_db, m_prompter, m_hooks.keyMode, m_hooks.account, m_hooks.window);
    return m_checkStats;
}

KeyCheckWindow *CheckTools::keyCheckWindow()
{
    if (!m_keyCheck)
        m_keyCheck = new KeyCheckWindow(m_db, m_prompter, m_hooks.keyMode, m_hooks.keyCaption, m_hooks.account,
                                        m_hooks.window);
    return m_keyCheck;
}

TargetDataWindow *CheckTools::targetDataWindow()
{
    if (!m_targetData)
        m_targetData = new TargetDataWindow(m_db, m_prompter, m_hooks.account, m_hooks.openUrl, m_hooks.window);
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
    if (m_hooks.progressShowing && m_hooks.progressShowing())
        return;
    targetDataWindow()->exec();
}

} // namespace yq
