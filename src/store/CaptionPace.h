#pragma once

// The two paces of every long pass on the window's thread. The window's
// events run at least every kEventsIntervalMs, so a click, a paint or a
// timer never waits long; the pass's caption (and its counts) changes at
// most every kCaptionIntervalMs, since the repaints of a changed caption are
// what cost. A turn of the events with no new caption costs a few
// microseconds when nothing is queued.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QtGlobal>

namespace yq {

inline constexpr qint64 kCaptionIntervalMs = 50;
// About one frame at 60 Hz: what is queued waits at most that long (plus the
// few rows a pass handles between two looks at the clock).
inline constexpr qint64 kEventsIntervalMs = 16;

// The paces a pass's pump starts with. Tests set others (0: due at every
// look) to make a pass's turns deterministic; the program keeps the defaults.
struct PassPaces {
    qint64 eventsMs = kEventsIntervalMs;
    qint64 captionMs = kCaptionIntervalMs;
    static PassPaces &current()
    {
        static PassPaces paces;
        return paces;
    }
};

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

// The one pump of a long pass on the window's thread: called as often as
// the pass likes (a look at the clock when nothing is due), it lets the
// window's events run at the events' pace and has the caption shown, just
// before, at the caption's pace.
class PassPump
{
public:
    // captionDueAtOnce false: the pass has just shown its first caption and
    // let the events run itself. `flags`: what the events' turns handle.
    explicit PassPump(bool captionDueAtOnce = true, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents)
        : m_flags(flags)
    {
        restart(captionDueAtOnce);
    }
    void restart(bool captionDueAtOnce = true)
    {
        const PassPaces &paces = PassPaces::current();
        m_eventsMs = paces.eventsMs;
        m_captionMs = paces.captionMs;
        m_clock.start();
        m_events = captionDueAtOnce ? -m_eventsMs : 0;
        m_caption = captionDueAtOnce ? -m_captionMs : 0;
    }
    // When the events or the caption are due: first showCaption() if the
    // caption is, then the window's events. True when the events ran. The
    // events' pace counts from the end of their turn, so the pass keeps its
    // share of the time however long a turn takes.
    template<typename ShowCaption> bool operator()(ShowCaption &&showCaption)
    {
        const qint64 now = m_clock.elapsed();
        const bool captionDue = now - m_caption >= m_captionMs;
        if (!captionDue && now - m_events < m_eventsMs)
            return false;
        if (captionDue) {
            m_caption = now;
            showCaption();
        }
        QCoreApplication::processEvents(m_flags);
        m_events = m_clock.elapsed();
        return true;
    }
    // A pass without a caption.
    bool operator()()
    {
        return (*this)([] {});
    }
    // The events alone when due, the caption's clock left as it is (a
    // stretch before the pass's first caption).
    bool events()
    {
        if (m_clock.elapsed() - m_events < m_eventsMs)
            return false;
        QCoreApplication::processEvents(m_flags);
        m_events = m_clock.elapsed();
        return true;
    }

private:
    QEventLoop::ProcessEventsFlags m_flags;
    QElapsedTimer m_clock;
    qint64 m_eventsMs = kEventsIntervalMs;
    qint64 m_captionMs = kCaptionIntervalMs;
    qint64 m_events = 0;
    qint64 m_caption = 0;
};

} // namespace yq
