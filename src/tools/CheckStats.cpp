/*
 * Counts SKU rows per item code in a source table and in one account's target rows, lists the rows
 * of a single code, and looks up item page addresses. The summary and the details derive the code
 * column from the key mode in the same way, so a code from a summary row can be looked up under
 * the same options. The counts pass through two scratch tables that are rebuilt for each summary,
 * while the other two queries only read.
 */
#include "tools/CheckStats.h"

#include "store/Database.h"
#include "store/Schema.h"
#include "tools/ToolList.h"

#include <QSet>

namespace yq {

namespace {

QString sourceTable(CheckSource source)
{
    return source == CheckSource::StockList ? QStringLiteral("TB_Source_Stock") : QStringLiteral("TB_Source");
}

// A left join yields NULL where the other side lacks the code; that becomes empty text here, so
// the count shows blank.
QString countText(const Statement &st, int column)
{
    return st.isNull(column) ? QString() : QString::number(st.int64(column));
}

} // namespace

QString CheckCodeColumn(KeyMode mode)
{
    // Keys on the article number count by it; every other key, "主商家编码"
    // alone included, by the outer id.
    return KeyColumns(mode).contains(QStringLiteral("oldcode")) ? QStringLiteral("oldcode")
                                                                : QStringLiteral("outer_id");
}

QString CheckCodeCaption(KeyMode mode)
{
    // Derived from the chosen column, so the caption follows whatever is counted.
    return CheckCodeColumn(mode) == QStringLiteral("oldcode") ? QStringLiteral("货号") : QStringLiteral("主商家编码");
}

CheckStats::CheckStats(Database &db)
    : m_db(db)
{
}

QList<CodeCount> CheckStats::summary(const CheckStatsOptions &options)
{
    const QString code = CheckCodeColumn(options.keyMode);
    // Dropping, recreating and filling both scratch tables is one transaction; the join below runs
    // after its commit.
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("drop table if exists Tmp_Source"));
    m_db.exec(QString::fromUtf8(kCreateTmpSourceSql));
    m_db.exec(QStringLiteral("insert into Tmp_Source (outer_id, num) select %1, count(*) from %2 group by %1")
                  .arg(code, sourceTable(options.source)));
    m_db.exec(QStringLiteral("drop table if exists Tmp_Object"));
    m_db.exec(QString::fromUtf8(kCreateTmpObjectSql));
    // Only this side is limited to the account; the source counts cover the whole table.
    m_db.prepare(QStringLiteral("insert into Tmp_Object (outer_id, num) select %1, count(*) from TB_Object "
                                "where UserID=? group by %1")
                     .arg(code))
        .bind(1, options.account)
        .exec();
    tx.commit();

    // The listed side is the left table, so codes found only on the other side do not appear. If A
    // has 3 source and 2 target rows and B has 1 target row, listing by source gives A 3/2, and
    // listing by target adds B with an empty source count.
    const QString sql = options.byTarget
                            ? QStringLiteral("select o.outer_id, s.num, o.num from Tmp_Object o "
                                             "left join Tmp_Source s on s.outer_id=o.outer_id order by o.rowid")
                            : QStringLiteral("select s.outer_id, s.num, o.num from Tmp_Source s "
                                             "left join Tmp_Object o on o.outer_id=s.outer_id order by s.rowid");
    QList<CodeCount> rows;
    Statement st = m_db.prepare(sql);
    while (st.step()) {
        CodeCount row{st.text(0), countText(st, 1), countText(st, 2)};
        if (options.onlyDifferences && !row.differs())
            continue;
        rows << row;
    }
    return rows;
}

CodeDetails CheckStats::details(const CheckStatsOptions &options, const QString &code)
{
    const QString column = CheckCodeColumn(options.keyMode);
    CodeDetails details;
    Statement target = m_db.prepare(
        QStringLiteral("select %1, color, sku from TB_Object where UserID=? and %1=? order by Uniqid").arg(column));
    target.bindAll(options.account, code);
    // Must be complete before the source loop tests against it. Repeats collapse: two equal source
    // rows both count as present when the target holds one.
    QSet<QString> targetKeys;
    while (target.step()) {
        CodeSku row{target.text(0), target.text(1), target.text(2)};
        targetKeys.insert(row.joined());
        details.target << row;
    }
    Statement source = m_db.prepare(QStringLiteral("select %1, color, sku from %2 where %1=? order by Uniqid")
                                        .arg(column, sourceTable(options.source)));
    source.bind(1, code);
    while (source.step()) {
        CodeSku row{source.text(0), source.text(1), source.text(2)};
        // Exact text, spaces and letter case included.
        row.missing = !targetKeys.contains(row.joined());
        details.source << row;
    }
    return details;
}

QStringList CheckStats::itemPageUrls(const QStringList &codes)
{
    QStringList urls;
    if (codes.isEmpty())
        return urls;
    // Each code is bound; a short list per statement keeps within the
    // parameter limit however many rows are selected.
    constexpr int kChunk = 200;
    // 450 codes run as statements of 200, 200 and 50, since mid() stops at the end of the list.
    // Uniqid orders the addresses within one statement, not across them.
    for (qsizetype start = 0; start < codes.size(); start += kChunk) {
        const QStringList chunk = codes.mid(start, kChunk);
        QStringList marks(chunk.size(), QStringLiteral("?"));
        Statement st =
            m_db.prepare(QStringLiteral("select num_iid from TB_URL where Tag=0 and outer_id in (%1) order by Uniqid")
                             .arg(marks.join(QLatin1Char(','))));
        for (int i = 0; i < chunk.size(); ++i)
            st.bind(i + 1, chunk[i]);
        while (st.step())
            urls << ToolItemPageAddress(st.text(0));
    }
    return urls;
}

} // namespace yq
