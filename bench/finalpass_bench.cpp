// The last pass of a completed source download: the replacement outer id of
// every mapped source URL entry written into that item's TB_Source rows.
// 500,000 source SKU rows of 25,000 items, 5,000 of them mapped (50,000 rows
// and 500 mapped in a quick run). The program's pass runs as the download
// runs it; when it would take longer than a time cap, it is stopped there
// and the time per entry is taken over the entries done. The floor is one
// set-based statement doing the same replacement over the whole table.
//
//     finalpass_bench [rows] [mapped]

#include "BenchReport.h"

#include "source/SkuRowWriter.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace yq;

namespace {

constexpr int kSkusPerItem = 20;

void fill(Database &db, int rows, int mapped)
{
    Transaction tx(db);
    const int items = rows / kSkusPerItem;
    Statement url = db.prepare(QStringLiteral(
        "insert into TB_URL (Tag, bCheck, num_iid, title, outer_id, outer_id2) values (0, 1, ?, ?, ?, ?)"));
    // Every (items / mapped)-th entry has a replacement; some are "null".
    const int every = std::max(1, items / std::max(1, mapped));
    for (int i = 0; i < items; ++i) {
        QString replacement;
        if (i % every == 0 && i / every < mapped)
            replacement = i % (7 * every) == 0 ? QStringLiteral("null") : QStringLiteral(" R%1 ").arg(i);
        url.bindAll(QString::number(520000000000LL + i), QStringLiteral("宝贝 %1").arg(i), QStringLiteral("A%1").arg(i),
                    replacement)
            .exec();
        url.reset();
    }
    Statement sku = db.prepare(QStringLiteral(
        "insert into TB_Source (title, oldcode, outer_id, color, sku, num, price, outer_id_sku, num_iid, sku_id, "
        "approve_status) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'onsale')"));
    for (int r = 0; r < rows; ++r) {
        const int i = r / kSkusPerItem;
        const QString outer = QStringLiteral("A%1").arg(i);
        sku.bindAll(QStringLiteral("宝贝 %1").arg(i), outer, outer, QStringLiteral("颜色%1").arg(r % 4),
                    QStringLiteral("尺码%1").arg(r % 5), r % 50, 10.0 + r % 100,
                    QStringLiteral("%1-%2").arg(outer).arg(r % kSkusPerItem), QString::number(520000000000LL + i),
                    QString::number(3100000000000LL + r))
            .exec();
        sku.reset();
    }
    tx.commit();
    db.exec(QStringLiteral("analyze"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : benchreport::size(500000, 50000);
    const int mapped = argc > 2 ? std::atoi(argv[2]) : benchreport::size(5000, 500);
    const qint64 capMs = benchreport::size(20000, 5000);

    QTemporaryDir dir;
    auto db = Database::open(dir.filePath(QStringLiteral("TBData.db")));
    CreateBaseTables(*db);
    RunMigration(*db);
    QElapsedTimer clock;
    clock.start();
    fill(*db, rows, mapped);
    std::printf("filled %d TB_Source rows, %d mapped URL entries, in %.0f ms\n", rows, mapped,
                clock.nsecsElapsed() / 1e6);

    // The program's pass, with the download's step callback stopping it at the cap.
    int done = 0;
    int count = 0;
    clock.restart();
    ApplyOuterIdReplacements(*db, [&](int n, int total) {
        count = total;
        if (clock.elapsed() >= capMs)
            return false;
        done = n;
        return true;
    });
    const double programMs = clock.nsecsElapsed() / 1e6;
    const double perEntry = done > 0 ? programMs / done : 0;
    std::printf("final pass: %d of %d entries in %.0f ms%s, %.3f ms per entry\n", done, count, programMs,
                done < count ? " (stopped at the cap)" : "", perEntry);

    // The floor: one statement over the whole table.
    const QString setBased = QStringLiteral(
        "update TB_Source set outer_id = r.v from (select num_iid, case when trim(outer_id2)='null' then '' "
        "else trim(outer_id2) end as v from TB_URL where Tag=0 and outer_id2<>'' group by num_iid) r "
        "where TB_Source.num_iid = r.num_iid");
    clock.restart();
    {
        Transaction tx(*db);
        db->exec(setBased);
        tx.commit();
    }
    const double floorMs = clock.nsecsElapsed() / 1e6;
    std::printf("one set-based statement: %.0f ms for %d entries, %.3f ms per entry\n", floorMs, count,
                count > 0 ? floorMs / count : 0);
    benchreport::row(qPrintable(QStringLiteral("final pass of the download, per mapped URL (%1 rows)").arg(rows)),
                     perEntry, "one set-based update", count > 0 ? floorMs / count : 0);
    return 0;
}
