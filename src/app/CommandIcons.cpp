#include "app/CommandIcons.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>

#include <cstring>

// The resource lives in a static library: it is registered by hand.
static void initCommandIcons()
{
    Q_INIT_RESOURCE(icons);
}

namespace yq {

namespace {

struct CommandIcon {
    const char *command;
    const char *path;
};

// The source bar keeps its other buttons plain, so that it still fits a
// 1280 pixel wide screen with its three boxes.
const CommandIcon kIcons[] = {
    {"_SourceConfig", ":/icons/document-properties.png"},
    {"_FromDownload", ":/icons/go-down.png"},
    {"_RefreshData_Source", ":/icons/view-refresh.png"},
    {"_AccountAdmin", ":/icons/system-users.png"},
    {"_Login", ":/icons/dialog-password.png"},
    {"_ObjectConfig", ":/icons/document-properties.png"},
    {"_DownloadGroup", ":/icons/go-down.png"},
    {"_Upload", ":/icons/go-up.png"},
    {"_RefeshObject", ":/icons/view-refresh.png"},
    {"_listing", ":/icons/list-add.png"},
    {"_delisting", ":/icons/list-remove.png"},
    {"_OtherFunction", ":/icons/accessories-calculator.png"},
};

} // namespace

const char *CommandIconPath(const char *commandName)
{
    for (const CommandIcon &icon : kIcons) {
        if (std::strcmp(icon.command, commandName) == 0)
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
