#pragma once

// Icons beside the captions of the tool bars' main commands, from the Adwaita
// icon theme bundled as a resource (icons/, with its licence), so every
// platform shows the same ones. Captions stay as they are.

class QMainWindow;

namespace yq {

// The bundled icon file of a command (":/icons/….png"), empty for one without.
const char *CommandIconPath(const char *commandName);

// Gives the window's tool-bar commands their icons and shows them beside
// the captions.
void ApplyCommandIcons(QMainWindow &window);

} // namespace yq
