/*
 * Maps the plan's interval and two step flags to parameter text and back; reading also fills in
 * absent rows.
 */
#include "plan/PlanSettings.h"

#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"

namespace yq {

void EnsurePlanParameters(Database &db)
{
    const struct {
        int nm;
        const char *value;
        const char *desc;
    } rows[] = {{nm::PlanInterval, "10", "同步计划-间隔(分钟)"},
                {nm::PlanDownload, "1", "同步计划-下载源宝贝库存数据"},
                {nm::PlanUpload, "1", "同步计划-上传库存到目标店铺"}};
    for (const auto &row : rows) {
        if (!ParameterExists(db, row.nm))
            InsertParameter(db, row.nm, QString::fromUtf8(row.value), QString::fromUtf8(row.desc));
    }
}

PlanSettings ReadPlanSettings(Database &db)
{
    EnsurePlanParameters(db);
    PlanSettings s;
    // A stored 3 stays 3 here; effectiveInterval raises it to 5 only for a run, so the dialog can
    // show what was saved.
    s.interval = GetParameter(db, nm::PlanInterval).trimmed().toInt();
    // Only the text 1 turns a step on; an empty value or "true" reads as off.
    s.download = GetParameter(db, nm::PlanDownload).trimmed() == QLatin1String("1");
    s.upload = GetParameter(db, nm::PlanUpload).trimmed() == QLatin1String("1");
    return s;
}

void WritePlanSettings(Database &db, const PlanSettings &settings)
{
    // The three updates share one commit, so an exception part-way cannot leave a new interval
    // beside old step flags.
    Transaction tx(db);
    SetParameter(db, nm::PlanInterval, QString::number(settings.interval));
    SetParameter(db, nm::PlanDownload, settings.download ? QStringLiteral("1") : QStringLiteral("0"));
    SetParameter(db, nm::PlanUpload, settings.upload ? QStringLiteral("1") : QStringLiteral("0"));
    tx.commit();
}

} // namespace yq
