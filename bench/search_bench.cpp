// Keyword search of the matched target view at 200,000 target x 500,000
// source rows: answered from the loaded rows versus the fresh reload with
// the keyword, for a keyword found in about 1% of the rows and one found in
// about 90%, and the way back to the list without keyword.

#include "BenchReport.h"
#include "ShopRows.h"
#include "SearchBench.h"

#include "store/Schema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace yq;

namespace {

const int kItems = benchreport::size(50000, 5000); // x 4 SKUs = 200,000 target rows
const int kSourceItems = kItems * 5 / 2;           // x 4 = 500,000 source rows, 200,000 of them matched

// Titles: one item in a hundred is "限量"; nine in ten are "针织".
void fill(Database &db, bool target)
{
    Transaction tx(db);
    Statement st = benchshop::prepareSkuInsert(db, target);
    const char *const colors[] = {"黑色", "米白色"};
    const char *const sizes[] = {"M", "XL"};
    for (int i = 0; i < (target ? kItems : kSourceItems); ++i) {
        const QString outer = QStringLiteral("HX-%1").arg(i, 6, 10, QLatin1Char('0'));
        const QString title = QStringLiteral("2024新款女装宽松%1开衫外套%2 %3")
                                  .arg(i % 10 != 0 ? QStringLiteral("针织") : QStringLiteral("棉麻"),
                                       i % 100 == 7 ? QStringLiteral("限量") : QString())
                                  .arg(i);
        for (int k = 0; k < 4; ++k) {
            const QString size = QString::fromLatin1(sizes[k % 2]);
            st.bindAll(title, outer, QString::fromUtf8(colors[k / 2]), size, (i * 7 + k) % 50 + (target && k == 3),
                       59.0 + (i % 40), outer + QStringLiteral("-%1").arg(k), QString::number(520000000000LL + i),
                       QString::number(3100000000000LL + qint64(i) * 4 + k),
                       QStringLiteral("1627207:28320;20509:28380:尺码:%1").arg(size),
                       QStringLiteral("HH%1").arg(i, 6, 10, QLatin1Char('0')));
            st.exec();
            st.reset();
        }
    }
    tx.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    auto db = Database::open(dir.filePath(QStringLiteral("TBData.db")));
    CreateBaseTables(*db);
    RunMigration(*db);
    fill(*db, true);
    fill(*db, false);

    MatchSettings settings;
    settings.account = QStringLiteral("shop1");
    bool ok = true;
    const struct {
        const char *keyword;
        const char *share;
    } searches[] = {{"限量", "1%"}, {"针织", "90%"}};
    for (const auto &search : searches) {
        const searchbench::SearchTiming t =
            searchbench::TimeKeywordSearch(*db, settings, QString::fromUtf8(search.keyword));
        std::printf("keyword %s: %d of %d rows; fresh reload %.1f ms, from the loaded rows %.1f ms (first search "
                    "of the load %.1f ms), back to all %.1f ms; same rows: %s\n",
                    search.keyword, t.matchedRows, t.loadedRows, t.freshMs, t.servedMs, t.firstMs, t.restoreMs,
                    t.sameRows ? "yes" : "NO");
        const QByteArray name = QByteArray("keyword search ") + search.share + " of " + QByteArray::number(t.loadedRows)
                                + ", from the loaded rows";
        benchreport::row(name.constData(), t.servedMs, "fresh reload", t.freshMs);
        benchreport::row(name.constData(), t.servedMs, "budget", 100);
        const QByteArray back = QByteArray("back to no keyword after ") + search.share + ", from the loaded rows";
        benchreport::row(back.constData(), t.restoreMs, "fresh reload", t.freshMs);
        ok = ok && t.sameRows;
    }
    return ok ? 0 : 1;
}
