// Reload time of the matched target view under every association key mode,
// against the same statement run by the sqlite3 shell on the same file.
// Data: 200,000 target SKU rows of one account and 500,000 source SKU rows
// (items of two colours by two sizes; 40,000 items on both sides). The
// budget is the program within 1.5x of the shell. Prints one line per mode.
//
// Usage: matching_bench [--keep DIR]   (DIR keeps the database for reuse)

#include "BenchReport.h"

#include "matching/MatchedView.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace yq;

namespace {

// A quick run uses a tenth of each.
const int kTargetItems = benchreport::size(50000, 5000);   // x 4 SKUs = 200,000 rows
const int kSourceItems = benchreport::size(125000, 12500); // x 4 SKUs = 500,000 rows
// The overlap is the top of the target range: the source starts at item 50,000 - 40,000 = 10,000,
// so items 10,000 to 49,999 are on both sides. It must not exceed kTargetItems, or the first
// source item would be negative.
const int kSharedItems = benchreport::size(40000, 4000);   // items present on both sides
const char *const kColors[] = {"黑色", "米白色"};
const char *const kSizes[] = {"M", "XL"};

// Keys, titles and ids derive from the item number, so two calls with overlapping ranges produce
// rows that match. The target form writes TB_Object whatever `table` says; the name counts for the
// source form only.
void fill(Database &db, const QString &table, int items, int firstItem, bool target)
{
    Transaction tx(db);
    const QString sql =
        target
            ? QStringLiteral("insert into TB_Object (UserID, title, outer_id, color, sku, num, price, outer_id_sku, "
                             "num_iid, sku_id, approve_status, sku_properties, oldcode, bcheck) "
                             "values ('shop1',?,?,?,?,?,?,?,?,?,'onsale',?,?,0)")
            : QStringLiteral("insert into %1 (title, outer_id, color, sku, num, price, outer_id_sku, num_iid, sku_id, "
                             "approve_status, sku_properties, oldcode) values (?,?,?,?,?,?,?,?,?,'onsale',?,?)")
                  .arg(table);
    Statement st = db.prepare(sql);
    for (int i = firstItem; i < firstItem + items; ++i) {
        const QString outer = QStringLiteral("HX-%1").arg(i, 6, 10, QLatin1Char('0'));
        const QString title = QStringLiteral("2024新款女装宽松针织开衫外套 %1").arg(i);
        const QString numIid = QString::number(520000000000LL + i);
        for (int c = 0; c < 2; ++c) {
            for (int s = 0; s < 2; ++s) {
                const int k = c * 2 + s;
                const QString color = QString::fromUtf8(kColors[c]);
                const QString size = QString::fromLatin1(kSizes[s]);
                // Target quantities differ from the source on one SKU in four.
                const int num = (i * 7 + k) % 50 + (target && k == 3 ? 1 : 0);
                // Both statements take the same eleven parameters in this order. Item 41 with k =
                // 2 gets price 59 + 1 + 0.5 = 60.5 and sku_id 3100000000000 + 164 + 2; four ids
                // per item keep sku_id unique.
                st.bindAll(title, outer, color, size, num, 59.0 + (i % 40) + (k == 2 ? 0.5 : 0),
                           outer + QStringLiteral("-%1").arg(k), numIid,
                           QString::number(3100000000000LL + qint64(i) * 4 + k),
                           QStringLiteral("1627207:%1;20509:%2:尺码:%3").arg(28320 + c).arg(28380 + s).arg(size),
                           QStringLiteral("HH%1").arg(i, 6, 10, QLatin1Char('0')));
                st.exec();
                st.reset();
            }
        }
    }
    tx.commit();
}

// The statement with its parameters as the shell's .parameter commands.
QString shellScript(const SqlText &statement)
{
    QString script = QStringLiteral(".parameter init\n");
    for (const auto &[name, value] : statement.params) {
        QString literal = value.toString();
        // A double that prints as 2 would reach the shell as an integer; written as 2.0 it stays
        // REAL, and division keeps its fraction.
        if (value.typeId() == QMetaType::QString)
            literal = QLatin1Char('\'') + literal.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
        else if (value.typeId() == QMetaType::Double && !literal.contains(QLatin1Char('.')))
            literal += QStringLiteral(".0");
        // The two-argument arg() fills both places in one pass, so a percent sign and digit inside
        // the value is not taken for a placeholder.
        script += QStringLiteral(".parameter set %1 %2\n").arg(name, literal);
    }
    return script + statement.sql + QStringLiteral(";\n");
}

// The time covers the whole life of the shell process: its start, opening the database, reading
// the script and writing the rows to the null device.
double timeShell(const QString &dbPath, const QString &scriptPath)
{
    QProcess shell;
    shell.setStandardInputFile(scriptPath);
    shell.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), dbPath});
    // -1 lifts QProcess's default limit of 30 seconds.
    shell.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    QString dir = tmp.path();
    const QStringList args = app.arguments();
    if (args.size() > 2 && args[1] == QLatin1String("--keep"))
        dir = args[2];
    const QString dbPath = dir + QStringLiteral("/matching_bench.db");

    auto db = Database::open(dbPath);
    CreateBaseTables(*db);
    RunMigration(*db);
    // Filled only while TB_Object is empty, so a kept database retains the size of the run that
    // built it. Quick and full runs need separate directories.
    if (db->scalar(QStringLiteral("select count(*) from TB_Object")).toInt() == 0) {
        QElapsedTimer build;
        build.start();
        fill(*db, QStringLiteral("TB_Object"), kTargetItems, 0, true);
        fill(*db, QStringLiteral("TB_Source"), kSourceItems, kTargetItems - kSharedItems, false);
        // Stores table statistics in the database file, where the shell's own connection finds
        // them too, so both sides plan the query from the same figures.
        db->exec(QStringLiteral("analyze"));
        std::printf("built %s in %.1f s\n", qPrintable(dbPath), build.elapsed() / 1000.0);
    }

    const int runs = benchreport::size(3, 1);
    std::printf("%-5s %9s %12s %12s %12s %7s\n", "mode", "rows", "program ms", "sqlite3 ms", "dup check ms", "ratio");
    auto benchOne = [&](const QString &label, const MatchSettings &settings) {
        MatchedRows rows;
        double best = 1e18;
        double bestShell = 1e18;
        double bestCheck = 1e18;
        const SqlText statement = MatchedViewSql(settings);
        const QString scriptPath = dir + QStringLiteral("/query.sql");
        {
            // The inner scope closes the file, and so flushes it, before the shell reads it as
            // standard input.
            QFile script(scriptPath);
            script.open(QIODevice::WriteOnly | QIODevice::Truncate);
            script.write(shellScript(statement).toUtf8());
        }
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            CountDuplicateKeys(*db, settings);
            // Other load on the machine only adds time, so the minimum is kept. The three minima
            // are independent and may come from different passes; program and shell take turns, so
            // a slow spell is likelier to touch both.
            bestCheck = std::min(bestCheck, timer.nsecsElapsed() / 1e6);
            timer.restart();
            LoadMatchedRows(*db, settings, rows);
            best = std::min(best, timer.nsecsElapsed() / 1e6);
            bestShell = std::min(bestShell, timeShell(dbPath, scriptPath));
        }
        std::printf("%-5s %9d %12.1f %12.1f %12.1f %7.2f\n", qPrintable(label), rows.rowCount(), best, bestShell,
                    bestCheck, best / bestShell);
        benchreport::row(qPrintable(QStringLiteral("matched reload, key mode %1").arg(label)), best,
                         "sqlite3 shell, same statement", bestShell);
        // The shell has no counterpart of the duplicate check, so this row sets reload plus check
        // against the shell's time for the reload alone.
        benchreport::row(qPrintable(QStringLiteral("matched reload + duplicate check, mode %1").arg(label)),
                         best + bestCheck, "sqlite3 shell, reload statement", bestShell);
        std::fflush(stdout);
    };

    MatchSettings settings;
    settings.account = QStringLiteral("shop1");
    // The cast relies on the key modes being numbered from 0 to kKeyModeCount - 1 without gaps.
    for (int mode = 0; mode < kKeyModeCount; ++mode) {
        settings.keyMode = KeyMode(mode);
        benchOne(QString::number(mode), settings);
    }
    // A last run on top of the plain modes: quantity and price formulas plus a display filter, so
    // the statement also has computed values and a condition to work through.
    settings.keyMode = KeyMode::OuterColorSku;
    settings.formula.quantity.enabled = true;
    settings.formula.quantity.multiplierText = QStringLiteral("1.5");
    settings.formula.price.enabled = true;
    settings.formula.price.multiplierText = QStringLiteral("1.1");
    settings.filter = DisplayFilter::StockDiffers;
    benchOne(QStringLiteral("0+f"), settings);
    return 0;
}
