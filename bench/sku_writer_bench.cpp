// Time to store one marketplace SKU answer (20 items, 1,000 SKUs, ~200 KB)
// into TB_Source in a database file, as the source download does per batch,
// with a URL list of 5,000 entries and of 1,000,000 (100,000 in a quick
// run): the answer's items are looked up in it. Prints the median and the
// best of the runs; the budget is a few ms.
//
//     sku_writer_bench [runs] [URL entries...]

#include "BenchReport.h"

#include "source/SkuRowWriter.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/TextHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <vector>

using namespace yq;

static QString buildAnswer(int items, int skusPerItem)
{
    QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><item_skus_get_response><skus list=\"true\">");
    for (int i = 0; i < items; ++i) {
        for (int k = 0; k < skusPerItem; ++k) {
            xml += QStringLiteral("<sku><barcode></barcode>"
                                  "<num_iid>5200%1</num_iid><price>%3.90</price>"
                                  "<properties>1627207:%2;20509:28383</properties>"
                                  "<properties_name>1627207:%2:颜色分类:色%2;20509:28383:尺码:XL"
                                  "</properties_name><property_alias>%5</property_alias>"
                                  "<quantity>%4</quantity><sku_id>3100%1%2</sku_id></sku>")
                       .arg(i, 4, 10, QLatin1Char('0'))
                       .arg(k, 3, 10, QLatin1Char('0'))
                       .arg(10 + k)
                       .arg(k * 3)
                       .arg(k == 0 ? QStringLiteral("1627207:000:别名") : QString());
        }
    }
    return xml + QStringLiteral("</skus></item_skus_get_response>");
}

static int runAt(int urlEntries, int runs)
{
    QTemporaryDir dir;
    auto db = Database::open(dir.filePath(QStringLiteral("bench.db")));
    CreateBaseTables(*db);
    RunMigration(*db);
    {
        // A URL list; the answer's 20 items are among it.
        Transaction tx(*db);
        auto st = db->prepare(QStringLiteral("insert into TB_URL (Tag, num_iid, title, outer_id) values (0, ?, ?, ?)"));
        for (int i = 0; i < urlEntries; ++i)
            st.bindAll(QStringLiteral("5200%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("宝贝标题 %1").arg(i),
                       QStringLiteral("A%1").arg(i))
                .exec();
        tx.commit();
    }

    if (qEnvironmentVariableIsSet("BENCH_NO_INDEX"))
        for (int i = 1; i <= 8; ++i)
            db->exec(QStringLiteral("drop index if exists IX_Source_0%1").arg(i));
    const QString answer = buildAnswer(20, 50);
    SkuRowWriter writer = SkuRowWriter::forSource(*db);
    writer.setUseAlias(true);
    auto storeAnswer = [&] {
        db->exec(QStringLiteral("delete from TB_Source"));
        QElapsedTimer timer;
        timer.start();
        const SkuSaveResult result = writer.ProcessXML_Save(answer);
        const double elapsed = timer.nsecsElapsed() / 1e6;
        if (result.stored != 1000 || result.failed != 0) {
            std::fprintf(stderr, "unexpected result: %d stored, %d failed\n", result.stored, result.failed);
            std::exit(1);
        }
        return elapsed;
    };
    storeAnswer(); // warms the caches, and gives the floor its rows

    // The floor: the same 1,000 rows (values taken from the table just
    // written) inserted by a bare prepared statement in one transaction.
    std::vector<std::vector<QVariant>> stored;
    {
        auto st = db->prepare(QStringLiteral("select title, oldcode, nick, outer_id_sku, outer_id, color, sku, num, "
                                             "price, num_iid, sku_id from TB_Source order by Uniqid"));
        while (st.step()) {
            std::vector<QVariant> row;
            for (int c = 0; c < st.columnCount(); ++c)
                row.push_back(st.value(c));
            stored.push_back(std::move(row));
        }
    }
    auto bareInsert = [&] {
        db->exec(QStringLiteral("delete from TB_Source"));
        QElapsedTimer timer;
        timer.start();
        Transaction tx(*db);
        auto st =
            db->prepare(QStringLiteral("insert into TB_Source (title, oldcode, sku_properties, nick, outer_id_sku, "
                                       "approve_status, outer_id, color, sku, num, price, num_iid, sku_id) "
                                       "values (?1,?2,'',?3,?4,'onsale',?5,?6,?7,?8,?9,?10,?11)"));
        for (const auto &row : stored) {
            for (int c = 0; c < int(row.size()); ++c)
                st.bind(c + 1, row[c]);
            st.exec();
        }
        tx.commit();
        return timer.nsecsElapsed() / 1e6;
    };

    // Writer and floor take turns, so a busy machine weighs on both alike.
    std::vector<double> ms, floorMs;
    for (int r = 0; r < runs; ++r) {
        ms.push_back(storeAnswer());
        floorMs.push_back(bareInsert());
    }
    std::sort(ms.begin(), ms.end());
    std::sort(floorMs.begin(), floorMs.end());

    // The cleaning pass every answer takes before it is read, on this answer
    // and on the same answer with a vertical tab and "&nbsp;" in every SKU.
    QString damaged = answer;
    damaged.replace(QStringLiteral("颜色分类:"), QStringLiteral("颜色分类:\x0B&nbsp;"));
    auto cleaningMs = [runs](const QString &text) {
        std::vector<double> t;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer timer;
            timer.start();
            const QString cleaned = XmlAnswerText(text);
            t.push_back(timer.nsecsElapsed() / 1e6);
            if (cleaned.size() > text.size())
                std::abort();
        }
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    };
    const double cleanPlain = cleaningMs(answer);
    const double cleanDamaged = cleaningMs(damaged);
    const double median = ms[ms.size() / 2];
    const double floorMedian = floorMs[floorMs.size() / 2];
    std::printf("sku_writer, %d URL entries: answer %lld KB, 1000 SKUs, %d runs: median %.2f ms, best %.2f ms\n",
                urlEntries, qlonglong(answer.toUtf8().size() / 1024), runs, median, ms.front());
    std::printf("bare inserts of the same rows: median %.2f ms, best %.2f ms; writer/bare ratio %.2f (best %.2f)\n",
                floorMedian, floorMs.front(), median / floorMedian, ms.front() / floorMs.front());
    std::printf("cleaning the answer: median %.3f ms (%.3f ms with damaged texts in every SKU)\n", cleanPlain,
                cleanDamaged);
    // The 5,000 entries' rows keep the names they always had.
    const QString list = urlEntries == 5000 ? QString() : QStringLiteral(", %1 URL entries").arg(urlEntries);
    benchreport::row(qPrintable(QStringLiteral("store one 1,000-SKU answer (median)") + list), median,
                     "bare prepared insert", floorMedian);
    benchreport::row(qPrintable(QStringLiteral("store one 1,000-SKU answer (best)") + list), ms.front(),
                     "bare prepared insert", floorMs.front());
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : benchreport::size(50, 15);
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::max(20, atoi(argv[i])));
    if (sizes.empty())
        sizes = {5000, benchreport::size(1000000, 100000)};
    for (int entries : sizes) {
        if (runAt(entries, runs) != 0)
            return 1;
    }
    return 0;
}
