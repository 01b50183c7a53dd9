#pragma once

// What the shell asks of the desktop: open a link or mail address, start a
// program detached, end the application. Tests install a recorder instead.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace yq {

class DesktopServices
{
public:
    virtual ~DesktopServices() = default;

    // The services in use; the desktop's own unless a test installed others.
    static DesktopServices &instance();
    // Installs `services` (not owned); nullptr restores the desktop's own.
    static void install(DesktopServices *services);

    // Failures are not reported: the commands that use these say nothing
    // when the desktop cannot help.
    virtual void openUrl(const QUrl &url);
    virtual void startDetached(const QString &program, const QStringList &arguments = {});
    virtual void quitApplication();
};

} // namespace yq
