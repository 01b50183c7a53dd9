// CSV import of 1,000,000 lines (the stock list and the price list, GBK text
// with a title line; 100,000 in a quick run) through the import command,
// against the sqlite3 shell's `.import` of the same file into a table of the
// same columns, both on a WAL database with synchronous=NORMAL. Each side
// runs in a process of its own, three times on a fresh file: the best time
// counts, and the peak resident memory of each process is compared. A
// scaling run imports the stock list at 10,000, 100,000 and 1,000,000 lines
// to show whether the peak memory grows with the file. Also times reading
// the imported stock list into its view's rows.
//
//     import_bench                       the whole benchmark
//     import_bench --child FORMAT CSV DB RESULT   one import (used by the above)

#include "BenchReport.h"
#include "FakeShell.h"

#include "source/CustomLists.h"
#include "source/SourceImport.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "RecordingPanel.h"
#include "ScriptedPrompter.h"
#include "store/TextCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace yq;

namespace {

using NullPanel = test::RecordingPanel;

// Written line by line, so the generator's own memory stays small.
QString writeFile(const QTemporaryDir &dir, ImportFormat format, int lines)
{
    // Five colours and five sizes against 20 lines per outer id: i % 5 picks the size and (i / 5)
    // % 5 the colour, so the 20 lines of one outer id hold four different colours in all five
    // sizes, and no pair repeats within it.
    static const char *const colours[] = {"黑色", "白色", "红色", "藏青色", "卡其色"};
    static const char *const sizes[] = {"S", "M", "L", "XL", "XXL"};
    const QString path =
        dir.filePath(QStringLiteral("%1-%2.csv")
                         .arg(format == ImportFormat::PriceList ? QStringLiteral("price") : QStringLiteral("stock"))
                         .arg(lines));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The title line comes first; the shell's import has to leave it out with --skip 1.
    QString text = ImportTemplateLine(format) + QStringLiteral("\r\n");
    for (int i = 0; i < lines; ++i) {
        const QString outer = QStringLiteral("A%1").arg(i / 20, 6, 10, QLatin1Char('0'));
        if (format == ImportFormat::PriceList) {
            text += outer + QLatin1Char('-') + QString::number(i % 20) + QLatin1Char(',')
                    + QString::number(10 + (i % 900) * 0.5) + QStringLiteral("\r\n");
        } else {
            const QString colour = QString::fromUtf8(colours[(i / 5) % 5]);
            const QString size = QString::fromUtf8(sizes[i % 5]);
            text += outer + QLatin1Char(',') + colour + QLatin1Char(',') + size + QLatin1Char(',') + outer
                    + QLatin1Char('-') + size + QStringLiteral(",H") + QString::number(i / 20) + QLatin1Char(',')
                    + QString::number(i % 97) + QStringLiteral("\r\n");
        }
        // Checked after a whole line, so a piece handed to the encoder never ends inside a line.
        // The remainder is written after the loop, and the file closes when the function returns,
        // before a child process opens it.
        if (text.size() > 65536) {
            file.write(EncodeAnsi(text));
            text.clear();
        }
    }
    file.write(EncodeAnsi(text));
    return path;
}

// Creates the schema in the parent, so the child's timer doesn't include it. The same name
// replaces the earlier file, which the scaling run relies on.
QString freshDatabase(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile::remove(path);
    auto db = Database::open(path);
    CreateBaseTables(*db);
    RunMigration(*db);
    return path;
}

// The child: one import through the command, as the window runs it.
int runImport(ImportFormat format, const QString &csv, const QString &dbPath, const QString &resultPath)
{
    auto db = Database::open(dbPath);
    ScriptedPrompter prompter;
    NullPanel panel;
    SourceImport importer(*db, prompter, panel);
    test::FakeShell shell(panel);
    importer.setShell(&shell);
    // Both answers are queued before the run, because nobody is there to pick the file or confirm.
    prompter.answerFile(csv);
    prompter.answerYes();
    // Started after the database is open and the objects exist: this side's time is the command
    // alone, while the shell's time is the wall time of its whole process.
    QElapsedTimer timer;
    timer.start();
    importer.run(format, {true, false});
    const double ms = timer.nsecsElapsed() / 1e6;
    // Success is judged by the start of the last message shown. If that wording changes in the
    // importer, every run here counts as failed.
    const bool ok = prompter.lastText().startsWith(QStringLiteral("导入商品"));
    if (!ok)
        std::fprintf(stderr, "import failed: %s\n", qPrintable(prompter.lastText()));
    // The result is the milliseconds, one space, then the message in UTF-8. ownImport splits at
    // the first space, so nothing may be put before the number. It is written after a failure too,
    // but exit code 1 makes the parent drop it.
    QFile result(resultPath);
    if (result.open(QIODevice::WriteOnly))
        result.write(QByteArray::number(ms, 'f', 3) + ' ' + prompter.lastText().toUtf8());
    return ok ? 0 : 1;
}

// The smallest time and the largest peak over the successful runs, with the message of the last
// one. If no run succeeds, ms stays at 1e300 and peakKb at 0.
struct Measured {
    double ms = 1e300;
    long peakKb = 0;
    QString message;
};

// Starts this same program again with --child for each run. A process's peak memory never goes
// down, so imports sharing one process would hide each other's peaks.
Measured ownImport(const QTemporaryDir &dir, ImportFormat format, const QString &csv, int runs)
{
    Measured m;
    for (int run = 0; run < runs; ++run) {
        const QString db = freshDatabase(dir, QStringLiteral("own%1-%2.db").arg(int(format)).arg(run));
        // One file name serves all runs, so text of an earlier run can still be there when a child
        // dies before writing. The status test below rejects that case, since runChild reports -1
        // for an abnormal end.
        const QString result = dir.filePath(QStringLiteral("result.txt"));
        const auto child = benchreport::runChild({QCoreApplication::applicationFilePath(), QStringLiteral("--child"),
                                                  QString::number(int(format)), csv, db, result});
        QFile file(result);
        file.open(QIODevice::ReadOnly);
        const QByteArray text = file.readAll();
        const qsizetype space = text.indexOf(' ');
        if (child.status != 0 || space < 0) {
            std::fprintf(stderr, "import child failed (exit %d)\n", child.status);
            continue;
        }
        m.ms = std::min(m.ms, text.left(space).toDouble());
        m.peakKb = std::max(m.peakKb, child.peakRssKb);
        m.message = QString::fromUtf8(text.mid(space + 1));
    }
    return m;
}

// The shell's .import fills columns by position, so each table lists its columns in the order
// writeFile puts the fields.
Measured shellImport(const QTemporaryDir &dir, ImportFormat format, const QString &csv, int runs)
{
    const QString table = format == ImportFormat::PriceList
                              ? QStringLiteral("create table ref (outer_id nvarchar(128) not null default '' collate "
                                               "nocase, Price money not null default 0);")
                              : QStringLiteral("create table ref (outer_id nvarchar(128) not null default '' collate "
                                               "nocase, color nvarchar(256) not null default '' collate nocase, sku "
                                               "nvarchar(256) not null default '' collate nocase, outer_id_sku "
                                               "nvarchar(128) not null default '' collate nocase, oldcode nvarchar(64) "
                                               "not null default '' collate nocase, num int not null default 0);");
    Measured m;
    for (int run = 0; run < runs; ++run) {
        const QString db = dir.filePath(QStringLiteral("shell%1-%2.db").arg(int(format)).arg(run));
        QFile::remove(db);
        // WAL mode is stored in the database file and still holds when the next process opens it,
        // so this set-up can stay outside the measured run.
        benchreport::runChild({QStringLiteral("sqlite3"), db, QStringLiteral("pragma journal_mode=WAL;") + table});
        // Unlike the journal mode, synchronous belongs to one connection, so it is set with -cmd
        // in the process that imports. The path goes into the dot command unquoted and must hold
        // no spaces.
        const auto child =
            benchreport::runChild({QStringLiteral("sqlite3"), QStringLiteral("-batch"), QStringLiteral("-cmd"),
                                   QStringLiteral("pragma synchronous=NORMAL"), db,
                                   QStringLiteral(".import --csv --skip 1 ") + csv + QStringLiteral(" ref")});
        if (child.status != 0) {
            std::fprintf(stderr, "sqlite3 .import failed (exit %d)\n", child.status);
            continue;
        }
        m.ms = std::min(m.ms, child.wallMs);
        m.peakKb = std::max(m.peakKb, child.peakRssKb);
    }
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Six arguments are the program, --child and the four values in the order ownImport passes
    // them. The child leaves here, before any directory or test file is made.
    if (args.size() == 6 && args[1] == QLatin1String("--child"))
        return runImport(ImportFormat(args[2].toInt()), args[3], args[4], args[5]);

    QTemporaryDir dir;
    const int lines = benchreport::size(1000000, 100000);
    // 1000000 lines become "1M", 100000 become "100k".
    const QString lineText =
        lines >= 1000000 ? QStringLiteral("%1M").arg(lines / 1000000) : QStringLiteral("%1k").arg(lines / 1000);
    for (ImportFormat format : {ImportFormat::StockList, ImportFormat::PriceList}) {
        const char *name = format == ImportFormat::PriceList ? "price list" : "stock list";
        const QString csv = writeFile(dir, format, lines);
        const Measured own = ownImport(dir, format, csv, 3);
        const Measured shell = shellImport(dir, format, csv, 3);
        std::printf("%s: %d lines (%lld bytes): import %.0f ms, peak %.1f MB (%s); sqlite3 .import %.0f ms, "
                    "peak %.1f MB\n",
                    name, lines, static_cast<long long>(QFile(csv).size()), own.ms, own.peakKb / 1024.0,
                    qPrintable(own.message), shell.ms, shell.peakKb / 1024.0);
        benchreport::row(qPrintable(QStringLiteral("CSV import, %1 %2 lines, time").arg(QLatin1String(name), lineText)),
                         own.ms, "sqlite3 .import", shell.ms);
        // Peaks are kept in KB, as getrusage gives them on Linux, and divided by 1024 for the
        // table's MB.
        benchreport::row(
            qPrintable(QStringLiteral("CSV import, %1 %2 lines, peak memory").arg(QLatin1String(name), lineText)),
            own.peakKb / 1024.0, "sqlite3 .import", shell.peakKb / 1024.0, "MB");
        if (format == ImportFormat::StockList) {
            // Scaling: the peak should not follow the file's size.
            double smallest = 0;
            // Sizes must rise: the first gives the baseline, and the loop ends at the first one
            // above the file's size. A quick run therefore measures 10,000 and 100,000 lines.
            for (int n : {10000, 100000, 1000000}) {
                if (n > lines)
                    break;
                const QString file = n == lines ? csv : writeFile(dir, format, n);
                // A single run is number 0, so each size replaces the stock database of run 0. The
                // last size equals the full line count, which leaves the full list there for the
                // load at the end of main.
                const Measured m = ownImport(dir, format, file, 1);
                if (smallest == 0)
                    smallest = m.peakKb / 1024.0;
                std::printf("stock list, %d lines: %.0f ms, peak %.1f MB\n", n, m.ms, m.peakKb / 1024.0);
                if (n > 10000)
                    benchreport::row(qPrintable(QStringLiteral("CSV import peak memory, %1 lines").arg(n)),
                                     m.peakKb / 1024.0, "the same at 10000 lines", smallest, "MB");
            }
        }
    }

    // Reading the imported stock rows into the list's rows.
    auto db = Database::open(dir.filePath(QStringLiteral("own%1-0.db").arg(int(ImportFormat::StockList))));
    ScriptedPrompter prompter;
    NullPanel panel;
    CustomList stock(CustomListKind::Stock, *db, prompter, panel);
    QElapsedTimer timer;
    timer.start();
    // Only the load is timed; the database was opened and the list built before the timer started.
    stock.load({});
    std::printf("stock list load: %d rows in %.0f ms\n", stock.model().rowCount(), timer.nsecsElapsed() / 1e6);
    return 0;
}
