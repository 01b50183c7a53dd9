// How long the main window goes without handling events while the matched
// list and the source list do their work, at 200,000 target x 500,000 source
// SKU rows (20,000 x 50,000 in a quick run): the real main window, wired as
// the program wires it, each operation started through its control or
// command as a user starts it (the refresh command, the search button, a
// filter radio, a header click, the popup's commands, the source list's
// tool-bar command). For each: the longest stall of the window's thread and
// the wall time until the operation's result is in the list.
//
// The probe: a 1 ms precise timer on the window's thread; each firing notes
// the time since the one before, less the interval, and the longest of these
// gaps is the stall. A timer fires only when the thread runs its event loop
// (the outer one, or a nested processEvents), so a gap is exactly a stretch
// in which no queued paint, timer or posted event could run, whatever the
// code does in it: it measures what a queued event waits, through the public
// API only. An event dispatcher hook (awake/aboutToBlock) sees each pass of
// the loop but not what the pass handled, so a pass that leaves timers or
// paints queued would count as handling events. What the timer cannot see
// either: a nested pass that excludes user input still runs it, so the
// stall is a lower bound of what a click waits.
//
// The wall time runs from the trigger until the list holds the result and no
// progress panel shows (so a reload that fills the list after it returns is
// timed to its end); the stall runs on for another 100 ms after that, so a
// repaint the change leaves queued is counted. Each operation runs three
// times from the same state (a refresh, the other filter, the opposite
// check command, the source list hidden), and the medians are reported.
//
//     responsiveness_bench [--slow]   (--slow: also print each gap over 50 ms)

#include "BenchReport.h"
#include "ShopRows.h"

#include "app/MainWindow.h"
#include "app/ShellSettings.h"
#include "matching/MatchedRowsModel.h"
#include "matching/MatchedViewController.h"
#include "store/AppPaths.h"
#include "store/Database.h"
#include "store/ObjectNames.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "ScriptedPrompter.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace yq;

namespace {

const int kTargetItems = benchreport::size(50000, 5000); // x 4 SKUs
const int kSourceItems = benchreport::size(125000, 12500);
const int kTargetRows = kTargetItems * 4;
const int kSourceRows = kSourceItems * 4;
constexpr int kBudgetMs = 50;
constexpr int kProbeIntervalMs = 1;
constexpr int kTimeoutMs = 120000;

QString outerIdOf(int item)
{
    return QStringLiteral("HX-%1").arg(item, 6, 10, QLatin1Char('0'));
}

// One item in ten is titled without "开衫": the broad keyword matches 90%.
QString titleOf(int item)
{
    return item % 10 == 0 ? QStringLiteral("2024春季男装休闲夹克 %1").arg(item)
                          : QStringLiteral("2024新款女装宽松针织开衫外套 %1").arg(item);
}

// Target rows: items 0..kTargetItems-1, 4 SKUs each; the fourth SKU holds one
// more than its source row, so a quarter of the rows differ in stock. Source
// rows: the same items with the same keys, then items that match nothing.
void fill(Database &db, bool target)
{
    Transaction tx(db);
    Statement st = benchshop::prepareSkuInsert(db, target);
    const char *const colors[] = {"黑色", "米白色"};
    const char *const sizes[] = {"M", "XL"};
    const int items = target ? kTargetItems : kSourceItems;
    for (int i = 0; i < items; ++i) {
        const QString outer = outerIdOf(i);
        const QString title = titleOf(i);
        for (int k = 0; k < 4; ++k) {
            const QString size = QString::fromLatin1(sizes[k % 2]);
            st.bindAll(title, outer, QString::fromUtf8(colors[k / 2]), size, (i * 7 + k) % 50 + (target && k == 3),
                       59.0 + (i % 40) + (target ? 0 : k), outer + QStringLiteral("-%1").arg(k),
                       QString::number(520000000000LL + i), QString::number(3100000000000LL + qint64(i) * 4 + k),
                       QStringLiteral("1627207:28320;20509:28380:尺码:%1").arg(size),
                       QStringLiteral("HH%1").arg(i, 6, 10, QLatin1Char('0')));
            st.exec();
            st.reset();
        }
    }
    tx.commit();
}

// The longest gap between firings of a timer on this thread.
class StallProbe : public QObject
{
public:
    explicit StallProbe(bool printSlow)
        : m_printSlow(printSlow)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kProbeIntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { note(); });
        m_clock.start();
    }
    void start()
    {
        m_worst = 0;
        m_slow = 0;
        m_last = m_clock.nsecsElapsed();
        m_timer.start();
    }
    // The stretch since the last firing counts as well.
    double stop()
    {
        note();
        m_timer.stop();
        return m_worst / 1e6;
    }
    int slowGaps() const { return m_slow; }

private:
    void note()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 gap = std::max<qint64>(0, now - m_last - qint64(kProbeIntervalMs) * 1000000);
        m_last = now;
        m_worst = std::max(m_worst, gap);
        if (gap > qint64(kBudgetMs) * 1000000) {
            ++m_slow;
            if (m_printSlow)
                std::printf("    gap of %.1f ms\n", gap / 1e6);
        }
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
    int m_slow = 0;
    bool m_printSlow;
};

// Whether the list's model told of a change since arm(). The list's model is
// read anew each time: a list given another model (a proxy, say) has changed.
class ListWatch : public QObject
{
public:
    explicit ListWatch(QTableView *list)
        : m_list(list)
    {
        attach();
    }
    void arm()
    {
        attach();
        m_changed = false;
    }
    bool changed()
    {
        if (m_list->model() != m_model)
            attach();
        return m_changed;
    }
    QAbstractItemModel *model() const { return m_list->model(); }
    int rows() const { return m_list->model() ? m_list->model()->rowCount() : -1; }

private:
    void attach()
    {
        if (m_model == m_list->model())
            return;
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_model = m_list->model();
        m_changed = true;
        if (!m_model)
            return;
        const auto seen = [this] { m_changed = true; };
        connect(m_model, &QAbstractItemModel::modelReset, this, seen);
        connect(m_model, &QAbstractItemModel::layoutChanged, this, seen);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, seen);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, seen);
        connect(m_model, &QAbstractItemModel::dataChanged, this, seen);
    }

    QTableView *m_list;
    QPointer<QAbstractItemModel> m_model;
    bool m_changed = false;
};

void runEventsFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Measured {
    double stallMs = 0;
    double wallMs = 0;
    int slowGaps = 0;
    bool finished = false;
};

// Runs `trigger`, then the event loop until `done` holds (at most `timeoutMs`).
Measured measure(StallProbe &probe, const std::function<void()> &trigger, const std::function<bool()> &done,
                 int timeoutMs = kTimeoutMs)
{
    runEventsFor(200); // what the operation before left queued is not this one's
    Measured m;
    QElapsedTimer clock;
    probe.start();
    clock.start();
    trigger();
    while (!(m.finished = done()) && clock.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    m.wallMs = clock.nsecsElapsed() / 1e6;
    runEventsFor(100);
    m.stallMs = probe.stop();
    m.slowGaps = probe.slowGaps();
    return m;
}

// A user's click on the header section of `column`.
void clickHeader(QTableView *list, int column)
{
    QHeaderView *header = list->horizontalHeader();
    if (header->isSectionHidden(column)) {
        std::printf("    column %d is hidden\n", column);
        return;
    }
    list->scrollTo(list->model()->index(0, column));
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    if (x < 0 || x >= header->viewport()->width()) {
        // Not on the screen: the click as the header reports it.
        Q_EMIT header->sectionClicked(column);
        return;
    }
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
}

// Whether `column` reads in order, one way or the other, over a sample of rows.
bool sortedBy(const QAbstractItemModel *model, int column, bool numeric)
{
    const int rows = model->rowCount();
    if (rows < 2)
        return true;
    const int step = std::max(1, rows / 2000);
    int up = 0, down = 0;
    QVariant before = model->index(0, column).data();
    for (int r = step; r < rows; r += step) {
        const QVariant here = model->index(r, column).data();
        const int c = numeric ? (here.toString().toDouble() < before.toString().toDouble()   ? -1
                                 : here.toString().toDouble() > before.toString().toDouble() ? 1
                                                                                             : 0)
                              : QString::compare(here.toString(), before.toString());
        up += c > 0;
        down += c < 0;
        before = here;
    }
    return up == 0 || down == 0;
}

// `text` padded to `columns` terminal columns (a Chinese character takes two).
QByteArray padded(const QString &text, int columns)
{
    int width = 0;
    for (QChar ch : text)
        width += ch.unicode() >= 0x1100 ? 2 : 1;
    return (text + QString(std::max(0, columns - width), QLatin1Char(' '))).toUtf8();
}

bool allChecked(const QAbstractItemModel *model, bool checked)
{
    const int rows = model->rowCount();
    const int step = std::max(1, rows / 2000);
    for (int r = 0; r < rows; r += step) {
        const bool on = model->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
        if (on != checked)
            return false;
    }
    return rows > 0;
}

} // namespace

int main(int argc, char **argv)
{
    benchreport::prepareWindowEnvironment();
    QApplication app(argc, argv);
    const bool printSlow = app.arguments().contains(QStringLiteral("--slow"));

    QTemporaryDir dir;
    AppPaths::setDataDir(dir.path());
    Settings::instance().load(dir.path());
    // No tips fetch, and the maker's server answers at once (refused).
    Settings::instance().overrideValue(kTipsDelayMs, QStringLiteral("3600000"));
    Settings::instance().overrideValue(kMakerBaseUrl, QStringLiteral("http://127.0.0.1:1"));
    auto db = Database::open(dir.filePath(QStringLiteral("TBData.db")));
    CreateBaseTables(*db);
    RunMigration(*db);
    QElapsedTimer filling;
    filling.start();
    fill(*db, true);
    fill(*db, false);
    // The account the rows belong to, selected (no password: nothing logs in).
    db->exec(QStringLiteral("insert into _Account (UserName) values ('shop1')"));
    SetParameter(*db, nm::SelectedAccount, QStringLiteral("shop1"));
    std::printf("%d target rows, %d source rows (%d matching) generated in %.1f s\n", kTargetRows, kSourceRows,
                kTargetRows, filling.elapsed() / 1e3);

    ScriptedPrompter prompter;
    StallProbe probe(printSlow);
    MainWindow window(*db, prompter);
    const MatchedViewControls &c = window.matchedViewControls();
    ListWatch matched(c.list);
    const auto listHolds = [&](int rows) {
        return [&, rows] { return matched.changed() && !window.isProgressShowing() && matched.rows() == rows; };
    };

    struct Row {
        QString operation;
        double stallMs;
        bool ok;
    };
    QList<Row> rows;
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    // Each operation `repeats` times from the state `setup` leaves (not
    // timed); the median of the runs is reported, against a busy machine.
    const auto timeIt = [&](const QString &operation, int repeats, const std::function<void()> &setup,
                            const std::function<void()> &trigger, const std::function<bool()> &done,
                            const std::function<bool()> &check) {
        std::vector<double> stalls, walls;
        int slow = 0;
        bool ok = true;
        for (int r = 0; r < repeats; ++r) {
            if (setup)
                setup();
            matched.arm();
            const Measured m = measure(probe, trigger, done);
            stalls.push_back(m.stallMs);
            walls.push_back(m.wallMs);
            slow += m.slowGaps;
            ok = ok && m.finished && (!check || check());
        }
        QString runs;
        for (double stall : stalls)
            runs += (runs.isEmpty() ? QString() : QStringLiteral(" ")) + QString::number(stall, 'f', 0);
        std::printf("%s stall %7.1f ms (%s)   wall %7.1f ms   gaps over %d ms: %d%s\n",
                    padded(operation, 62).constData(), median(stalls), qPrintable(runs), median(walls), kBudgetMs, slow,
                    ok ? "" : "   NOT AS EXPECTED");
        std::fflush(stdout);
        rows.append({operation, median(stalls), ok});
    };
    const QString n = QString::number(kTargetRows);
    const int repeats = 3;
    // Waits for what an untimed step started.
    const auto settle = [&](const std::function<bool()> &done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < kTimeoutMs)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    };
    const auto untimed = [&](const std::function<void()> &step, const std::function<bool()> &done) {
        matched.arm();
        step();
        settle(done);
    };

    // The window opened on the rows: its start-up tick fills the list.
    timeIt(QStringLiteral("window opened, matched list filled (%1 rows)").arg(n), 1, {},
           [&] {
               window.resize(1600, 900);
               window.show();
           },
           listHolds(kTargetRows), {});

    // The probe's own floor on this machine: the shown window doing nothing.
    {
        QElapsedTimer idle;
        timeIt(
            QStringLiteral("idle window, 1 s (the probe's floor)"), 1, {}, [&] { idle.start(); },
            [&] { return idle.elapsed() >= 1000; }, {});
    }

    const auto refresh = [&] { c.refresh->trigger(); };
    timeIt(QStringLiteral("matched list reload (refresh), %1 rows").arg(n), repeats, {}, refresh,
           listHolds(kTargetRows), {});

    // Searches start from the whole list, as after a refresh.
    const auto wholeList = [&] { untimed(refresh, listHolds(kTargetRows)); };
    const auto searchFor = [&](const QString &keyword) {
        return [&, keyword] {
            c.keyword->setText(keyword);
            c.search->click();
        };
    };
    // Contains: the outer id of one item (its 4 rows), and a word of 9 titles in 10.
    timeIt(QStringLiteral("keyword search, contains, 4 of %1 rows").arg(n), repeats, wholeList,
           searchFor(outerIdOf(kTargetItems / 3)), listHolds(4), {});
    timeIt(QStringLiteral("keyword search, contains, %1 of %2 rows").arg(kTargetRows / 10 * 9).arg(n), repeats,
           wholeList, searchFor(QStringLiteral("开衫")), listHolds(kTargetItems / 10 * 9 * 4), {});

    // "仅搜索" in the outer id with the user's pattern: 100 items.
    timeIt(QStringLiteral("field search (仅搜索 主商家编码 HX-0012%), 400 of %1 rows").arg(n), repeats,
           [&] {
               c.searchOnly->setChecked(false);
               wholeList();
               c.searchOnly->setChecked(true);
               c.fields->setCurrentIndex(int(SearchField::OuterId));
           },
           searchFor(QStringLiteral("HX-0012%")), listHolds(400), {});
    c.searchOnly->setChecked(false);
    c.keyword->clear();

    // A display filter and back (each a reload with the keyword box empty).
    QRadioButton *differs = c.filters[int(DisplayFilter::StockDiffers)];
    QRadioButton *all = c.filters[int(DisplayFilter::All)];
    timeIt(
        QStringLiteral("display filter %1, %2 of %3 rows").arg(differs->text()).arg(kTargetRows / 4).arg(n), repeats,
        [&] { untimed([&] { all->click(); }, listHolds(kTargetRows)); }, [&] { differs->click(); },
        listHolds(kTargetRows / 4), {});
    timeIt(
        QStringLiteral("display filter %1, %2 rows").arg(all->text(), n), repeats,
        [&] { untimed([&] { differs->click(); }, listHolds(kTargetRows / 4)); }, [&] { all->click(); },
        listHolds(kTargetRows), {});

    // Header sorts on the whole list (each click turns the order round).
    for (const auto &[column, caption, numeric] : {std::tuple{int(MatchedRows::Title), "title", false},
                                                   std::tuple{int(MatchedRows::Quantity), "quantity", true}}) {
        const int col = column;
        const bool num = numeric;
        timeIt(
            QStringLiteral("matched list sort by %1, %2 rows").arg(QString::fromLatin1(caption), n), repeats, {},
            [&] { clickHeader(c.list, col); }, [&] { return matched.changed() && !window.isProgressShowing(); },
            [&] { return sortedBy(matched.model(), col, num); });
    }

    // The popup's check commands, each from the state of the other.
    QMenu *popup = window.matchedView().popupMenu();
    QAction *checkAll = popup->findChild<QAction *>(QString(names::matchedView::actObjectCheckAll));
    QAction *uncheckAll = popup->findChild<QAction *>(QString(names::matchedView::actObjectUncheckAll));
    for (const auto &[action, other, checked] :
         {std::tuple{checkAll, uncheckAll, true}, std::tuple{uncheckAll, checkAll, false}}) {
        QAction *command = action;
        QAction *opposite = other;
        const bool on = checked;
        const auto holds = [&, on] {
            return matched.changed() && !window.isProgressShowing() && allChecked(matched.model(), on);
        };
        const auto otherHolds = [&, on] {
            return matched.changed() && !window.isProgressShowing() && allChecked(matched.model(), !on);
        };
        timeIt(
            QStringLiteral("matched list %1, %2 rows").arg(command->text().remove(QLatin1Char('&')), n), repeats,
            [&] { untimed([&] { opposite->trigger(); }, otherHolds); }, [&] { command->trigger(); }, holds, {});
    }

    // The source list: shown by its tool-bar command (which loads it; from
    // hidden again each time), then sorted by title.
    QTableView *sourceList = window.sourceList();
    ListWatch source(sourceList);
    QAction *showSource = window.commands().showSourcePage;
    timeIt(
        QStringLiteral("source list load (显示源宝贝列表), %1 rows").arg(kSourceRows), repeats,
        [&] {
            if (window.isSourceListShown()) {
                showSource->trigger();
                settle([&] { return !window.isProgressShowing(); });
            }
            source.arm();
        },
        [&] { showSource->trigger(); },
        [&] { return source.changed() && !window.isProgressShowing() && source.rows() == kSourceRows; }, {});
    timeIt(
        QStringLiteral("source list sort by title, %1 rows").arg(kSourceRows), repeats, [&] { source.arm(); },
        [&] { clickHeader(sourceList, 0); }, [&] { return source.changed() && !window.isProgressShowing(); },
        [&] { return sortedBy(source.model(), 0, false); });

    bool allOk = true;
    for (const Row &row : rows) {
        benchreport::row(qPrintable(QStringLiteral("longest stall: ") + row.operation), row.stallMs, "budget",
                         kBudgetMs);
        allOk = allOk && row.ok;
    }
    return allOk ? 0 : 1;
}
