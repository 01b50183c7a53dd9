#pragma once

// The sync plan in the main window: "执行同步计划(&G)" (actRunPlan) and
// "设置同步计划(&P)..." (actPlanSettings), with the same two buttons on the
// matched view's option bar. The composition calls BindSyncPlan once, after
// the source view, the matched view and the updates exist, and keeps the plan
// it returns.

class QAction;
class QGridLayout;
class QWidget;

namespace yq {

class ChainHost;
class Database;
class MarketUpdates;
class MatchedViewController;
class Prompter;
class ShellServices;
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
    ShellServices *shell = nullptr; // the account in use
    QAction *upload = nullptr;      // _Upload: the plan uploads only while it is enabled
    QAction *run = nullptr;         // actRunPlan
    QAction *settings = nullptr;    // actPlanSettings
    QWidget *optionBar = nullptr;   // _PanelObjectTop: gains the two plan buttons
};

SyncPlan *BindSyncPlan(const PlanWindowParts &parts);

} // namespace yq
