/*
 * Shows one progress caption immediately, without consulting a clock.
 */
#include "source/ProgressPump.h"

#include "store/ProgressDisplay.h"

#include <QCoreApplication>

namespace yq {

bool PumpProgress(ProgressDisplay &panel, const QString &caption)
{
    panel.setCaption(caption);
    QCoreApplication::processEvents();
    // Read last, because the events just run may hide it.
    return panel.isPanelVisible();
}

} // namespace yq
