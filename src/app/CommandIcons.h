#pragma once

// Icons beside the captions of the tool bars' main commands, from the Adwaita
// icon theme bundled as a resource (icons/, with its licence), so every
// platform shows the same ones. Captions stay as they are.

#include <QList>

class QAction;
class QToolBar;

namespace yq {

// The bundled icon file of a command (":/icons/….png"), empty for one without.
const char *CommandIconPath(const char *commandName);

// Gives the tool-bar commands their icons (by their object names) and shows
// the bars' icons beside the captions.
void ApplyCommandIcons(const QList<QAction *> &commands, const QList<QToolBar *> &bars);

} // namespace yq
