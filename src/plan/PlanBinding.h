#pragma once

// The sync plan in the main window: "执行同步计划(&G)" (actRunPlan) and
// "设置同步计划(&P)..." (actPlanSettings), with the same two buttons on the
// matched view's option bar. The window calls BindSyncPlan once, after the
// source view, the matched view and the updates exist; the plan is found
// with findChild<yq::SyncPlan *>("SyncPlan").

#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QWidget;

namespace yq {

class ChainHost;
class Database;
class MarketUpdates;
class MatchedViewController;
class Prompter;
class SourceDownload;
class SyncPlan;

struct PlanWindowParts {
    QWidget *window = nullptr; // owner of the plan; minimised and hidden while it runs
    Database *db = nullptr;
    Prompter *prompter = nullptr;
    ChainHost *host = nullptr;
    SourceDownload *download = nullptr;
    MarketUpdates *updates = nullptr;
    MatchedViewController *matchedView = nullptr;
    QComboBox *accountBox = nullptr; // _users
    std::function<QAction *(const QString &)> command; // a command by object name
};

SyncPlan *BindSyncPlan(const PlanWindowParts &parts);

} // namespace yq
