/*
 * Judges whether a stock upload looks plausible, from the figures of the last source download and
 * from the rows about to be sent. ReadSourceFigures fills the download half of a GuardFigures,
 * while its zeroing and matched counts stay 0 until a caller sets them from CountZeroing and
 * CountMatched. GuardReasons works on the filled struct alone, without the database, and GuardText
 * puts its lines under the head.
 */
#include "updates/SyncGuard.h"

#include "matching/MatchedRows.h"
#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"

#include <cmath>

namespace yq {

namespace {

// Text that is missing or not an int gives `fallback`, so a damaged entry reads like one never
// written.
int readInt(Database &db, int nm, int fallback)
{
    bool ok = false;
    const int value = GetParameter(db, nm).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

QStringList GuardReasons(const GuardFigures &f)
{
    QStringList reasons;
    // -2, nothing recorded yet, matches neither branch, so a database without a download is not
    // stopped here.
    if (f.downloadStored == 0)
        reasons << QStringLiteral("最近一次下载源宝贝库存数据没有保存任何SKU.");
    else if (f.downloadStored == -1)
        reasons << QStringLiteral("最近一次下载源宝贝库存数据未完成.");
    if (f.downloadLost > 0)
        reasons << QStringLiteral("最近一次下载源宝贝库存数据有 %1 个SKU未能保存.").arg(f.downloadLost);
    if (f.downloadUnreadItems > 0)
        reasons
            << QStringLiteral("最近一次下载源宝贝库存数据有 %1 个宝贝的返回数据无法读取.").arg(f.downloadUnreadItems);
    // More than the share: 30% of 10 lets 3 through and stops 4.
    if (f.matched > 0 && qint64(f.zeroing) * 100 > qint64(f.sharePercent) * f.matched) {
        // Rounded for the text only; the test above compares exact products in 64 bits. With a
        // limit of 30, 301 of 1000 stops (30100 > 30000) although the text shows 30%.
        const int share = int(std::lround(100.0 * f.zeroing / f.matched));
        reasons << QStringLiteral("本次上传将把 %1 个SKU的库存由非零改为0,占已匹配的 %2 个SKU的 %3%,超过上限 %4%.")
                       .arg(f.zeroing)
                       .arg(f.matched)
                       .arg(share)
                       .arg(f.sharePercent);
    }
    return reasons;
}

int CountZeroing(const MatchedRows &rows, StockUpdateMode mode)
{
    int n = 0;
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (!rows.isChecked(row))
            continue;
        bool ok = false;
        const qint64 now = rows.text(row, MatchedRows::Quantity).trimmed().toLongLong(&ok);
        // A quantity that is already 0 or unreadable cannot go from non-zero to 0.
        if (!ok || now == 0)
            continue;
        bool newOk = false;
        const qint64 value = rows.text(row, MatchedRows::NewQuantity).trimmed().toLongLong(&newOk);
        if (!newOk)
            continue;
        // 5 with a new quantity of -5 ends at 0 in increment mode and counts; in full mode only a
        // new quantity of 0 does.
        const qint64 after = mode == StockUpdateMode::Increment ? now + value : value;
        if (after == 0)
            ++n;
    }
    return n;
}

int CountMatched(Database &db, MatchSettings settings)
{
    // Only the filters that narrow the view go; the custom price and stock
    // lists decide what the rows are matched with.
    switch (settings.filter) {
    case DisplayFilter::PriceList:
    case DisplayFilter::StockList:
    case DisplayFilter::NotInStockList:
        settings.priceSubFilter = SubFilter::All;
        settings.stockSubFilter = SubFilter::All;
        break;
    default: settings.filter = DisplayFilter::All; break;
    }
    settings.keyword.clear();
    SqlText count = MatchedViewSql(settings);
    // Wrapping the view's own query keeps the count on the same matching rules as the rows shown.
    count.sql = QStringLiteral("select count(*) from (") + count.sql + QLatin1Char(')');
    Statement st = count.prepare(db);
    return st.step() ? int(st.integer(0)) : 0;
}

GuardFigures ReadSourceFigures(Database &db)
{
    GuardFigures f;
    // The fallback must not be 0, which GuardReasons takes as a download that stored nothing.
    f.downloadStored = readInt(db, nm::SourceStoredRows, -2);
    f.downloadLost = readInt(db, nm::SourceLostRows, 0);
    f.downloadUnreadItems = readInt(db, nm::SourceUnreadItems, 0);
    return f;
}

QString GuardText(const QStringList &reasons)
{
    return QString::fromUtf8(kGuardHead) + QStringLiteral("\r\n") + reasons.join(QStringLiteral("\r\n"));
}

} // namespace yq
