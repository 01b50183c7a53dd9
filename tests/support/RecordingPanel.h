#pragma once

// The progress display of the tests: records what a chain shows on its panel.
// The hooks let a test act at a given caption or retry text (cancel, close).

#include "store/ProgressDisplay.h"

#include <QStringList>

#include <functional>

namespace yq::test {

struct RecordingPanel : ProgressDisplay {
    bool visible = false;
    int shows = 0;
    bool retryVisible = false;
    QStringList captions;
    QStringList retryTexts;
    std::function<void(const QString &)> onCaption;
    std::function<void(const QString &)> onRetryText;

    void showPanel() override
    {
        visible = true;
        ++shows;
    }
    void hidePanel() override { visible = false; }
    bool isPanelVisible() const override { return visible; }
    void setCaption(const QString &caption) override
    {
        captions << caption;
        if (onCaption)
            onCaption(caption);
    }
    void setRetryText(const QString &text) override
    {
        retryVisible = true;
        retryTexts << text;
        if (onRetryText)
            onRetryText(text);
    }
    void hideRetry() override { retryVisible = false; }
    void setCounters(const QString &, const QString &) override {}
};

} // namespace yq::test
