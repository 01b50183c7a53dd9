/*
 * Builds the sync plan for a window and ties it to the parts it is given. BindSyncPlan() wraps the
 * shell, the upload action and the matched view in callbacks, so the plan asks for their state
 * when it needs it, then connects the run and settings actions and adds the option bar's buttons.
 * The shell, view, actions and bar may each be null.
 */
#include "plan/PlanBinding.h"
#include "store/ObjectNames.h"

#include "matching/MatchedViewController.h"
#include "plan/SyncPlan.h"
#include "store/ShellServices.h"

#include <QAction>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace yq {

namespace {

// The option bar's two plan buttons, unless the bar has them already.
void addOptionBarButtons(QWidget *bar, SyncPlan *plan)
{
    auto *grid = bar ? qobject_cast<QGridLayout *>(bar->layout()) : nullptr;
    if (!grid)
        return;
    const struct {
        QLatin1StringView name;
        const char *caption;
        int row;
    } buttons[] = {{names::plan::btnSyncConfig, "设置同步计划", 0}, {names::plan::btnSyncRun, "执行同步计划", 1}};
    // Read once, before anything is added: the first button widens the grid, and a fresh count
    // would put the second one a column further on.
    const int column = grid->columnCount();
    for (const auto &b : buttons) {
        const QString caption = QString::fromUtf8(b.caption);
        bool present = false;
        // Buttons are recognised by their caption, not their object name, so a changed caption
        // would add a second button beside an existing one.
        for (QPushButton *existing : bar->findChildren<QPushButton *>())
            present = present || existing->text() == caption;
        if (present)
            continue;
        auto *button = new QPushButton(caption, bar);
        button->setObjectName(b.name);
        grid->addWidget(button, b.row, column);
        if (b.row == 0)
            QObject::connect(button, &QPushButton::clicked, plan, &SyncPlan::openSettings);
        else
            QObject::connect(button, &QPushButton::clicked, plan, &SyncPlan::start);
    }
}

} // namespace

SyncPlan *BindSyncPlan(const PlanWindowParts &parts)
{
    SyncPlan::Parts p;
    p.window = parts.window;
    p.db = parts.db;
    p.prompter = parts.prompter;
    p.host = parts.host;
    p.download = parts.download;
    p.updates = parts.updates;
    ShellServices *shell = parts.shell;
    p.account = [shell] { return shell ? shell->currentAccount() : QString(); };
    // Becomes null when the action is destroyed, and uploading then counts as not enabled.
    QPointer<QAction> upload = parts.upload;
    p.uploadEnabled = [upload] { return upload && upload->isEnabled(); };
    MatchedViewController *view = parts.matchedView;
    p.showDifferingRows = [view] {
        if (view)
            view->showDifferingRows();
    };
    auto *plan = new SyncPlan(std::move(p), parts.window);

    if (parts.run)
        QObject::connect(parts.run, &QAction::triggered, plan, &SyncPlan::start);
    if (parts.settings)
        QObject::connect(parts.settings, &QAction::triggered, plan, &SyncPlan::openSettings);
    if (parts.optionBar)
        addOptionBarButtons(parts.optionBar, plan);
    return plan;
}

} // namespace yq
