#pragma once

// The diagnostic pane: requests, answers and matching statements go here while
// the pane is visible. Callers mask session keys and never pass secrets.

#include <QString>

#include <functional>

namespace yq {

class Diagnostics
{
public:
    static Diagnostics &instance();
    // The pane installs a sink while it is visible and removes it when hidden.
    void setSink(std::function<void(const QString &)> sink) { m_sink = std::move(sink); }
    bool active() const { return bool(m_sink); }
    void append(const QString &line)
    {
        if (m_sink)
            m_sink(line);
    }

private:
    std::function<void(const QString &)> m_sink;
};

} // namespace yq
