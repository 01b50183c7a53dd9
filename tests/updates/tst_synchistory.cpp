// The sync history: what each update records in TB_SyncLog against the
// local marketplace, the record and the change stored together or not at
// all, refused calls with their error, the option, the window's filters,
// totals, CSV export and the pruning by age.

#include "UpdatesFixture.h"

#include "store/TextCodec.h"
#include "updates/SyncHistory.h"
#include "updates/SyncHistoryWindow.h"
#include "updates/SyncOptions.h"

#include <QDateTime>
#include <QTest>

#include "TestMain.h"

using namespace updtest;
using yq::CallChain;

namespace {

// TB_SyncLog as texts, oldest first: the columns below joined by "|".
QStringList logRows(yq::Database &db)
{
    QStringList rows;
    // Ordering by Uniqid gives the rows in the order they were inserted, which the exact list
    // comparisons below rely on. LogTime is a column of the table too but is not selected, so the
    // expected texts need no wall-clock time.
    auto st = db.prepare(QStringLiteral(
        "select UserID, num_iid, sku_id, outer_id, title, Field, OldValue, NewValue, RunMode, Result, Error, RunTime "
        "from TB_SyncLog order by Uniqid"));
    while (st.step()) {
        QStringList cells;
        // The bound has to equal the number of columns in the select list above; a column added
        // there without raising it would be dropped from the text.
        for (int c = 0; c < 12; ++c)
            cells << st.text(c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// Each test builds its own Fixture, fills it, runs a command to its end reason and then reads
// TB_SyncLog back. The last test is the exception: it writes entries directly through
// HistoryWriter, because the window, the filters and pruning need chosen run times and dates
// rather than a real run.
class TestSyncHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void acceptedChangeRecorded_data()
    {
        QTest::addColumn<QString>("command");
        // The texts end in "|" because Error is empty for an accepted change. The run time is
        // appended once the chain has run, as its start time is not known beforehand.
        QTest::addColumn<QString>("expected"); // without the run time
        QTest::newRow("stock") << "upload"
                               << "shop1|600|6000|OUT1|宝贝|库存|1|7|手动|成功||";
        QTest::newRow("price") << "price"
                               << "shop1|600|6000|OUT1|宝贝|价格|10|10.5|手动|成功||";
        QTest::newRow("delisting") << "delisting"
                                   << "shop1|600|6000|OUT1|宝贝|上下架|销售中|已下架|手动|成功||";
    }
    void acceptedChangeRecorded()
    {
        QFETCH(QString, command);
        QFETCH(QString, expected);
        Fixture f;
        // One row serves all three commands, since each records its own pair: upload 1 to 7, price
        // 10 to 10.5, and delisting the state before and after.
        f.add({QStringLiteral("600"), QStringLiteral("6000"), QStringLiteral("1627207:0"), 1, 7, 10, 10.5});
        f.view->load();

        QCOMPARE(f.run(command), CallChain::EndReason::Completed);

        // Comparing with a list of one text also proves that nothing else was recorded, such as a
        // price row during a stock upload.
        QCOMPARE(logRows(*f.db), QStringList{expected + f.chain(command).startTime()});
    }

    void incrementRecordsTheResult()
    {
        Fixture f;
        f.view->settings.updateMode = yq::StockUpdateMode::Increment;
        // The increment is negative: 5 in the shop plus -2 gives 3. The log must hold the
        // resulting 3 as the new value and not the -2 that was added.
        f.add({QStringLiteral("700"), QStringLiteral("7001"), QStringLiteral("1:1"), 5, -2});
        f.view->load();
        QCOMPARE(f.run(QStringLiteral("upload")), CallChain::EndReason::Completed);
        QCOMPARE(logRows(*f.db), QStringList{QStringLiteral("shop1|700|7001|OUT1|宝贝|库存|5|3|手动|成功||")
                                             + f.updates->stockUpload().startTime()});
    }

    // The record and the change share one transaction: a failing write-back
    // leaves no record, a failing record leaves the change undone locally.
    void recordOnlyWithTheChange_data()
    {
        QTest::addColumn<QString>("failingTable");
        QTest::newRow("write-back fails") << "TB_Object";
        QTest::newRow("record fails") << "TB_SyncLog";
    }
    void recordOnlyWithTheChange()
    {
        QFETCH(QString, failingTable);
        Fixture f;
        const qint64 id = f.add({QStringLiteral("600"), QStringLiteral("6000"), QStringLiteral("1:0"), 1, 7});
        f.view->load();
        // The trigger must match the kind of write each table gets: the write-back updates an
        // existing TB_Object row, the record inserts into TB_SyncLog. With the wrong event it
        // would never fire and the chain would complete.
        const QString event =
            failingTable == QLatin1String("TB_Object") ? QStringLiteral("update") : QStringLiteral("insert");
        // In SQLite raise(abort) undoes only the failing statement and leaves an open transaction
        // open. Whichever of the two writes succeeded first therefore disappears only if the chain
        // rolls the transaction back. The trigger's text is what the user must be shown as the
        // reason.
        f.db->exec(QStringLiteral("create trigger t_fail before %1 on %2 begin select raise(abort, 'disk full'); end")
                       .arg(event, failingTable));

        QCOMPARE(f.run(QStringLiteral("upload")), CallChain::EndReason::Stopped);

        QCOMPARE(f.prompter.lastText(), QStringLiteral("上传库存失败.\r\n错误原因: disk full"));
        f.db->exec(QStringLiteral("drop trigger t_fail"));
        // The quantity is still the 1 given to add() and not the uploaded 7. Together with the
        // empty log this covers both data rows: neither write may survive the failure of the
        // other.
        QCOMPARE(f.objectValue(id, QStringLiteral("num")).toInt(), 1);
        QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_SyncLog")).toInt(), 0);
        // The row stays checked after the failure, so the list still counts it among those to
        // upload.
        QVERIFY(f.view->store.isChecked(0));
    }

    void refusedCallRecordedWithItsError()
    {
        Fixture f;
        // Retrying is switched off so that the single injected refusal ends the chain with
        // MarketError.
        yq::apiConfig().retryOn = false;
        f.add({QStringLiteral("600"), QStringLiteral("6000"), QStringLiteral("1:0"), 1, 7});
        f.view->load();
        f.market.injectFault(yq::sandbox::Fault::BusinessError, QStringLiteral("taobao.item.quantity.update"));

        QCOMPARE(f.run(QStringLiteral("upload")), CallChain::EndReason::MarketError);

        // Cutting off the fixed heading leaves the bare error, which the Error column must repeat
        // exactly. The check on the next line also guards the cut: with another heading the
        // remainder would not begin with the service's words.
        const QString error = f.prompter.lastText().mid(QStringLiteral("上传库存失败.\r\n错误原因: ").size());
        QVERIFY(error.startsWith(QStringLiteral("Remote service error,")));
        // A refused change still records both quantities, 1 and the attempted 7; the result column
        // tells that the shop did not take it.
        QCOMPARE(logRows(*f.db), QStringList{QStringLiteral("shop1|600|6000|OUT1|宝贝|库存|1|7|手动|失败|") + error
                                             + QLatin1Char('|') + f.updates->stockUpload().startTime()});
    }

    void nothingRecordedWhenOff()
    {
        Fixture f;
        yq::SyncOptions options;
        options.history = false;
        // The option reaches the run through the database, so it is saved before the upload
        // starts.
        options.save(*f.db);
        f.addThree();
        QCOMPARE(f.run(QStringLiteral("upload")), CallChain::EndReason::Completed);
        // Three requests prove that the upload really changed three items. Without this check an
        // empty log could also come from a run that did nothing.
        QCOMPARE(f.requests(QStringLiteral("taobao.item.quantity.update")).size(), 3);
        QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_SyncLog")).toInt(), 0);
    }

    void planModeRecorded()
    {
        Fixture f;
        f.updates->planHooks().planMode = [] { return true; };
        f.addThree();
        QCOMPARE(f.run(QStringLiteral("upload")), CallChain::EndReason::Completed);
        // group_concat yields one RunMode per record, so the text checks the mode and the number
        // of records at once.
        QCOMPARE(f.db->scalar(QStringLiteral("select group_concat(RunMode) from TB_SyncLog")).toString(),
                 QStringLiteral("计划,计划,计划"));
    }

    // Filters, newest first, totals per run, CSV export, pruning by age.
    void windowFiltersTotalsExportAndPrune()
    {
        Fixture f;
        yq::HistoryWriter writer(*f.db);
        const auto entry = [](const QString &run, const QString &account, const QString &numIid, bool accepted) {
            yq::HistoryEntry e;
            e.runTime = run;
            e.account = account;
            e.numIid = numIid;
            e.outerId = QStringLiteral("OUT") + numIid;
            e.title = QStringLiteral("宝贝,红色"); // a comma inside a field
            e.oldValue = QStringLiteral("1");
            e.newValue = QStringLiteral("2");
            e.accepted = accepted;
            e.error = accepted ? QString() : QStringLiteral("Remote service error,isv.item-not-exist");
            return e;
        };
        // Two runs are written: the first, on 2026/01/01, has item 1 accepted and item 2 refused,
        // both for shop1; the second has item 3 accepted for shop2.
        writer.record(entry(QStringLiteral("2026/01/01 10:00:00"), QStringLiteral("shop1"), QStringLiteral("1"), true));
        writer.record(
            entry(QStringLiteral("2026/01/01 10:00:00"), QStringLiteral("shop1"), QStringLiteral("2"), false));
        writer.record(entry(QStringLiteral("2026/01/02 10:00:00"), QStringLiteral("shop2"), QStringLiteral("3"), true));
        // Spread the rows over three days, the newest today.
        const QDate today = QDate::currentDate();
        // The offset id - 3 dates row 1 two days back, row 2 yesterday and row 3 today, each one
        // hour after the start of its day. This relies on Uniqid counting from 1 in the fresh
        // table. RunTime keeps its fixed text, so the date filters below can only meet their
        // counts through LogTime.
        for (int id = 1; id <= 3; ++id)
            f.db->prepare(QStringLiteral("update TB_SyncLog set LogTime = ? where Uniqid = ?"))
                .bindAll(
                    today.addDays(id - 3).startOfDay().addSecs(3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                    id)
                .exec();

        yq::SyncHistoryWindow window(*f.db, f.prompter);
        QCOMPARE(window.rowCount(), 3);
        QCOMPARE(window.runCount(), 2);
        const QList<QStringList> all = yq::LoadHistory(*f.db, window.filter());
        QCOMPARE(all.first().at(2), QStringLiteral("3")); // newest first

        yq::HistoryFilter filter;
        filter.result = yq::HistoryFilter::Result::Refused;
        QCOMPARE(yq::LoadHistory(*f.db, filter).size(), 1);
        // Assigning {} resets the filter, otherwise the refused condition would still apply to the
        // next query.
        filter = {};
        filter.itemOrOuterId = QStringLiteral("OUT2");
        QCOMPARE(yq::LoadHistory(*f.db, filter).size(), 1);
        filter = {};
        filter.account = QStringLiteral("shop1");
        // The account leaves rows 1 and 2, and starting from yesterday removes row 1, so one
        // remains.
        filter.from = today.addDays(-1);
        QCOMPARE(yq::LoadHistory(*f.db, filter).size(), 1);
        filter = {};
        // The end date is inclusive: yesterday's row counts along with the one from the day
        // before, which makes 2.
        filter.to = today.addDays(-1);
        QCOMPARE(yq::LoadHistory(*f.db, filter).size(), 2);
        const QList<yq::HistoryRunTotal> totals = yq::LoadHistoryRunTotals(*f.db, {});
        QCOMPARE(totals.size(), 2);
        // The totals come newest run first, so the last one is the older run with its one accepted
        // and one refused entry.
        QCOMPARE(totals.last().runTime, QStringLiteral("2026/01/01 10:00:00"));
        QCOMPARE(totals.last().accepted, 1);
        QCOMPARE(totals.last().refused, 1);

        const QString path = f.dataDir.path() + QStringLiteral("/log.csv");
        f.prompter.answerFile(path);
        window.exportCsv();
        QCOMPARE(f.prompter.lastText(), QStringLiteral("导出完成."));
        const QStringList lines = yq::ReadAnsiLines(path);
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.first().startsWith(QStringLiteral("\"时间\",\"淘宝会员号\",\"商品数字ID\"")));
        // The comma in the title must stay inside the quotes, or the field would split into two
        // columns.
        QVERIFY(lines.at(3).contains(QStringLiteral(",\"宝贝,红色\",")));
        QVERIFY(lines.at(2).contains(QStringLiteral(",\"失败\",\"Remote service error,isv.item-not-exist\",")));
        // A folder that does not exist: the path is told, no final message.
        const QString missing = f.dataDir.path() + QStringLiteral("/missing/log.csv");
        f.prompter.answerFile(missing);
        window.exportCsv();
        QCOMPARE(f.prompter.shown().last().kind, yq::Prompter::Kind::Error);
        QCOMPARE(f.prompter.lastText(), QStringLiteral("无法写入文件: ") + missing);

        // Kept for one day: the two older rows go.
        QCOMPARE(yq::PruneHistory(*f.db, 1, QDateTime::currentDateTime()), 2);
        QCOMPARE(f.db->scalar(QStringLiteral("select group_concat(num_iid) from TB_SyncLog")).toString(),
                 QStringLiteral("3"));
    }
};

YQ_REGISTER_TEST(TestSyncHistory)
#include "tst_synchistory.moc"
