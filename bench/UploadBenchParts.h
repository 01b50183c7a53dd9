#pragma once

// What the upload benchmarks share: a silent progress panel, the matched
// list's own model behind MatchedViewAccess, and the stock upload with its
// per-row steps reachable, so a benchmark can run them without the network.

#include "matching/MatchedRowsModel.h"
#include "matching/MatchedView.h"
#include "store/Database.h"
#include "RecordingPanel.h"
#include "updates/StockUpload.h"

namespace yq::bench {

using Panel = test::RecordingPanel;

// The matched rows of shop1 in the list's own model, full stock mode.
struct ModelView : MatchedViewAccess {
    Database &db;
    MatchSettings settings;
    MatchedRowsModel model;
    explicit ModelView(Database &database)
        : db(database)
    {
        settings.account = QStringLiteral("shop1");
    }
    const MatchedRows &rows() const override { return model.rows(); }
    void setChecked(int row, bool checked) override { model.setChecked(row, checked); }
    void setText(int row, int column, const QString &text) override { model.setText(row, column, text); }
    void reloadView() override { load(); }
    StockUpdateMode stockMode() const override { return StockUpdateMode::Full; }
    bool ignoreErrors() const override { return false; }
    void refreshQuota() override {}
    void load()
    {
        MatchedRows rows;
        LoadMatchedRows(db, settings, rows);
        model.replaceRows(std::move(rows));
    }
};

struct SteppedUpload : StockUpload {
    using StockUpload::StockUpload;
    using StockUpload::buildRequest;
    using StockUpload::currentItem;
    using StockUpload::handleAnswer;
    using StockUpload::resetRun;
    using RowUpdateChain::loadRunOptions;
};

} // namespace yq::bench
