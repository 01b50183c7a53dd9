/*
 * Keeps the synchronisation options as parameters in the database. load() starts from the struct's
 * defaults and passes each one as the fallback, so an absent or unusable entry leaves its default
 * in place. save() writes every option load() reads, in the text form the readers here expect.
 */
#include "updates/SyncOptions.h"

#include "store/ParameterKeys.h"
#include "store/Parameters.h"

namespace yq {

namespace {

// Only "0" means off; any other text that is not blank, even "false", means on.
bool readFlag(Database &db, int nm, bool fallback)
{
    const QString text = GetParameter(db, nm).trimmed();
    if (text.isEmpty())
        return fallback;
    return text != QLatin1String("0");
}

int readNumber(Database &db, int nm, int fallback, int low, int high)
{
    bool ok = false;
    const int value = GetParameter(db, nm).trimmed().toInt(&ok);
    // A number outside the range is dropped, not clamped: "150" with a range of 0 to 100 gives the
    // fallback, not 100.
    return ok && value >= low && value <= high ? value : fallback;
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

SyncOptions SyncOptions::load(Database &db)
{
    SyncOptions o;
    o.guard = readFlag(db, nm::SyncGuard, o.guard);
    o.zeroSharePercent = readNumber(db, nm::GuardZeroShare, o.zeroSharePercent, 0, 100);
    o.history = readFlag(db, nm::SyncHistory, o.history);
    // The minimum of 1 matters for pruning: with 0 days PruneHistory would delete everything
    // stamped before now.
    o.retentionDays = readNumber(db, nm::HistoryRetentionDays, o.retentionDays, 1, 36500);
    o.batchSkus = readFlag(db, nm::BatchSkuUpdate, o.batchSkus);
    return o;
}

void SyncOptions::save(Database &db) const
{
    StoreParameter(db, nm::SyncGuard, flag(guard), QString::fromUtf8(kGuardCaption));
    StoreParameter(db, nm::GuardZeroShare, QString::number(zeroSharePercent),
                   QStringLiteral("同步前安全检查-清零比例上限(%)"));
    StoreParameter(db, nm::SyncHistory, flag(history), QString::fromUtf8(kHistoryCaption));
    StoreParameter(db, nm::HistoryRetentionDays, QString::number(retentionDays), QStringLiteral("同步记录-保留天数"));
    StoreParameter(db, nm::BatchSkuUpdate, flag(batchSkus), QString::fromUtf8(kBatchCaption));
}

} // namespace yq
