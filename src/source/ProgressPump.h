#pragma once

// How a long pass on the window's thread shows its progress: at most every
// kCaptionIntervalMs it sets the panel's caption and lets the window's events
// run, so the panel repaints and its cancel button can be pressed. Cancel
// hides the panel; the pass then stops.

#include <QElapsedTimer>
#include <QString>

namespace yq {

class ProgressDisplay;

inline constexpr qint64 kCaptionIntervalMs = 50;

// The clock of a pass's captions.
class CaptionPace {
public:
    // dueAtOnce false: the pass has shown its first caption itself.
    explicit CaptionPace(bool dueAtOnce = true) { restart(dueAtOnce); }
    void restart(bool dueAtOnce = true)
    {
        m_clock.start();
        m_last = dueAtOnce ? -kCaptionIntervalMs : 0;
    }
    // True when kCaptionIntervalMs have passed since the last time it was
    // (or since the start); it then counts from now.
    bool due()
    {
        const qint64 now = m_clock.elapsed();
        if (now - m_last < kCaptionIntervalMs)
            return false;
        m_last = now;
        return true;
    }

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
};

// Shows the caption and runs the window's events; false when the panel was
// hidden meanwhile (cancel).
bool PumpProgress(ProgressDisplay &panel, const QString &caption);

} // namespace yq
