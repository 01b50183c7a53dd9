#pragma once

// How a long pass on the window's thread shows its progress on a panel: the
// pass's pump (store/CaptionPace.h) sets the panel's caption at the caption's
// pace and lets the window's events run at the finer pace of the events, so
// the window stays responsive and the panel's cancel button can be pressed.
// Cancel hides the panel; the pass then stops.

#include "store/CaptionPace.h"
#include "store/ProgressDisplay.h"

#include <QString>

namespace yq {

class ProgressPump
{
public:
    explicit ProgressPump(ProgressDisplay &panel, bool captionDueAtOnce = true,
                          QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents)
        : m_panel(panel)
        , m_pump(captionDueAtOnce, flags)
    {
    }
    void restart(bool captionDueAtOnce = true) { m_pump.restart(captionDueAtOnce); }
    // Looks at the clock; when due, shows makeCaption() (built only when the
    // caption is due) and runs the window's events. False once the panel is
    // hidden (its cancel button).
    template<typename MakeCaption> bool step(MakeCaption &&makeCaption)
    {
        m_pump([&] { m_panel.setCaption(makeCaption()); });
        return m_panel.isPanelVisible();
    }

    // The window's events alone, when due (PassPump::events).
    bool events()
    {
        m_pump.events();
        return m_panel.isPanelVisible();
    }

private:
    ProgressDisplay &m_panel;
    PassPump m_pump;
};

} // namespace yq
