/*
 * Writes, prunes and reads the rows of TB_SyncLog. HistoryWriter::record adds one row per call
 * through a statement it keeps, and PruneHistory deletes by age. LoadHistory and
 * LoadHistoryRunTotals both take their condition from whereOf, so the list and the totals cover
 * the same rows for the same filter. LogTime is written and compared in one text format, which the
 * date filter and the pruning depend on.
 */
#include "updates/SyncHistory.h"

#include "store/TextCodec.h"

#include <QDateTime>

namespace yq {

namespace {

// Fixed width with the largest unit first makes text order equal time order; another format would
// no longer compare correctly with rows already stored.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The where clause of `filter` with numbered placeholders ?1, ?2, ... and
// their values, in order.
QString whereOf(const HistoryFilter &filter, QVariantList &values)
{
    QStringList terms;
    // Appends the value first, so the new size is its placeholder number: the first value gets ?1,
    // the second ?2.
    const auto next = [&](const QVariant &value) {
        values << value;
        return QStringLiteral("?") + QString::number(values.size());
    };
    if (filter.from.isValid())
        terms << QStringLiteral("LogTime >= ") + next(filter.from.startOfDay().toString(kTimeFormat));
    // The bound is the start of the following day, exclusive: a `to` of the 3rd gives LogTime <
    // the 4th at 00:00:00, which keeps the whole 3rd.
    if (filter.to.isValid())
        terms << QStringLiteral("LogTime < ") + next(filter.to.addDays(1).startOfDay().toString(kTimeFormat));
    if (!filter.account.trimmed().isEmpty())
        terms << QStringLiteral("UserID = ") + next(filter.account.trimmed());
    if (!filter.itemOrOuterId.trimmed().isEmpty()) {
        // One numbered placeholder serves all four columns, so the value is listed and bound once.
        const QString p = next(filter.itemOrOuterId.trimmed());
        terms << QStringLiteral("(num_iid = %1 or sku_id = %1 or outer_id = %1 or outer_id_sku = %1)").arg(p);
    }
    if (filter.result != HistoryFilter::Result::All)
        terms << QStringLiteral("Result = ")
                     + next(QString::fromUtf8(filter.result == HistoryFilter::Result::Accepted ? kHistoryAccepted
                                                                                               : kHistoryRefused));
    return terms.isEmpty() ? QString() : QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
}

} // namespace

QString HistoryFieldText(HistoryField field)
{
    switch (field) {
    case HistoryField::Stock: return QStringLiteral("库存");
    case HistoryField::Price: return QStringLiteral("价格");
    case HistoryField::Listing: return QStringLiteral("上下架");
    }
    return QString();
}

void HistoryWriter::record(const HistoryEntry &e)
{
    // Prepared at the first record, so a run that records nothing never touches the table.
    if (!m_insert)
        m_insert.emplace(m_db.prepare(QStringLiteral(
            "insert into TB_SyncLog (LogTime, RunTime, UserID, num_iid, sku_id, outer_id, outer_id_sku, title, "
            "Field, OldValue, NewValue, RunMode, Result, Error) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)")));
    Statement &st = *m_insert;
    // When exec() throws, the reset after it is skipped; this one makes the statement usable again
    // for the next row.
    st.reset();
    // The 14 values are bound by position and must stay in the order of the insert's column list.
    st.bindAll(QDateTime::currentDateTime().toString(kTimeFormat), e.runTime, e.account, e.numIid, e.skuId, e.outerId,
               e.skuOuterId, e.title, HistoryFieldText(e.field), e.oldValue, e.newValue,
               QString::fromUtf8(e.plan ? kHistoryByPlan : kHistoryByHand),
               QString::fromUtf8(e.accepted ? kHistoryAccepted : kHistoryRefused), e.error);
    st.exec();
    st.reset();
}

int PruneHistory(Database &db, int days, const QDateTime &now)
{
    if (!db.tableExists(QStringLiteral("TB_SyncLog")))
        return 0;
    // The comparison below is strict, so a row stamped exactly `days` days before `now` is kept.
    const QString limit = now.addDays(-days).toString(kTimeFormat);
    db.prepare(QStringLiteral("delete from TB_SyncLog where LogTime < ?")).bindAll(limit).exec();
    // SQLite's changes() reports the latest completed insert, update or delete on this connection,
    // so no other write may come between.
    return int(db.scalar(QStringLiteral("select changes()")).toLongLong());
}

QStringList HistoryColumnCaptions()
{
    // The order must match the select in LoadHistory, with LogTime first and RunTime last.
    return {QStringLiteral("时间"),     QStringLiteral("淘宝会员号"),  QStringLiteral("商品数字ID"),
            QStringLiteral("SKUID"),    QStringLiteral("主商家编码"),  QStringLiteral("SKU商家编码"),
            QStringLiteral("宝贝名称"), QStringLiteral("项目"),        QStringLiteral("原值"),
            QStringLiteral("新值"),     QStringLiteral("方式"),        QStringLiteral("结果"),
            QStringLiteral("错误原因"), QStringLiteral("同步开始时间")};
}

QList<QStringList> LoadHistory(Database &db, const HistoryFilter &filter)
{
    QVariantList values;
    const QString where = whereOf(filter, values);
    // LogTime has whole seconds only; Uniqid puts rows of the same second in a definite order.
    Statement st =
        db.prepare(QStringLiteral("select LogTime, UserID, num_iid, sku_id, outer_id, outer_id_sku, title, Field, "
                                  "OldValue, NewValue, RunMode, Result, Error, RunTime from TB_SyncLog")
                   + where + QStringLiteral(" order by LogTime desc, Uniqid desc"));
    // Parameters count from 1, so values[0] goes to ?1.
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values.at(i).toString());
    QList<QStringList> rows;
    while (st.step()) {
        QStringList row;
        // 14 is the number of selected columns and of captions; the three change together.
        for (int c = 0; c < 14; ++c)
            row << st.text(c);
        rows << row;
    }
    return rows;
}

QList<HistoryRunTotal> LoadHistoryRunTotals(Database &db, const HistoryFilter &filter)
{
    QVariantList values;
    const QString where = whereOf(filter, values);
    // A comparison yields 1 or 0 in SQLite, so each sum counts rows. The accepted text takes the
    // number after the filter's values, ?3 when there are two, which leaves the numbers in the
    // where clause untouched. Grouping by account and mode as well keeps apart runs that started
    // in the same second.
    Statement st = db.prepare(
        QStringLiteral("select RunTime, UserID, RunMode, sum(Result = ?%1), sum(Result <> ?%1) from TB_SyncLog")
            .arg(values.size() + 1)
        + where + QStringLiteral(" group by RunTime, UserID, RunMode order by RunTime desc"));
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values.at(i).toString());
    st.bind(int(values.size()) + 1, QString::fromUtf8(kHistoryAccepted));
    QList<HistoryRunTotal> totals;
    while (st.step())
        totals << HistoryRunTotal{st.text(0), st.text(1), st.text(2), st.integer(3), st.integer(4)};
    return totals;
}

} // namespace yq
