#include "app/CommandIcons.h"
#include "store/ObjectNames.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>

// The resource lives in a static library: it is registered by hand.
static void initCommandIcons()
{
    Q_INIT_RESOURCE(icons);
}

namespace yq {

namespace {

struct CommandIcon {
    QLatin1StringView command;
    const char *path;
};

// The source bar keeps its other buttons plain, so that it still fits a
// 1280 pixel wide screen with its three boxes.
const CommandIcon kIcons[] = {
    {names::mainWindow::SourceConfig, ":/icons/document-properties.png"},
    {names::mainWindow::FromDownload, ":/icons/go-down.png"},
    {names::mainWindow::RefreshData_Source, ":/icons/view-refresh.png"},
    {names::targetPane::AccountAdmin, ":/icons/system-users.png"},
    {names::targetPane::Login, ":/icons/dialog-password.png"},
    {names::targetPane::ObjectConfig, ":/icons/document-properties.png"},
    {names::targetPane::DownloadGroup, ":/icons/go-down.png"},
    {names::targetPane::Upload, ":/icons/go-up.png"},
    {names::targetPane::RefeshObject, ":/icons/view-refresh.png"},
    {names::targetPane::listing, ":/icons/list-add.png"},
    {names::targetPane::delisting, ":/icons/list-remove.png"},
    {names::targetPane::OtherFunction, ":/icons/accessories-calculator.png"},
};

} // namespace

const char *CommandIconPath(const char *commandName)
{
    for (const CommandIcon &icon : kIcons) {
        if (icon.command == QLatin1StringView(commandName))
            return icon.path;
    }
    return "";
}

void ApplyCommandIcons(const QList<QAction *> &commands, const QList<QToolBar *> &bars)
{
    initCommandIcons();
    for (QAction *action : commands) {
        const char *path = CommandIconPath(action->objectName().toLatin1().constData());
        if (*path)
            action->setIcon(QIcon(QString::fromLatin1(path)));
    }
    for (QToolBar *bar : bars) {
        bar->setIconSize(QSize(16, 16));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
}

} // namespace yq
