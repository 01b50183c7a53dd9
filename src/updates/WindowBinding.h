#pragma once

// The updates in the main window: the matched list's model as their work
// queue and the commands _Upload / actUpload, actUploadPrice, _listing and
// _delisting as their starts. The window calls BindMarketUpdates once, after
// its chain host and matched view exist.

#include <QString>

#include <functional>

class QAction;
class QCheckBox;
class QObject;

namespace yq {

class ChainHost;
class Database;
class MarketUpdates;
class MatchedViewController;

struct UpdateWindowParts {
    QObject *window = nullptr;               // owner of the MarketUpdates object
    ChainHost *host = nullptr;
    Database *db = nullptr;
    MatchedViewController *matchedView = nullptr;
    QCheckBox *ignoreError = nullptr;        // _IgnoreError
    std::function<void()> refreshQuota;      // the quota panel
    std::function<QAction *(const QString &)> command; // a command by object name
};

// Creates the window's MarketUpdates (object name "MarketUpdates", a child of
// parts.window) and connects the commands.
MarketUpdates *BindMarketUpdates(const UpdateWindowParts &parts);

} // namespace yq
