// CSV import of 1,000,000 lines (the stock list and the price list, GBK text
// with a title line) against the sqlite3 shell's `.import` of the same file
// into a table of the same columns, both on a WAL database with
// synchronous=NORMAL. Each side runs three times on a fresh file; the best
// run counts. Also times reading the imported stock list into its view's rows.

#include "source/CustomLists.h"
#include "source/SourceImport.h"
#include "store/Database.h"
#include "store/ProgressDisplay.h"
#include "store/Schema.h"
#include "store/ScriptedPrompter.h"
#include "store/TextCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace yq;

namespace {

constexpr int kLines = 1000000;

struct NullPanel : ProgressDisplay {
    bool visible = false;
    void showPanel() override { visible = true; }
    void hidePanel() override { visible = false; }
    bool isPanelVisible() const override { return visible; }
    void setCaption(const QString &) override {}
    void setRetryText(const QString &) override {}
    void hideRetry() override {}
    void setCounters(const QString &, const QString &) override {}
};

QString writeFile(const QTemporaryDir &dir, ImportFormat format)
{
    static const char *const colours[] = {"黑色", "白色", "红色", "藏青色", "卡其色"};
    static const char *const sizes[] = {"S", "M", "L", "XL", "XXL"};
    QString text = ImportTemplateLine(format) + QStringLiteral("\r\n");
    text.reserve(kLines * 40);
    for (int i = 0; i < kLines; ++i) {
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
    }
    const QString path = dir.filePath(format == ImportFormat::PriceList ? QStringLiteral("price.csv")
                                                                        : QStringLiteral("stock.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(EncodeAnsi(text));
    return path;
}

double ownImport(const QTemporaryDir &dir, ImportFormat format, const QString &csv, int run, int *rows)
{
    const QString dbPath = dir.filePath(QStringLiteral("own%1-%2.db").arg(int(format)).arg(run));
    auto db = Database::open(dbPath);
    CreateBaseTables(*db);
    RunMigration(*db);
    QElapsedTimer timer;
    timer.start();
    const ImportOutcome outcome = ImportText(*db, format, ReadImportText(csv), {true, false});
    const double ms = timer.nsecsElapsed() / 1e6;
    if (outcome.end != ImportOutcome::End::Completed)
        std::fprintf(stderr, "import failed: %s\n", qPrintable(outcome.error));
    *rows = outcome.imported;
    return ms;
}

double shellImport(const QTemporaryDir &dir, ImportFormat format, const QString &csv, int run)
{
    const QString dbPath = dir.filePath(QStringLiteral("shell%1-%2.db").arg(int(format)).arg(run));
    const QString table = format == ImportFormat::PriceList
                              ? QStringLiteral("create table ref (outer_id nvarchar(128) not null default '' collate "
                                               "nocase, Price money not null default 0);")
                              : QStringLiteral("create table ref (outer_id nvarchar(128) not null default '' collate "
                                               "nocase, color nvarchar(256) not null default '' collate nocase, sku "
                                               "nvarchar(256) not null default '' collate nocase, outer_id_sku "
                                               "nvarchar(128) not null default '' collate nocase, oldcode nvarchar(64) "
                                               "not null default '' collate nocase, num int not null default 0);");
    QProcess setup;
    setup.start(QStringLiteral("sqlite3"), {dbPath, QStringLiteral("pragma journal_mode=WAL;") + table});
    setup.waitForFinished(-1);
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-cmd"),
                                           QStringLiteral("pragma synchronous=NORMAL"), dbPath,
                                           QStringLiteral(".import --csv --skip 1 ") + csv + QStringLiteral(" ref")});
    shell.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    for (ImportFormat format : {ImportFormat::StockList, ImportFormat::PriceList}) {
        const char *name = format == ImportFormat::PriceList ? "price list" : "stock list";
        const QString csv = writeFile(dir, format);
        double own = 1e300;
        double shell = 1e300;
        int rows = 0;
        for (int run = 0; run < 3; ++run) {
            own = std::min(own, ownImport(dir, format, csv, run, &rows));
            shell = std::min(shell, shellImport(dir, format, csv, run));
        }
        std::printf("%s: %d lines (%lld bytes): import %.0f ms, sqlite3 .import %.0f ms, ratio %.2f (budget 1.50)\n",
                    name, rows, static_cast<long long>(QFile(csv).size()), own, shell, own / shell);
    }

    // Reading the imported million stock rows into the list's rows.
    auto db = Database::open(dir.filePath(QStringLiteral("own%1-0.db").arg(int(ImportFormat::StockList))));
    ScriptedPrompter prompter;
    NullPanel panel;
    CustomList stock(CustomListKind::Stock, *db, prompter, panel);
    QElapsedTimer timer;
    timer.start();
    stock.load({});
    std::printf("stock list load: %d rows in %.0f ms\n", stock.model().rowCount(), timer.nsecsElapsed() / 1e6);
    return 0;
}
