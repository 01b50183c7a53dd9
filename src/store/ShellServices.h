#pragma once

// What the main window lends every feature besides the controls it passes
// them: the one "busy" test, the account in use, the quota line, the desktop's
// open verb, the diagnostic pane and the two progress panels. The composition
// (app/Composition) implements it over the window; tests implement it with a
// few fields (tests/support/FakeShell.h).

#include <QString>

class QUrl;

namespace yq {

class ProgressDisplay;

class ShellServices
{
public:
    // Panel 1 runs the source side's chains, panel 2 the target side's.
    enum class Side { Source, Target };

    virtual ~ShellServices() = default;

    // True while either progress panel shows: a chain runs, and every command
    // that loads or changes data does nothing.
    virtual bool busy() const = 0;
    // The page controls and both tool bars on or off together.
    virtual void enableControls(bool enabled) = 0;
    // The account the account box shows (the shop the target side works on).
    virtual QString currentAccount() const = 0;
    // Shows the quota line again (after a run that spent calls).
    virtual void refreshQuota() = 0;
    virtual void openUrl(const QUrl &url) = 0;
    // A line into the diagnostic pane.
    virtual void appendDebug(const QString &text) = 0;
    // The side's progress panel, and centring it over the side's pane before
    // it shows.
    virtual ProgressDisplay &progress(Side side) = 0;
    virtual void placeProgress(Side side) = 0;
};

} // namespace yq
