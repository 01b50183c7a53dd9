#include "updates/WindowBinding.h"

#include "matching/MatchedRowsModel.h"
#include "matching/MatchedViewController.h"
#include "updates/MarketUpdates.h"
#include "updates/SyncHistory.h"
#include "updates/SyncOptions.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QPointer>

namespace yq {

namespace {

// The matched list as the updates see it: the model's rows, changed through
// the model so the list repaints them.
class ModelAccess : public QObject, public MatchedViewAccess {
public:
    ModelAccess(const UpdateWindowParts &parts, QObject *parent)
        : QObject(parent)
        , m_view(*parts.matchedView)
        , m_ignoreError(parts.ignoreError)
        , m_refreshQuota(parts.refreshQuota)
    {
    }

    const MatchedRows &rows() const override { return m_view.model().rows(); }
    void setChecked(int row, bool checked) override { m_view.model().setChecked(row, checked); }
    void setText(int row, int column, const QString &text) override { m_view.model().setText(row, column, text); }
    void reloadView() override { m_view.reload(); }
    StockUpdateMode stockMode() const override { return m_view.currentSettings(QString()).updateMode; }
    bool ignoreErrors() const override { return m_ignoreError && m_ignoreError->isChecked(); }
    void refreshQuota() override
    {
        if (m_refreshQuota)
            m_refreshQuota();
    }

private:
    MatchedViewController &m_view;
    QPointer<QCheckBox> m_ignoreError;
    std::function<void()> m_refreshQuota;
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
    const auto connectCommand = [&](const char *name, void (MarketUpdates::*start)()) {
        if (!parts.command)
            return;
        if (QAction *action = parts.command(QString::fromLatin1(name)))
            QObject::connect(action, &QAction::triggered, updates, start);
    };
    connectCommand("_Upload", &MarketUpdates::startUpload);
    connectCommand("actUpload", &MarketUpdates::startUpload);
    connectCommand("actUploadPrice", &MarketUpdates::startPriceUpdate);
    connectCommand("_listing", &MarketUpdates::startListing);
    connectCommand("_delisting", &MarketUpdates::startDelisting);
    return updates;
}

} // namespace yq
