#include "updates/WindowBinding.h"

#include "matching/MatchedRowsModel.h"
#include "matching/MatchedViewController.h"
#include "updates/MarketUpdates.h"
#include "updates/SyncHistory.h"
#include "updates/SyncOptions.h"
#include "store/ShellServices.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QPointer>

namespace yq {

namespace {

// The matched list as the updates see it: the model's rows, changed through
// the model so the list repaints them.
class ModelAccess : public QObject, public MatchedViewAccess
{
public:
    ModelAccess(const UpdateWindowParts &parts, QObject *parent)
        : QObject(parent)
        , m_view(*parts.matchedView)
        , m_ignoreError(parts.ignoreError)
        , m_shell(parts.shell)
    {
    }

    const MatchedRows &rows() const override { return m_view.model().rows(); }
    void setChecked(int row, bool checked) override { m_view.model().setChecked(row, checked); }
    void setText(int row, int column, const QString &text) override { m_view.model().setText(row, column, text); }
    void reloadView() override { m_view.reload(); }
    StockUpdateMode stockMode() const override { return m_view.modes().stockMode(); }
    bool ignoreErrors() const override { return m_ignoreError && m_ignoreError->isChecked(); }
    void refreshQuota() override
    {
        if (m_shell)
            m_shell->refreshQuota();
    }

private:
    MatchedViewController &m_view;
    QPointer<QCheckBox> m_ignoreError;
    ShellServices *m_shell;
};

} // namespace

MarketUpdates *BindMarketUpdates(const UpdateWindowParts &parts)
{
    auto *access = new ModelAccess(parts, parts.window);
    auto *updates = new MarketUpdates(*parts.host, *parts.db, *access, parts.window);
    // The access object goes with the updates that use it.
    access->setParent(updates);
    MatchedViewController *view = parts.matchedView;
    updates->stockUpload().setMatchSettings([view] { return view->currentSettings(QString()); });
    // The history keeps its retention from one start to the next.
    try {
        PruneHistory(*parts.db, SyncOptions::load(*parts.db).retentionDays, QDateTime::currentDateTime());
    } catch (const DbError &) {
        // An old history row more is no reason to refuse the window.
    }
    const auto connectCommand = [updates](QAction *action, void (MarketUpdates::*start)()) {
        if (action)
            QObject::connect(action, &QAction::triggered, updates, start);
    };
    for (QAction *upload : parts.upload)
        connectCommand(upload, &MarketUpdates::startUpload);
    connectCommand(parts.priceUpdate, &MarketUpdates::startPriceUpdate);
    connectCommand(parts.listing, &MarketUpdates::startListing);
    connectCommand(parts.delisting, &MarketUpdates::startDelisting);
    return updates;
}

} // namespace yq
