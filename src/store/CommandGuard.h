#pragma once

// While a progress panel shows, a chain is writing the lists: a command that
// changes data (deletes, clears, imports, check marks, stored options) does
// nothing then. Each list wraps its data-changing commands once, where it
// binds them to their menu entries and controls:
//     connect(action, &QAction::triggered, this, UnlessBusy(m_busy, [this] { deleteSelected(); }));

#include <functional>
#include <utility>

namespace yq {

// True while a command that changes data must do nothing.
using BusyCheck = std::function<bool()>;

inline bool IsBusy(const BusyCheck &busy)
{
    return busy && busy();
}

template<typename Command> auto UnlessBusy(BusyCheck busy, Command command)
{
    return [busy = std::move(busy), command = std::move(command)]() {
        if (!IsBusy(busy))
            command();
    };
}

} // namespace yq
