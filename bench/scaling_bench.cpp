// The main data operations at 10,000, 100,000 and 1,000,000 rows (1,000,
// 10,000 and 100,000 in a quick run), so that growth shows: the matched
// reload with its duplicate-key check (as many target rows as source rows,
// all matched), the source list fill, the CSV import of a stock list, and
// storing SKU answers of 1,000 SKUs each. Each measurement runs in a fresh
// process of its own on data prepared by another, so its peak resident
// memory is its own. Per operation and size: cpu and wall time, peak memory,
// and the ratio of the time per row to the smallest run's time per row (1.0
// is linear growth).
//
//     scaling_bench [size...]                 the whole run (sizes in rows)
//     scaling_bench --prepare ROWS DIR        the data of one size (used by the above)
//     scaling_bench --child OP ROWS DIR RESULT  one measurement (used by the above)

#include "BenchReport.h"
#include "FakeShell.h"

#include "matching/MatchedView.h"
#include "source/SkuRowWriter.h"
#include "source/SourceImport.h"
#include "source/SourceView.h"
#include "store/AppPaths.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/TextCodec.h"
#include "RecordingPanel.h"
#include "ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <time.h>

#include <cstdio>
#include <map>

using namespace yq;

namespace {

// These names travel on the command line as OP and are compared as text in measure() and
// caption(), so a new operation needs a branch in both. Without one in measure() it would handle
// no rows and count as failed.
const char *const kOperations[] = {"matched", "sourcelist", "import", "skustore"};

const char *caption(const QString &op)
{
    if (op == QLatin1String("matched"))
        return "matched reload incl. duplicate check";
    if (op == QLatin1String("sourcelist"))
        return "source list fill";
    if (op == QLatin1String("import"))
        return "CSV import, stock list";
    if (op == QLatin1String("skustore"))
        return "SKU answers stored (1,000 SKUs each)";
    return "start and open the database only";
}

// Counts the processor time of all threads of this process, so work spread over threads can exceed
// the wall time. Only differences between two calls are used.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Whole units, rounded down: 100,000 gives 100k and 1,000,000 gives 1M, but 2,500 gives 2k. Meant
// for round sizes.
QString sizeText(int rows)
{
    return rows >= 1000000 ? QStringLiteral("%1M").arg(rows / 1000000) : QStringLiteral("%1k").arg(rows / 1000);
}

// TB_Object (account shop1) and TB_Source with `rows` rows each, every
// target row matched by one source row; as in matchedview_bench.
void fillMatched(Database &db, int rows)
{
    // One transaction per table; a commit for each insert would make the preparation far slower
    // than the measurements.
    for (bool target : {true, false}) {
        Transaction tx(db);
        Statement st = db.prepare(
            target ? QStringLiteral("insert into TB_Object (UserID, title, outer_id, color, sku, num, price, "
                                    "outer_id_sku, num_iid, sku_id, approve_status, sku_properties, oldcode, bcheck) "
                                    "values ('shop1',?,?,?,?,?,?,?,?,?,'onsale',?,?,0)")
                   : QStringLiteral("insert into TB_Source (title, outer_id, color, sku, num, price, outer_id_sku, "
                                    "num_iid, sku_id, approve_status, sku_properties, oldcode) "
                                    "values (?,?,?,?,?,?,?,?,?,'onsale',?,?)"));
        const char *const colors[] = {"黑色", "米白色"};
        const char *const sizes[] = {"M", "XL"};
        for (int n = 0; n < rows; ++n) {
            // Four consecutive rows form one item: row 7 is item 1, SKU 3. A size that is no
            // multiple of four leaves the last item with fewer SKUs, the same ones in both tables.
            const int i = n / 4, k = n % 4;
            const QString outer = QStringLiteral("HX-%1").arg(i, 6, 10, QLatin1Char('0'));
            const QString size = QString::fromLatin1(sizes[k % 2]);
            // The fourth SKU holds one more in the target: row 7 has (7 + 3) % 50 = 10 in the
            // source and 11 in the target. The other bound values are equal on both sides, so each
            // target row finds its source row.
            st.bindAll(QStringLiteral("2024新款女装宽松针织开衫外套 %1").arg(i), outer,
                       QString::fromUtf8(colors[k / 2]), size, (i * 7 + k) % 50 + (target && k == 3), 59.0 + (i % 40),
                       outer + QStringLiteral("-%1").arg(k), QString::number(520000000000LL + i),
                       QString::number(3100000000000LL + qint64(i) * 4 + k),
                       QStringLiteral("1627207:28320;20509:28380:尺码:%1").arg(size),
                       QStringLiteral("HH%1").arg(i, 6, 10, QLatin1Char('0')));
            st.exec();
        }
        tx.commit();
    }
}

// A stock list of `lines` lines (GBK, with its title line), as in import_bench.
void writeStockList(const QString &path, int lines)
{
    static const char *const colours[] = {"黑色", "白色", "红色", "藏青色", "卡其色"};
    static const char *const sizes[] = {"S", "M", "L", "XL", "XXL"};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The title line must be that of the format which measure() later passes to the import.
    QString text = ImportTemplateLine(ImportFormat::StockList) + QStringLiteral("\r\n");
    for (int i = 0; i < lines; ++i) {
        const QString outer = QStringLiteral("A%1").arg(i / 20, 6, 10, QLatin1Char('0'));
        const QString size = QString::fromUtf8(sizes[i % 5]);
        text += outer + QLatin1Char(',') + QString::fromUtf8(colours[(i / 5) % 5]) + QLatin1Char(',') + size
                + QLatin1Char(',') + outer + QLatin1Char('-') + size + QStringLiteral(",H") + QString::number(i / 20)
                + QLatin1Char(',') + QString::number(i % 97) + QStringLiteral("\r\n");
        // Writes out in portions so that a long list is not held in memory as a whole. The cut
        // falls after a complete line, so no character is split between two encoding calls.
        if (text.size() > 65536) {
            file.write(EncodeAnsi(text));
            text.clear();
        }
    }
    file.write(EncodeAnsi(text));
}

// Answer `a` of the SKU answer store: 20 items of 50 SKUs, as in sku_writer_bench.
QString skuAnswer(int a)
{
    QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><item_skus_get_response><skus list=\"true\">");
    for (int i = 0; i < 20; ++i) {
        // Item numbers run on from answer to answer: answer 0 holds items 0 to 19, answer 1 items
        // 20 to 39. They are the num_iid values that prepare() puts into TB_URL.
        const QString item = QString::number(520000000000LL + qint64(a) * 20 + i);
        for (int k = 0; k < 50; ++k) {
            // The arg() calls fill the place numbers in ascending order, not in order of
            // appearance. For item 520000000000 and k = 7 the price is 17.90, the quantity 21 and
            // the sku_id 520000000000007; the three-digit padding keeps sku_id unique. Only the
            // first SKU of an item carries an alias.
            xml += QStringLiteral("<sku><barcode></barcode><num_iid>%1</num_iid><price>%3.90</price>"
                                  "<properties>1627207:%2;20509:28383</properties>"
                                  "<properties_name>1627207:%2:颜色分类:色%2;20509:28383:尺码:XL"
                                  "</properties_name><property_alias>%5</property_alias>"
                                  "<quantity>%4</quantity><sku_id>%1%2</sku_id></sku>")
                       .arg(item)
                       .arg(k, 3, 10, QLatin1Char('0'))
                       .arg(10 + k)
                       .arg(k * 3)
                       .arg(k == 0 ? QStringLiteral("1627207:000:别名") : QString());
        }
    }
    return xml + QStringLiteral("</skus></item_skus_get_response>");
}

// Deleting the file first makes open() start from nothing. The caller owns the connection; where
// the result is not kept, it is closed at the end of that statement.
std::unique_ptr<Database> freshDatabase(const QString &path)
{
    QFile::remove(path);
    auto db = Database::open(path);
    CreateBaseTables(*db);
    RunMigration(*db);
    return db;
}

// Leaves three files in `dir` for the measurements: matched.db, stock.csv and urls.db. The fourth,
// empty.db, comes from main().
int prepare(int rows, const QString &dir)
{
    fillMatched(*freshDatabase(dir + QStringLiteral("/matched.db")), rows);
    writeStockList(dir + QStringLiteral("/stock.csv"), rows);
    auto urls = freshDatabase(dir + QStringLiteral("/urls.db"));
    Transaction tx(*urls);
    auto st = urls->prepare(QStringLiteral("insert into TB_URL (Tag, num_iid, title, outer_id) values (0, ?, ?, ?)"));
    // One item for every 50 SKUs: 1,000 rows need 20 items, exactly those of answer 0.
    for (int i = 0; i < rows / 50; ++i)
        st.bindAll(QString::number(520000000000LL + i), QStringLiteral("宝贝标题 %1").arg(i),
                   QStringLiteral("A%1").arg(i))
            .exec();
    tx.commit();
    return 0;
}

// One operation; its cpu and wall time (ms) and the rows it handled go to `result`.
int measure(const QString &op, int rows, const QString &dir, const QString &resultPath)
{
    AppPaths::setDataDir(dir);
    Settings::instance().load(dir);
    ScriptedPrompter prompter;
    test::RecordingPanel panel;
    std::unique_ptr<Database> db;
    // The two operations that write work on a copy, so the prepared files stay as they were. The
    // other operations open matched.db itself.
    if (op == QLatin1String("import") || op == QLatin1String("skustore")) {
        const QString path = dir + QStringLiteral("/work.db");
        QFile::remove(path);
        // QFile::copy() does not overwrite, so the old work.db has to go first. Its write-ahead
        // log and shared-memory file go too, since SQLite would otherwise find them beside a
        // database they do not belong to.
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        QFile::copy(dir + (op == QLatin1String("import") ? QStringLiteral("/empty.db") : QStringLiteral("/urls.db")),
                    path);
        db = Database::open(path);
    } else {
        db = Database::open(dir + QStringLiteral("/matched.db"));
    }

    QElapsedTimer wall;
    double cpu = 0;
    qint64 handled = 0;
    if (op == QLatin1String("matched")) {
        MatchedView matched(*db, prompter);
        MatchSettings settings;
        settings.account = QStringLiteral("shop1");
        MatchedRows loaded;
        wall.start();
        // Set-up is done before the clocks start, so the times cover the call alone. The peak
        // memory, taken for the whole process, includes the set-up.
        const double start = cpuMs();
        matched.reload(settings, loaded);
        cpu = cpuMs() - start;
        handled = loaded.rowCount();
    } else if (op == QLatin1String("sourcelist")) {
        SourceView view(*db, prompter, panel);
        test::FakeShell shell(panel);
        view.setShell(&shell);
        SourceQuery query;
        query.outerId = SourceQuery::OuterIdFilter::All;
        wall.start();
        const double start = cpuMs();
        view.GetData_TB_Source(query);
        cpu = cpuMs() - start;
        handled = view.model().rowCount();
    } else if (op == QLatin1String("import")) {
        SourceImport import(*db, prompter, panel);
        test::FakeShell shell(panel);
        import.setShell(&shell);
        // The answers have to be queued before run(), as nobody is there to choose the file or
        // confirm.
        prompter.answerFile(dir + QStringLiteral("/stock.csv"));
        prompter.answerYes();
        wall.start();
        const double start = cpuMs();
        import.run(ImportFormat::StockList, {true, false});
        cpu = cpuMs() - start;
        // Counted in the table, not taken from the import's own report. work.db began as a copy of
        // empty.db, so the count is what this import stored.
        handled = db->scalar(QStringLiteral("select count(*) from TB_Source_Stock")).toLongLong();
    } else if (op == QLatin1String("skustore")) {
        SkuRowWriter writer = SkuRowWriter::forSource(*db);
        writer.setUseAlias(true);
        qint64 wallNs = 0;
        // Whole answers only: 2,500 rows would give two answers and 2,000 SKUs, and the check
        // against `rows` would fail. Sizes have to be multiples of 1,000.
        for (int a = 0; a < rows / 1000; ++a) {
            const QString answer = skuAnswer(a); // built outside the measurement
            wall.start();
            const double start = cpuMs();
            handled += writer.ProcessXML_Save(answer).stored;
            cpu += cpuMs() - start;
            wallNs += wall.nsecsElapsed();
        }
        // This branch writes its own result, because its wall time is the sum over the answers and
        // not one reading of the clock.
        QFile result(resultPath);
        if (!result.open(QIODevice::WriteOnly))
            return 1;
        result.write(QByteArray::number(cpu, 'f', 3) + ' ' + QByteArray::number(wallNs / 1e6, 'f', 3) + ' '
                     + QByteArray::number(handled));
        return handled == rows ? 0 : 1;
    } else {
        // The baseline does no work, but the timer must have been started before its elapsed time
        // is read below.
        wall.start();
    }
    const double wallMs = wall.nsecsElapsed() / 1e6;
    QFile result(resultPath);
    if (!result.open(QIODevice::WriteOnly))
        return 1;
    // Three fields separated by single spaces: cpu, wall, rows. runOne() splits on the space and
    // accepts exactly three.
    result.write(QByteArray::number(cpu, 'f', 3) + ' ' + QByteArray::number(wallMs, 'f', 3) + ' '
                 + QByteArray::number(handled));
    // A run that handled another number of rows exits with 1, so its times are not reported. The
    // baseline handles none and is exempt.
    return op == QLatin1String("none") || handled == rows ? 0 : 1;
}

// `ok` stays false until a complete result has been read, so the figures count only when it is
// set.
struct Run {
    bool ok = false;
    double cpuMs = 0, wallMs = 0;
    qint64 rows = 0;
    long peakKb = 0;
};

// Starts this program again as a child, so that memory used by an earlier operation cannot show in
// this one's peak. The times come from the result file, the peak from the child process.
Run runOne(const QString &op, int rows, const QString &dir)
{
    const QString resultPath = dir + QStringLiteral("/result.txt");
    // Operations of one size share this path; an old file would otherwise pass for the result of a
    // child that wrote none.
    QFile::remove(resultPath);
    const auto child = benchreport::runChild({QCoreApplication::applicationFilePath(), QStringLiteral("--child"), op,
                                              QString::number(rows), dir, resultPath});
    Run run;
    QFile file(resultPath);
    if (child.status != 0 || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s at %d rows failed (exit %d)\n", qPrintable(op), rows, child.status);
        return run;
    }
    const QList<QByteArray> parts = file.readAll().split(' ');
    if (parts.size() != 3)
        return run;
    run.ok = true;
    run.cpuMs = parts[0].toDouble();
    run.wallMs = parts[1].toDouble();
    run.rows = parts[2].toLongLong();
    run.peakKb = child.peakRssKb;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before QApplication, which settles its window platform when it is constructed. The
    // children pass through here as well.
    benchreport::prepareWindowEnvironment();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // args[0] is the program itself, hence 4 and 6 for three and five arguments.
    if (args.size() == 4 && args[1] == QLatin1String("--prepare"))
        return prepare(args[2].toInt(), args[3]);
    if (args.size() == 6 && args[1] == QLatin1String("--child"))
        return measure(args[2], args[3].toInt(), args[4], args[5]);

    QList<int> sizes;
    for (int i = 1; i < args.size(); ++i)
        sizes << args[i].toInt();
    if (sizes.isEmpty())
        sizes = benchreport::quick() ? QList<int>{1000, 10000, 100000} : QList<int>{10000, 100000, 1000000};

    QTemporaryDir tmp;
    bool allRan = true;
    // Holds the first size at which an operation succeeded, not the least one, so sizes on the
    // command line should be in ascending order. If the first size fails, the next that succeeds
    // becomes the reference.
    std::map<QString, Run> smallest; // by operation
    for (int rows : sizes) {
        const QString dir = tmp.filePath(QString::number(rows));
        QDir().mkpath(dir);
        // The returned connection is dropped at once, which closes the file before a child copies
        // it.
        freshDatabase(dir + QStringLiteral("/empty.db"));
        QElapsedTimer clock;
        clock.start();
        const auto prepared = benchreport::runChild(
            {QCoreApplication::applicationFilePath(), QStringLiteral("--prepare"), QString::number(rows), dir});
        // Without data nothing at this size can be measured, so the whole run ends. A failed
        // measurement below is only skipped and shows in the exit status.
        if (prepared.status != 0) {
            std::fprintf(stderr, "preparing %d rows failed\n", rows);
            return 1;
        }
        std::printf("== %d rows (prepared in %.0f ms)\n", rows, clock.nsecsElapsed() / 1e6);
        const Run base = runOne(QStringLiteral("none"), rows, dir);
        std::printf("%-40s %8s %10s %10s  peak %7.1f MB\n", caption(QString()), "", "", "", base.peakKb / 1024.0);
        for (const char *name : kOperations) {
            const QString op = QLatin1String(name);
            const Run run = runOne(op, rows, dir);
            if (!run.ok) {
                allRan = false;
                continue;
            }
            // The values are given by position and must follow the field order of Run.
            if (!smallest.count(op))
                smallest[op] = {run.ok, run.cpuMs, run.wallMs, rows, run.peakKb};
            const Run &first = smallest[op];
            // With 50 ms at 10,000 rows and 650 ms at 100,000, the time per row goes from 0.005 to
            // 0.0065 ms and the ratio is 1.30. At the reference size it is 1.00.
            const double perRow = run.cpuMs / rows;
            const double firstPerRow = first.cpuMs / first.rows;
            std::printf("%-40s %8lld rows  cpu %9.1f ms  wall %9.1f ms  peak %7.1f MB  cpu/row vs %s: %.2f\n",
                        caption(op), run.rows, run.cpuMs, run.wallMs, run.peakKb / 1024.0,
                        qPrintable(sizeText(int(first.rows))), firstPerRow > 0 ? perRow / firstPerRow : 0.0);
            const QString label =
                QStringLiteral("scaling: %1, %2 rows").arg(QLatin1String(caption(op)), sizeText(rows));
            // The reference is what linear growth would cost: 50 ms at 10,000 rows makes 500 ms at
            // 100,000.
            benchreport::row(qPrintable(label + QStringLiteral(" (cpu)")), run.cpuMs,
                             qPrintable(QStringLiteral("%1 rate, scaled").arg(sizeText(int(first.rows)))),
                             firstPerRow * rows);
            // Memory is set against the unscaled peak of the reference size, so this row shows
            // total growth and not growth per row.
            benchreport::row(qPrintable(label + QStringLiteral(", peak memory")), run.peakKb / 1024.0,
                             qPrintable(QStringLiteral("at %1").arg(sizeText(int(first.rows)))), first.peakKb / 1024.0,
                             "MB");
        }
    }
    return allRan ? 0 : 1;
}
