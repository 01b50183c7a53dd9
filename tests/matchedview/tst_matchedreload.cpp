// The matched list's reload off the window's thread: the window's events go
// on while the worker reads, panel 2's cancel stops it within a row, a second
// request meanwhile is refused, and what the user sees (rows, captions,
// messages, the diagnostic pane, parameter 200, the scratch tables) is what
// the reload on the window's thread gives.

#include "../gui/ShellFixture.h"
#include "TestMain.h"

#include "accounts/Accounts.h"
#include "matching/MatchedRowsModel.h"
#include "matching/MatchedViewController.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "widgets/ProgressPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QToolBar>

#include <sqlite3.h>

#include <memory>

using namespace yq;
using namespace yq::test;

namespace {

// Generous: a build that blocks the window's thread fails after it instead
// of hanging.
constexpr int kLatchMs = 20000;

const QString kAllTotals = QStringLiteral(" 共 3 项,其中有库存差异宝贝 2 项,无库存差异宝贝 1 项");
const QString kEmptyTotals = QStringLiteral(" 共 0 项,其中有库存差异宝贝 0 项,无库存差异宝贝 0 项");

void addTarget(Database &db, const char *outerId, qint64 num)
{
    db.prepare(QStringLiteral("insert into TB_Object (UserID, title, outer_id, color, sku, num, price, bcheck, "
                              "approve_status, num_iid, sku_id) values ('shop1',?,?,'红','XL',?,10,0,'onsale',"
                              "'1001','2002')"))
        .bindAll(QStringLiteral("宝贝") + QLatin1String(outerId), QString::fromLatin1(outerId), num)
        .exec();
}

void addSource(Database &db, const char *outerId, qint64 num)
{
    db.prepare(QStringLiteral("insert into TB_Source (outer_id, color, sku, num, price, approve_status) "
                              "values (?,'红','XL',?,10,'onsale')"))
        .bindAll(QString::fromLatin1(outerId), num)
        .exec();
}

// Three matched rows of shop1 (A and C differ) and one without a source row.
void addStandardRows(Database &db)
{
    addTarget(db, "A", 5);
    addTarget(db, "B", 3);
    addTarget(db, "C", 9);
    addTarget(db, "D", 1);
    addSource(db, "A", 8);
    addSource(db, "B", 3);
    addSource(db, "C", 10);
}

// Runs `event` on the window's thread and waits for it on the worker: only
// an event loop running there meanwhile gets it done.
bool onWindowThread(std::function<void()> event)
{
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        qApp,
        [done, event = std::move(event)] {
            event();
            done->release();
        },
        Qt::QueuedConnection);
    return done->tryAcquire(1, kLatchMs);
}

// Calls `row` on the worker each time one of its statements delivers a row.
int traceRow(unsigned, void *context, void *, void *)
{
    (*static_cast<std::function<void()> *>(context))();
    return 0;
}

class ReloadFixture : public ShellFixture
{
public:
    ReloadFixture()
    {
        AccountEditor editor(*db, prompter);
        editor.beginNew();
        editor.save(QStringLiteral("shop1"), QStringLiteral("pw"), QString());
        SetParameter(*db, nm::SelectedAccount, QStringLiteral("shop1"));
        addStandardRows(*db);
    }

    MainWindow &showLoaded()
    {
        MainWindow &w = show();
        [&] { QTRY_COMPARE(w.targetTotalLabel()->text(), kAllTotals); }();
        return w;
    }
    MatchedViewController &view() const { return window->matchedView(); }
    QStringList outerIds() const
    {
        QStringList texts;
        for (int r = 0; r < view().model().rowCount(); ++r)
            texts << view().model().text(r, MatchedRows::OuterId);
        return texts;
    }
    bool controlsEnabled() const { return window->targetPages()->isEnabled() && window->objectToolBar()->isEnabled(); }
};

struct Run {
    ReloadOutcome outcome;
    QStringList rows;
    QStringList captions;
    QStringList statements;
    QStringList texts;
    QString option;
    QString scratch;
    bool onWorker = false;
};

Run reloadWith(Database &db, const MatchSettings &settings, bool offThread)
{
    Run run;
    SetParameter(db, nm::HideNonUnique, QStringLiteral("-"));
    db.exec(QStringLiteral("delete from TB_Object_Tmp; delete from TB_Source_Tmp"));
    ScriptedPrompter prompter;
    MatchedView view(db, prompter);
    view.setReadsOffThread(offThread);
    view.setWorkerHook([&run](sqlite3 *) { run.onWorker = QThread::currentThread() != qApp->thread(); });
    MatchedRows rows;
    run.outcome = view.reload(settings, rows, [&run](const QString &caption) { run.captions << caption; });
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < MatchedRows::ColumnCount; ++c)
            cells << rows.text(r, c);
        run.rows << cells.join(QLatin1Char('|'));
    }
    run.statements = view.lastStatements();
    run.texts = prompter.texts();
    run.option = GetParameter(db, nm::HideNonUnique);
    run.scratch = db.scalar(QStringLiteral("select (select group_concat(PKValue, ',') from TB_Object_Tmp) || ';' || "
                                           "(select group_concat(PKValue, ',') from TB_Source_Tmp)"))
                      .toString();
    return run;
}

} // namespace

class TestMatchedReload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The window's first reload (its opening) reads on the worker while the
    // window's thread handles events, panel 2 up and the controls off.
    void windowRunsItsEventsWhileTheWorkerReads()
    {
        ReloadFixture f;
        MainWindow &w = f.show();
        bool onWorker = false;
        bool served = false;
        bool panelShown = false;
        bool controlsOff = false;
        QString caption;
        f.view().reloader().setWorkerHook([&](sqlite3 *) {
            onWorker = QThread::currentThread() != w.thread();
            served = onWindowThread([&] {
                panelShown = w.progressPanel2()->isPanelVisible();
                caption = w.progressPanel2()->caption();
                controlsOff = !f.controlsEnabled();
            });
        });
        QTRY_COMPARE(w.targetTotalLabel()->text(), kAllTotals);
        QVERIFY(onWorker);
        QVERIFY(served);
        QVERIFY(panelShown);
        QCOMPARE(caption, QStringLiteral("读取数据中..."));
        QVERIFY(controlsOff);
        QCOMPARE(f.outerIds(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        QVERIFY(!w.progressPanel2()->isPanelVisible());
        QVERIFY(f.controlsEnabled());
        QCOMPARE(GetParameter(*f.db, nm::HideNonUnique), QStringLiteral("0"));
    }

    // Panel 2's cancel button stops the statement that runs (the duplicate
    // key check or the list's query) at its next row; the list stays empty,
    // the window stays busy until the worker has stopped, and nothing starts
    // again by itself.
    void cancelFromPanelTwoStopsTheReload_data()
    {
        QTest::addColumn<bool>("ignoreKeyCheck");
        QTest::newRow("in the duplicate key check") << false;
        QTest::newRow("in the list's rows") << true;
    }

    void cancelFromPanelTwoStopsTheReload()
    {
        QFETCH(bool, ignoreKeyCheck);
        ReloadFixture f;
        MainWindow &w = f.showLoaded();
        w.findChild<QCheckBox *>(QStringLiteral("_chkIgore"))->setChecked(ignoreKeyCheck);
        int started = 0;
        int rowsAfterCancel = 0;
        bool cancelled = false;
        bool refusedMeanwhile = false;
        bool busyMeanwhile = false;
        std::function<void()> onRow = [&] {
            if (cancelled) {
                ++rowsAfterCancel;
                return;
            }
            cancelled = onWindowThread([&] {
                w.progressPanel2()->cancelButton()->click();
                refusedMeanwhile = !f.view().reload();
                busyMeanwhile = w.isProgressShowing();
            });
        };
        f.view().reloader().setWorkerHook([&](sqlite3 *reader) {
            ++started;
            sqlite3_trace_v2(reader, SQLITE_TRACE_ROW, &traceRow, &onRow);
        });
        f.prompter.clear();
        QVERIFY(f.view().reload());
        QVERIFY(cancelled);
        QCOMPARE(rowsAfterCancel, 0);
        QCOMPARE(started, 1);
        QVERIFY(refusedMeanwhile);
        QVERIFY(busyMeanwhile);
        QCOMPARE(f.view().model().rowCount(), 0);
        QCOMPARE(w.targetTotalLabel()->text(), kEmptyTotals);
        QCOMPARE(f.prompter.texts(), QStringList());
        QVERIFY(!w.progressPanel2()->isPanelVisible());
        QVERIFY(f.controlsEnabled());
        QCoreApplication::processEvents();
        QCOMPARE(started, 1);

        f.view().reloader().setWorkerHook({});
        QVERIFY(f.view().reload());
        QCOMPARE(f.outerIds(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        QCOMPARE(w.targetTotalLabel()->text(), kAllTotals);
    }

    // A reload asked for while one waits for its worker (a command, the
    // refresh button) is refused as while a panel shows.
    void secondRequestDuringAReloadIsRefused()
    {
        ReloadFixture f;
        MainWindow &w = f.showLoaded();
        int started = 0;
        bool served = false;
        bool second = true;
        f.view().reloader().setWorkerHook([&](sqlite3 *) {
            ++started;
            served = onWindowThread([&] {
                second = f.view().reload(QStringLiteral("A"));
                w.command(QStringLiteral("_RefeshObject"))->trigger();
            });
        });
        QVERIFY(f.view().reload());
        QVERIFY(served);
        QVERIFY(!second);
        QCOMPARE(started, 1);
        QCOMPARE(f.outerIds(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        QCOMPARE(w.targetTotalLabel()->text(), kAllTotals);
    }

    // A statement that fails on the worker's connection is told with the
    // text and title the window's own connection gave, after the same
    // statements in the diagnostic pane.
    void databaseErrorOnTheWorkerIsShownAsBefore_data()
    {
        QTest::addColumn<QString>("dropped");
        QTest::newRow("in the duplicate key check") << QStringLiteral("TB_Object");
        QTest::newRow("in the list's query") << QStringLiteral("TB_Source");
    }

    void databaseErrorOnTheWorkerIsShownAsBefore()
    {
        QFETCH(QString, dropped);
        ReloadFixture f;
        MainWindow &w = f.showLoaded();
        f.db->exec(QStringLiteral("drop table ") + dropped);
        ScriptedPrompter before;
        MatchedView here(*f.db, before);
        MatchedRows rows;
        QCOMPARE(here.reload(f.view().currentSettings(QString()), rows).status, ReloadStatus::Failed);
        QCOMPARE(before.shown().size(), 1);

        bool onWorker = false;
        f.view().reloader().setWorkerHook([&](sqlite3 *) { onWorker = QThread::currentThread() != qApp->thread(); });
        f.prompter.clear();
        QVERIFY(f.view().reload());
        QVERIFY(onWorker);
        QCOMPARE(f.prompter.shown().size(), 1);
        QCOMPARE(f.prompter.shown().first().kind, Prompter::Kind::Error);
        QCOMPARE(f.prompter.shown().first().title, QStringLiteral("错误"));
        QCOMPARE(f.prompter.lastText(), before.lastText());
        QVERIFY(f.prompter.lastText().contains(dropped));
        QCOMPARE(f.view().reloader().lastStatements(), here.lastStatements());
        QCOMPARE(f.view().model().rowCount(), 0);
        QCOMPARE(w.targetTotalLabel()->text(), kEmptyTotals);
        QVERIFY(!w.progressPanel2()->isPanelVisible());
        QVERIFY(f.controlsEnabled());
    }

    // The worker's connection gives what the window's gave: rows, captions,
    // statements, messages, parameter 200 and the scratch tables it fills.
    void workerGivesWhatTheWindowThreadGave_data()
    {
        QTest::addColumn<bool>("uniqueKeysOnly");
        QTest::addColumn<bool>("duplicates");
        QTest::addColumn<int>("status");
        QTest::newRow("duplicate key check") << false << false << int(ReloadStatus::Shown);
        QTest::newRow("unique keys only") << true << true << int(ReloadStatus::Shown);
        QTest::newRow("too many duplicate keys") << false << true << int(ReloadStatus::TooManyDuplicateKeys);
    }

    void workerGivesWhatTheWindowThreadGave()
    {
        QFETCH(bool, uniqueKeysOnly);
        QFETCH(bool, duplicates);
        QFETCH(int, status);
        ReloadFixture f;
        if (duplicates) {
            // Eleven key values held twice, and the source row of one.
            for (int i = 0; i < 11; ++i) {
                const QByteArray outer = "K" + QByteArray::number(i);
                addTarget(*f.db, outer.constData(), 1);
                addTarget(*f.db, outer.constData(), 2);
            }
            addSource(*f.db, "K0", 4);
        }
        MatchSettings settings;
        settings.account = QStringLiteral("shop1");
        settings.uniqueKeysOnly = uniqueKeysOnly;
        const Run here = reloadWith(*f.db, settings, false);
        const Run worker = reloadWith(*f.db, settings, true);
        QVERIFY(!here.onWorker);
        QVERIFY(worker.onWorker);
        QCOMPARE(int(here.outcome.status), status);
        QCOMPARE(worker.outcome.status, here.outcome.status);
        QCOMPARE(worker.outcome.totalsLine, here.outcome.totalsLine);
        QCOMPARE(worker.rows, here.rows);
        QCOMPARE(worker.captions, here.captions);
        QCOMPARE(worker.statements, here.statements);
        QCOMPARE(worker.texts, here.texts);
        QCOMPARE(worker.option, here.option);
        QCOMPARE(worker.scratch, here.scratch);
        QCOMPARE(here.rows.size(), status == int(ReloadStatus::Shown) ? 3 : 0);
        QCOMPARE(here.option,
                 status == int(ReloadStatus::Shown) ? QString::number(uniqueKeysOnly) : QStringLiteral("-"));
        QCOMPARE(here.scratch.isEmpty(), !uniqueKeysOnly);
    }

    // What another connection cannot read is read on the caller's thread:
    // an in-memory database, and rows of a transaction still open.
    void readHereWhenAnotherConnectionCannot_data()
    {
        QTest::addColumn<bool>("inMemory");
        QTest::newRow("in-memory database") << true;
        QTest::newRow("open transaction") << false;
    }

    void readHereWhenAnotherConnectionCannot()
    {
        QFETCH(bool, inMemory);
        TempDataDir dir;
        std::unique_ptr<Database> db =
            inMemory ? Database::openMemory() : Database::open(dir.filePath(QStringLiteral("TBData.db")));
        CreateBaseTables(*db);
        RunMigration(*db);
        addStandardRows(*db);
        if (!inMemory) {
            db->exec(QStringLiteral("begin"));
            addSource(*db, "D", 2);
        }
        ScriptedPrompter prompter;
        MatchedView view(*db, prompter);
        view.setReadsOffThread(true);
        bool worker = false;
        view.setWorkerHook([&](sqlite3 *) { worker = true; });
        MatchSettings settings;
        settings.account = QStringLiteral("shop1");
        MatchedRows rows;
        QCOMPARE(view.reload(settings, rows).status, ReloadStatus::Shown);
        QVERIFY(!worker);
        QCOMPARE(rows.rowCount(), inMemory ? 3 : 4);
        if (!inMemory)
            db->exec(QStringLiteral("commit"));
    }
};

YQ_REGISTER_TEST(TestMatchedReload)
#include "tst_matchedreload.moc"
