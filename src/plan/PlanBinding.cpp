#include "plan/PlanBinding.h"

#include "matching/MatchedViewController.h"
#include "plan/SyncPlan.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace yq {

namespace {

// The option bar's two plan buttons, unless the bar has them already.
void addOptionBarButtons(QWidget *window, SyncPlan *plan)
{
    QWidget *bar = window->findChild<QWidget *>(QStringLiteral("_PanelObjectTop"));
    auto *grid = bar ? qobject_cast<QGridLayout *>(bar->layout()) : nullptr;
    if (!grid)
        return;
    const struct {
        const char *name;
        const char *caption;
        int row;
    } buttons[] = {{"_btnSyncConfig", "设置同步计划", 0}, {"_btnSyncRun", "执行同步计划", 1}};
    const int column = grid->columnCount();
    for (const auto &b : buttons) {
        const QString caption = QString::fromUtf8(b.caption);
        bool present = false;
        for (QPushButton *existing : bar->findChildren<QPushButton *>())
            present = present || existing->text() == caption;
        if (present)
            continue;
        auto *button = new QPushButton(caption, bar);
        button->setObjectName(QString::fromLatin1(b.name));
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
    QComboBox *accounts = parts.accountBox;
    p.account = [accounts] { return accounts ? accounts->currentText() : QString(); };
    const auto command = parts.command;
    p.uploadEnabled = [command] {
        QAction *upload = command ? command(QStringLiteral("_Upload")) : nullptr;
        return upload && upload->isEnabled();
    };
    MatchedViewController *view = parts.matchedView;
    QWidget *window = parts.window;
    p.showDifferingRows = [view, window] {
        if (auto *radio = window ? window->findChild<QRadioButton *>(QStringLiteral("_chkstock2")) : nullptr)
            radio->setChecked(true);
        if (view)
            view->filterClicked();
    };
    auto *plan = new SyncPlan(std::move(p), parts.window);

    if (command) {
        if (QAction *run = command(QStringLiteral("actRunPlan")))
            QObject::connect(run, &QAction::triggered, plan, &SyncPlan::start);
        if (QAction *settings = command(QStringLiteral("actPlanSettings")))
            QObject::connect(settings, &QAction::triggered, plan, &SyncPlan::openSettings);
    }
    if (parts.window)
        addOptionBarButtons(parts.window, plan);
    return plan;
}

} // namespace yq
