#pragma once

// The updates in the main window: the matched list's model as their work
// queue and the commands _Upload / actUpload, actUploadPrice, _listing and
// _delisting as their starts. The composition calls BindMarketUpdates once,
// after the chain host and the matched view exist, and keeps what it returns.

#include <QList>

class QAction;
class QCheckBox;
class QObject;

namespace yq {

class ChainHost;
class Database;
class MarketUpdates;
class MatchedViewController;
class ShellServices;

struct UpdateWindowParts {
    QObject *window = nullptr; // owner of the MarketUpdates object
    ChainHost *host = nullptr;
    Database *db = nullptr;
    MatchedViewController *matchedView = nullptr;
    ShellServices *shell = nullptr;   // the quota panel after a run
    QCheckBox *ignoreError = nullptr; // _IgnoreError
    QList<QAction *> upload;          // _Upload, actUpload
    QAction *priceUpdate = nullptr;   // actUploadPrice
    QAction *listing = nullptr;       // _listing
    QAction *delisting = nullptr;     // _delisting
};

// Creates the window's MarketUpdates (a child of parts.window, object name
// "MarketUpdates" for the tests) and connects the commands.
MarketUpdates *BindMarketUpdates(const UpdateWindowParts &parts);

} // namespace yq
