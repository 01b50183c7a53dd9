#pragma once

// How a long pass on the window's thread shows its progress: at most every
// kCaptionIntervalMs it sets the panel's caption and lets the window's events
// run, so the panel repaints and its cancel button can be pressed. Cancel
// hides the panel; the pass then stops.

#include "store/CaptionPace.h"

#include <QString>

namespace yq {

class ProgressDisplay;

// Shows the caption and runs the window's events; false when the panel was
// hidden meanwhile (cancel).
bool PumpProgress(ProgressDisplay &panel, const QString &caption);

} // namespace yq
