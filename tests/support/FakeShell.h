#pragma once

// The main window's services for tests that run a feature without the
// window: busy while the given panel shows, and a record of the rest.

#include "store/ProgressDisplay.h"
#include "store/ShellServices.h"

#include <QList>
#include <QStringList>
#include <QUrl>

namespace yq::test {

struct FakeShell : ShellServices {
    explicit FakeShell(ProgressDisplay &sidePanel)
        : panel(sidePanel)
    {
    }

    ProgressDisplay &panel;
    QString account;
    QList<bool> enables;
    QStringList debugLines;
    QList<QUrl> opened;
    int quotaRefreshes = 0;
    int placements = 0;

    bool busy() const override { return panel.isPanelVisible(); }
    void enableControls(bool enabled) override { enables << enabled; }
    QString currentAccount() const override { return account; }
    void refreshQuota() override { ++quotaRefreshes; }
    void openUrl(const QUrl &url) override { opened << url; }
    void appendDebug(const QString &text) override { debugLines << text; }
    ProgressDisplay &progress(Side) override { return panel; }
    void placeProgress(Side) override { ++placements; }
};

} // namespace yq::test
