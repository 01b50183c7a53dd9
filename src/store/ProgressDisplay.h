#pragma once

// What a running chain shows: one of the main window's floating progress
// panels (or a test double). A visible panel means a chain is running.

#include <QString>

namespace yq {

class ProgressDisplay
{
public:
    virtual ~ProgressDisplay() = default;
    virtual void showPanel() = 0;
    virtual void hidePanel() = 0;
    virtual bool isPanelVisible() const = 0;
    virtual void setCaption(const QString &caption) = 0;
    // The retry label ("淘宝错误重试 = 30"); shown by setRetryText.
    virtual void setRetryText(const QString &text) = 0;
    virtual void hideRetry() = 0;
    // The two counter labels of panel 2; panel 1 ignores them.
    virtual void setCounters(const QString &first, const QString &second) = 0;
};

} // namespace yq
