/*
 * Passes desktop requests on to Qt, unless another object has been installed to receive them.
 */
#include "app/DesktopServices.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>

namespace yq {

namespace {
DesktopServices *g_installed = nullptr;
}

DesktopServices &DesktopServices::instance()
{
    static DesktopServices desktop;
    // The choice is made on each call, so callers should not keep the reference across an
    // install().
    return g_installed ? *g_installed : desktop;
}

void DesktopServices::install(DesktopServices *services)
{
    g_installed = services;
}

void DesktopServices::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

void DesktopServices::startDetached(const QString &program, const QStringList &arguments)
{
    QProcess::startDetached(program, arguments);
}

void DesktopServices::quitApplication()
{
    // Ends the program as soon as control returns to the event loop.
    QCoreApplication::quit();
}

} // namespace yq
