#pragma once

// The turns of a long pass on the window's thread, made countable: the
// pump's paces set for one test (0: due at every look; a large value: never
// again after the first), and a counter of the turns in which the window's
// events ran.

#include "store/CaptionPace.h"

#include <QObject>

#include <functional>

namespace yq::test {

class ScopedPassPaces
{
public:
    ScopedPassPaces(qint64 eventsMs, qint64 captionMs)
        : m_saved(PassPaces::current())
    {
        PassPaces::current() = {eventsMs, captionMs};
    }
    ~ScopedPassPaces() { PassPaces::current() = m_saved; }
    ScopedPassPaces(const ScopedPassPaces &) = delete;
    ScopedPassPaces &operator=(const ScopedPassPaces &) = delete;

private:
    PassPaces m_saved;
};

// A queued call that queues itself again: a call queued while the events
// run waits for the next turn, so the k-th call runs in the k-th turn after
// start(). onTurn(k) is called then.
class EventTurns : public QObject
{
public:
    std::function<void(int)> onTurn;
    int turns() const { return m_turns; }
    void start() { queue(); }
    void stop() { m_stopped = true; }

private:
    void queue()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_stopped)
                    return;
                ++m_turns;
                if (onTurn)
                    onTurn(m_turns);
                queue();
            },
            Qt::QueuedConnection);
    }
    int m_turns = 0;
    bool m_stopped = false;
};

} // namespace yq::test
