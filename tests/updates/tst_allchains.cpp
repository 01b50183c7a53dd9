#include "UpdatesFixture.h"

#include <QTest>

#include "TestMain.h"

using namespace updtest;
using yq::CallChain;
using yq::MatchedRows;
using yq::StartResult;
using yq::sandbox::Fault;

// What every update shares: the late answer of a cancelled run, the
// single-shot transport policy, plan mode.
class TestUpdateChains : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows A, B, C; A unchecked, so B's call is the one in flight when the
    // user cancels. The cancel's reload happens after A was deleted: B now
    // stands where A stood and C where B stood. B's answer must land on B.
    void lateAnswerAfterCancelAndReload_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("dbColumn");
        QTest::addColumn<QString>("bBefore");
        QTest::addColumn<QString>("bAfter");
        QTest::addColumn<QString>("cText");
        QTest::addColumn<QString>("dbAfter");
        QTest::newRow("upload") << "upload" << int(MatchedRows::Quantity) << "num"
                                << "2"
                                << "8"
                                << "3"
                                << "8";
        QTest::newRow("price") << "price" << int(MatchedRows::Price) << "price"
                               << "10"
                               << "11"
                               << "10"
                               << "11";
        QTest::newRow("delisting") << "delisting" << int(MatchedRows::State) << "approve_status"
                                   << "销售中"
                                   << "已下架"
                                   << "销售中"
                                   << "instock";
    }
    void lateAnswerAfterCancelAndReload()
    {
        QFETCH(QString, command);
        QFETCH(int, column);
        QFETCH(QString, dbColumn);
        QFETCH(QString, bBefore);
        QFETCH(QString, bAfter);
        QFETCH(QString, cText);
        QFETCH(QString, dbAfter);
        Fixture f;
        QList<qint64> ids;
        for (int i = 0; i < 3; ++i)
            ids << f.add({QString::number(600 + i), QString(), QString(), i + 1, i + 7, 10, 11});
        f.view->load();
        f.checkOnly({1, 2});
        const QString before = f.objectValue(ids[2], dbColumn).toString();

        QSignalSpy ended(&f.chain(command), &CallChain::ended);
        QCOMPARE(f.start(command), StartResult::Started);
        // The request for B is on its way; the user cancels and deletes A.
        f.db->prepare(QStringLiteral("delete from TB_Object where Uniqid = ?")).bindAll(ids[0]).exec();
        f.host.cancel(2);
        QCOMPARE(f.view->reloads, 1);
        QCOMPARE(f.rowOf(ids[1]), 0);
        QCOMPARE(f.view->store.text(0, column), bBefore);
        QVERIFY(ended.wait(10000));

        QCOMPARE(f.market.received().size(), 1);
        QCOMPARE(f.market.received().first().param(QStringLiteral("num_iid")), QStringLiteral("601"));
        QCOMPARE(f.view->store.text(0, column), bAfter);
        QVERIFY(!f.view->store.isChecked(0));
        QCOMPARE(f.view->store.uniqid(1), ids[2]);
        QCOMPARE(f.view->store.text(1, column), cText);
        QVERIFY(f.view->store.isChecked(1));
        QCOMPARE(f.objectValue(ids[1], dbColumn).toString(), dbAfter);
        QCOMPARE(f.objectValue(ids[2], dbColumn).toString(), before);
        // The run ended with that answer: nothing more sent, no completion.
        QTRY_COMPARE_WITH_TIMEOUT(f.chain(command).state(), CallChain::State::Idle, 1000);
        QCOMPARE(f.market.received().size(), 1);
        QCOMPARE(f.lastRun(), QStringLiteral("2000/01/01 00:00:00"));
        QCOMPARE(f.view->reloads, 1);
        QVERIFY(!f.panel2.visible);
        QCOMPARE(f.prompter.texts().size(), 1); // the question
    }

    void transportErrorEndsAtOnce_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("price") << "price";
        QTest::newRow("listing") << "listing";
        QTest::newRow("delisting") << "delisting";
    }
    void transportErrorEndsAtOnce()
    {
        QFETCH(QString, command);
        Fixture f;
        const qint64 id = f.add({QStringLiteral("600"), QString(), QString(), 1, 7, 10, 11, QStringLiteral("instock")});
        f.view->load();
        f.market.injectFault(Fault::Refuse);
        f.panel1.visible = false;

        QCOMPARE(f.run(command), CallChain::EndReason::TransportError);

        QCOMPARE(f.market.received().size(), 1);
        QCOMPARE(f.prompter.lastText(), QString::fromUtf8(yq::kServerFailureText));
        QCOMPARE(f.prompter.shown().last().kind, yq::Prompter::Kind::Error);
        QVERIFY(!f.panel1.visible && !f.panel2.visible);
        QVERIFY(f.view->store.isChecked(0));
        QCOMPARE(f.objectValue(id, QStringLiteral("approve_status")).toString(), QStringLiteral("instock"));
        QCOMPARE(f.objectValue(id, QStringLiteral("price")).toDouble(), 10.0);
        // A fresh component carries the next start.
        QCOMPARE(f.run(command), CallChain::EndReason::Completed);
        QCOMPARE(f.market.received().size(), 2);
    }

    // A local read before a call (the price counts, the listing total)
    // fails: the run ends with the failure text and the error, its panel
    // hidden, nothing sent, the row still checked, and the next start works.
    void localReadBeforeCallFails_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("failureText");
        QTest::newRow("price") << "price"
                               << "商品更新价格失败.";
        QTest::newRow("listing") << "listing"
                                 << "商品上架失败.";
    }
    void localReadBeforeCallFails()
    {
        QFETCH(QString, command);
        QFETCH(QString, failureText);
        Fixture f;
        f.add({QStringLiteral("600"), QStringLiteral("6000"), QStringLiteral("1627207:1"), 1, 7, 10, 10.5,
               QStringLiteral("instock")});
        f.view->load();
        f.db->exec(QStringLiteral("alter table TB_Object rename to TB_Object_away"));

        QCOMPARE(f.run(command), CallChain::EndReason::Stopped);

        QVERIFY(f.market.received().isEmpty());
        QVERIFY(f.prompter.lastText().startsWith(failureText + QStringLiteral("\r\n错误原因: no such table")));
        QCOMPARE(f.prompter.shown().last().kind, yq::Prompter::Kind::Error);
        QVERIFY(!f.panel2.visible);
        QCOMPARE(f.chain(command).state(), CallChain::State::Idle);
        QVERIFY(f.view->store.isChecked(0));
        f.db->exec(QStringLiteral("alter table TB_Object_away rename to TB_Object"));
        QCOMPARE(f.run(command), CallChain::EndReason::Completed);
        QCOMPARE(f.market.received().size(), 1);
    }

    // Writing NM 2 at the end fails: the run ends with the failure text, the
    // panel hidden (a visible one would refuse every later command), and the
    // sync plan hears of a stop, not of a completion.
    void timeStampWriteFails_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("failureText");
        QTest::newRow("upload") << "upload"
                                << "上传库存失败.";
        QTest::newRow("price") << "price"
                               << "商品更新价格失败.";
        QTest::newRow("listing") << "listing"
                                 << "商品上架失败.";
        QTest::newRow("delisting") << "delisting"
                                   << "商品下架失败.";
    }
    void timeStampWriteFails()
    {
        QFETCH(QString, command);
        QFETCH(QString, failureText);
        Fixture f;
        int finished = 0;
        f.updates->planHooks().planMode = [] { return true; };
        f.updates->planHooks().uploadFinished = [&] { ++finished; };
        const qint64 id = f.add({QStringLiteral("600"), QString(), QString(), 1, 7, 10, 11});
        f.view->load();
        f.db->exec(QStringLiteral("create trigger refuse before update on _Parameter "
                                  "begin select raise(abort, 'disk full'); end"));

        QCOMPARE(f.run(command), CallChain::EndReason::Stopped);

        QCOMPARE(f.market.received().size(), 1);
        QCOMPARE(f.prompter.lastText(), failureText + QStringLiteral("\r\n错误原因: disk full"));
        QVERIFY(!f.panel2.visible);
        QVERIFY(f.updates->stockUpload().canStart());
        QCOMPARE(finished, 0);
        // The accepted call was recorded all the same.
        QVERIFY(!f.view->store.isChecked(0));
        QCOMPARE(f.lastRun(), QStringLiteral("2000/01/01 00:00:00"));
        if (command == QLatin1String("upload"))
            QCOMPARE(f.objectValue(id, QStringLiteral("num")).toInt(), 7);
    }

    // In plan mode the upload and (de)listing ask and warn nothing; the price
    // update still asks its question but gives no empty-selection warning.
    void planModeQuiet_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("emptyTexts");
        QTest::addColumn<QStringList>("startTexts");
        QTest::newRow("upload") << "upload" << QStringList{} << QStringList{};
        QTest::newRow("listing") << "listing" << QStringList{} << QStringList{};
        QTest::newRow("delisting") << "delisting" << QStringList{} << QStringList{};
        QTest::newRow("price") << "price" << QStringList{} << QStringList{QString::fromUtf8(yq::kPriceQuestion)};
    }
    void planModeQuiet()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, emptyTexts);
        QFETCH(QStringList, startTexts);
        Fixture f;
        f.updates->planHooks().planMode = [] { return true; };
        f.add({QStringLiteral("600"), QString(), QString(), 1, 7, 10, 11});
        f.view->load();
        f.checkOnly({});
        QCOMPARE(f.start(command), StartResult::NothingChecked);
        QCOMPARE(f.prompter.texts(), emptyTexts);
        f.checkOnly({0});
        QCOMPARE(f.run(command), CallChain::EndReason::Completed);
        QCOMPARE(f.prompter.texts(), startTexts);
    }
};

YQ_REGISTER_TEST(TestUpdateChains)
#include "tst_allchains.moc"
