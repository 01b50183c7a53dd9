#pragma once

// The one pace of every long pass on the window's thread: its captions, its
// counts and its turns to let the window's events run come at most every
// kCaptionIntervalMs, so the window stays responsive without the pass
// spending its time on repaints.

#include <QElapsedTimer>
#include <QtGlobal>

namespace yq {

inline constexpr qint64 kCaptionIntervalMs = 50;

// The clock of a pass's captions.
class CaptionPace
{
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

} // namespace yq
