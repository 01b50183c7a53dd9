// The paced call chain against the local marketplace: pacing, progress,
// retry countdowns, failure policies, cancel and refused starts.

#include "ChainFixture.h"

#include "api/ApiAnswer.h"
#include "api/HttpComponent.h"
#include "store/Diagnostics.h"

#include "TestMain.h"

#include <QSignalSpy>
#include <QTest>

using namespace yq;
using namespace apitest;
using yq::sandbox::Fault;

namespace {

// Milliseconds a test waits for a chain to end. It is reached only when something hangs, as pacing
// and countdowns are shortened.
constexpr int kWait = 20000;

// The message expected for one Fault::Limited answer, without the chain's own failure text in
// front.
QString limitedText()
{
    return QStringLiteral("App Call Limited,accesscontrol.limited-by-app-access-count,"
                          "This ban will last for 1 more seconds");
}

// Lists the texts of one full countdown, zero included: from 1 gives two texts, from 30 gives 31.
QStringList countdown(const QString &prefix, int from)
{
    QStringList texts;
    for (int n = from; n >= 0; --n)
        texts << prefix + QStringLiteral("重试 = ") + QString::number(n);
    return texts;
}

} // namespace

// Lets QTest keep a Fault in a data column and fetch it again.
Q_DECLARE_METATYPE(yq::sandbox::Fault)

class TestCallChain : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void runsBatchesPacedAgainstTheGateway()
    {
        // Forty-one items make three batches, enough to see a start, a middle and an end.
        ChainFixture f(41);
        BatchChain chain(f.host, sourceOptions());
        QSignalSpy ended(&chain, &CallChain::ended);
        const QList<WorkItem> batches = MakeBatches(f.numIids);
        QCOMPARE(batches.size(), 3);
        chain.setWorkList(batches);
        // The text given to begin is the first caption; the later ones come from progressCaption.
        QVERIFY(chain.begin(QStringLiteral("正在下载...(0%)")));
        QVERIFY(f.panel1.visible);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kWait);

        QCOMPARE(ended.at(0).at(0).value<CallChain::EndReason>(), CallChain::EndReason::Completed);
        QCOMPARE(chain.finished, 1);
        // The caption follows the batches done: 1 of 3 is 33 and 2 of 3 rounds to 67. There is no
        // 100, because after the last batch finish() hides the panel.
        QCOMPARE(f.panel1.captions, QStringList({QStringLiteral("正在下载...(0%)"), QStringLiteral("正在下载...(33%)"),
                                                 QStringLiteral("正在下载...(67%)")}));
        QCOMPARE(chain.handled.size(), 3);
        const auto received = f.market.received();
        QCOMPARE(received.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // Index by index, so the order of sending and of handling is checked as well.
            QCOMPARE(chain.handled[i].first, batches[i].id);
            QCOMPARE(received[i].param(QStringLiteral("num_iids")), batches[i].id);
            // The gateway checked signature, time stamp and session.
            QVERIFY2(!IsErrorAnswer(chain.handled[i].second), qPrintable(chain.handled[i].second));
            QVERIFY(chain.handled[i].second.contains(QStringLiteral("<item_skus_get_response>")));
            // The last number of the batch in the answer shows that the whole batch was asked for
            // and answered.
            QVERIFY(chain.handled[i].second.contains(batches[i].numIids.last()));
        }
        QCOMPARE(received[0].method, QStringLiteral("POST"));
        QCOMPARE(received[0].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(received[0].header("User-Agent"), QByteArray(kApiUserAgent));
        QCOMPARE(received[0].header("Referer"), f.market.baseUrl().toUtf8());
        QVERIFY(f.prompter.shown().isEmpty());
    }

    void relayReceivesTheSuffix()
    {
        ChainFixture f(1);
        // Changed after the fixture is built and before begin, so the request is built with the
        // relay settings.
        apiConfig().relayOn = true;
        apiConfig().apiUrl = f.market.relayUrl();
        // The code holds a space and an ampersand on purpose. Unless they are encoded, the suffix
        // would break apart and t=x would arrive as a parameter of its own.
        apiConfig().relaySuffix = BuildRelaySuffix(QStringLiteral("a b&t=x"), QStringLiteral("1.0.0.1"), false);
        BatchChain chain(f.host, sourceOptions());
        QSignalSpy ended(&chain, &CallChain::ended);
        chain.setWorkList(MakeBatches(f.numIids));
        QVERIFY(chain.begin(QStringLiteral("start")));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kWait);
        // value(0) gives an empty request if none arrived, so the checks fail instead of reading
        // past the end.
        const auto r = f.market.received().value(0);
        QCOMPARE(r.path, QStringLiteral("/openapi/getdata.aspx"));
        QCOMPARE(r.param(QStringLiteral("codeid")), QStringLiteral("a b&t=x"));
        QCOMPARE(r.param(QStringLiteral("qzversion")), QStringLiteral("1.0.0.1"));
        QVERIFY(!r.hasParam(QStringLiteral("t")));
        QCOMPARE(chain.handled.size(), 1);
        QVERIFY2(!IsErrorAnswer(chain.handled.value(0).second), qPrintable(chain.handled.value(0).second));
    }

    // Only the method's own complete answer counts as success; anything else
    // a 200 brings is retried under the transport policy and never handed on.
    void oddAnswerIsRetriedAndNeverHandled_data()
    {
        QTest::addColumn<Fault>("fault");
        // The start of the answer as the log line must show it, which is how a maintainer
        // recognises a proxy page or a cut answer.
        QTest::addColumn<QString>("head");
        QTest::newRow("proxy page") << Fault::HtmlPage << QStringLiteral("<!DOCTYPE html><html><head><title>Sign in");
        QTest::newRow("cut inside a SKU")
            << Fault::CutInSku << QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?><item_skus_get_response>");
        QTest::newRow("cut in half") << Fault::TruncatedXml
                                     << QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>");
        QTest::newRow("broken end") << Fault::MalformedXml
                                    << QStringLiteral(
                                           "<?xml version=\"1.0\" encoding=\"utf-8\" ?><item_skus_get_response>");
    }
    void oddAnswerIsRetriedAndNeverHandled()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, head);
        ChainFixture f(3);
        // Shortens the countdown to the two texts 1 and 0.
        Settings::instance().overrideValue(kRetryCountdown, QStringLiteral("1"));
        QStringList pane;
        // The sink writes into the local list, so it is removed again as soon as the chain has
        // ended.
        Diagnostics::instance().setSink([&](const QString &line) { pane << line; });
        f.market.injectFault(fault, QStringLiteral("taobao.item.skus.get"), 1);
        BatchChain chain(f.host, sourceOptions());
        QSignalSpy ended(&chain, &CallChain::ended);
        // One item per batch gives three steps, of which only the first meets the fault.
        chain.setWorkList(MakeBatches(f.numIids, 1));
        QVERIFY(chain.begin(QStringLiteral("start")));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kWait);
        Diagnostics::instance().setSink({});

        QCOMPARE(ended.at(0).at(0).value<CallChain::EndReason>(), CallChain::EndReason::Completed);
        // Three batches and one repeat.
        QCOMPARE(f.apiRequests(), 4);
        // A transport retry has no prefix, unlike the countdown after a market error.
        QCOMPARE(f.panel1.retryTexts, countdown(QString(), 1));
        QCOMPARE(chain.handled.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(chain.handled[i].first, f.numIids[i]);
            // The closing root tag shows that the repeat brought a complete answer and that the
            // odd one was not passed on.
            QVERIFY(chain.handled[i].second.trimmed().endsWith(QStringLiteral("</item_skus_get_response>")));
        }
        // Other lines may reach the sink too, so only those about unrecognised answers are
        // counted.
        const QStringList odd = pane.filter(QStringLiteral("未能识别的应答"));
        QCOMPARE(odd.size(), 1);
        QVERIFY2(odd[0].startsWith(QStringLiteral("未能识别的应答(taobao.item.skus.get): ") + head),
                 qPrintable(odd[0]));
        QVERIFY(f.prompter.shown().isEmpty());
    }

    // The expected root comes from the method name: taobao.item.skus.get needs
    // item_skus_get_response. The declaration is optional and the root may have attributes. After
    // the closing tag only white space and a complete comment are accepted.
    void successRoot_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("success");
        const QString decl = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>");
        QTest::newRow("own root")
            << "taobao.item.quantity.update"
            << decl + QStringLiteral("<item_quantity_update_response><item/></item_quantity_update_response>") << true;
        QTest::newRow("trailing line break")
            << "taobao.item.skus.get" << decl + QStringLiteral("<item_skus_get_response></item_skus_get_response>\r\n")
            << true;
        QTest::newRow("server's comment after the root")
            << "taobao.item.skus.get"
            << decl + QStringLiteral("<item_skus_get_response></item_skus_get_response><!--top010178002119.n.et2-->\n")
            << true;
        // The root itself is closed here, but the unfinished comment shows that the answer was
        // cut.
        QTest::newRow("comment cut")
            << "taobao.item.skus.get"
            << decl + QStringLiteral("<item_skus_get_response></item_skus_get_response><!--top01") << false;
        QTest::newRow("text after the root")
            << "taobao.item.skus.get"
            << decl + QStringLiteral("<item_skus_get_response></item_skus_get_response><html>") << false;
        QTest::newRow("root with attribute") << "taobao.item.skus.get"
                                             << "<item_skus_get_response a=\"1\"></item_skus_get_response>" << true;
        QTest::newRow("cut") << "taobao.item.skus.get"
                             << decl + QStringLiteral("<item_skus_get_response><skus list=\"true\"><sku><sku_id>1")
                             << false;
        // Well formed and a success in itself, but it answers a different call.
        QTest::newRow("another method's")
            << "taobao.item.quantity.update"
            << decl + QStringLiteral("<item_sku_update_response></item_sku_update_response>") << false;
        // Guards against comparing only the beginning of the root name.
        QTest::newRow("longer name") << "taobao.item.skus.get"
                                     << "<item_skus_get_responses></item_skus_get_responses>" << false;
        QTest::newRow("html page") << "taobao.item.skus.get"
                                   << "<html><body>login</body></html>" << false;
        QTest::newRow("empty") << "taobao.item.skus.get"
                               << "" << false;
    }
    void successRoot()
    {
        QFETCH(QString, method);
        QFETCH(QString, answer);
        QFETCH(bool, success);
        // Both parameters are strings, so swapping them would compile: the answer comes first,
        // then the method.
        QCOMPARE(IsCompleteSuccess(answer, method), success);
    }

    void limitedWithRetryCountsDownAndRepeatsTheStep()
    {
        ChainFixture f(1);
        // Only the first request is limited; the repeat gets a normal answer.
        f.market.injectFault(Fault::Limited, QStringLiteral("taobao.item.skus.get"), 1);
        BatchChain chain(f.host, sourceOptions());
        QSignalSpy ended(&chain, &CallChain::ended);
        chain.setWorkList(MakeBatches(f.numIids));
        QVERIFY(chain.begin(QStringLiteral("start")));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kWait);

        QCOMPARE(ended.at(0).at(0).value<CallChain::EndReason>(), CallChain::EndReason::Completed);
        // The default countdown runs from 30 to 0, and the prefix marks it as caused by a market
        // error.
        QCOMPARE(f.panel1.retryTexts, countdown(QStringLiteral("淘宝错误"), 30));
        QVERIFY(!f.panel1.retryVisible);
        // The count lives in the host and still stands at 1 after the chain has completed.
        QCOMPARE(f.host.failureCounter(), 1);
        QCOMPARE(f.apiRequests(), 2);
        // The repeat asks for the same batch, so the failed step was not taken off the list.
        QCOMPARE(f.market.received()[1].param(QStringLiteral("num_iids")), f.numIids[0]);
        QCOMPARE(chain.handled.size(), 1);
        QVERIFY(f.prompter.shown().isEmpty());
    }

    // Two ways to end at once: a limited call with retry switched off, and an ordinary error even
    // with retry on, since waiting would not cure it. The message joins the chain's failure text
    // and the market's reason.
    void marketErrorEndsTheChain_data()
    {
        QTest::addColumn<bool>("retryOn");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("limited, retry off")
            << false << Fault::Limited << QStringLiteral("下载失败.\r\n错误原因: ") + limitedText();
        QTest::newRow("business error, retry on")
            << true << Fault::BusinessError
            << QStringLiteral("下载失败.\r\n错误原因: Remote service error,isv.item-not-exist,商品不存在");
    }
    void marketErrorEndsTheChain()
    {
        QFETCH(bool, retryOn);
        QFETCH(Fault, fault);
        QFETCH(QString, message);
        ChainFixture f(41);
        // Overrides what the fixture set up, so it has to follow the fixture and precede begin.
        apiConfig().retryOn = retryOn;
        f.market.injectFault(fault, QStringLiteral("taobao.item.skus.get"), 1);
        BatchChain chain(f.host, sourceOptions());
        QSignalSpy ended(&chain, &CallChain::ended);
        chain.setWorkList(MakeBatches(f.numIids));
        QVERIFY(chain.begin(QStringLiteral("start")));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kWait);

        QCOMPARE(ended.at(0).at(0).value<CallChain::EndReason>(), CallChain::EndReason::MarketError);
        QCOMPARE(f.prompter.shown().size(), 1);
        QCOMPARE(f.prompter.shown()[0].text, message);
        QCOMPARE(f.prompter.shown()[0].title, QStringLiteral("提示"));
        QCOMPARE(f.prompter.shown()[0].kind, Prompter::Kind::Error);
        QVERIFY(f.panel1.retryTexts.isEmpty());
        QVERIFY(!f.panel1.visible);
        // The two remaining batches are never sent, and finish() is not called.
        QCOMPARE(f.apiRequests(), 1);
        QCOMPARE(chain.finished, 0);
        QCOMPARE(chain.workList().size(), 3); // the failed batch stays at the head
    }

    void thirtyRetriesShowTheErrorAlone()
    {
        ChainFixture f(1);
        Settings::instance().overrideValue(kRetryCountdown, QStringLiteral("1"));
        // One first try and 30 repeats, so the last of the 31 faults meets the limit and there is
        // no further countdown.
        f.market.injectFault(Fault::Limited, QStringLiteral("taobao.item.skus.get"), 31);
        BatchChain chain(f.host, sourceOptions());
        QSignalSpy ended(&chain, &CallChain::ended);
        chain.setWorkList(MakeBatches(f.numIids));
        // begin refuses to start while either panel is visible.
        f.panel2.visible = false;
        QVERIFY(chain.begin(QStringLiteral("start")));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kWait);

        QCOMPARE(ended.at(0).at(0).value<CallChain::EndReason>(), CallChain::EndReason::RetryLimit);
        QCOMPARE(f.apiRequests(), 31);
        QCOMPARE(f.host.failureCounter(), 30);
        QCOMPARE(f.prompter.shown().size(), 1);
        // At the limit the market's text stands alone, without the failure text that
        // marketErrorEndsTheChain expects in front.
        QCOMPARE(f.prompter.shown()[0].text, limitedText());
        QCOMPARE(f.prompter.shown()[0].title, QStringLiteral("提示"));
        QCOMPARE(f.prompter.shown()[0].kind, Prompter::Kind::Error);
        QVERIFY(!f.panel1.visible && !f.panel2.visible);
    }

    void fiveTransportRetriesThenTheServerMessage()
    {
        ChainFixture f(1);
        // An unusual value, so that the check on the new component cannot pass by chance.
        Settings::instance().overrideValue(kTransportTimeoutMs, QStringLiteral("4321"));
        // One first try and five repeats all fail, which uses up the transport retries exactly.
        f.market.injectFault(Fault::Http500, QStringLiteral("taobao.item.skus.get"), 6);
        BatchChain chain(f.host, sourceOptions());
        QSignalSpy ended(&chain, &CallChain::ended);
        QSignalSpy sent(&chain, &CallChain::requestSent);
        // Kept only to compare addresses. The chain replaces its component, so this pointer must
        // not be followed later.
        const HttpComponent *first = chain.component();
        chain.setWorkList(MakeBatches(f.numIids));
        QVERIFY(chain.begin(QStringLiteral("start")));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kWait);

        QCOMPARE(ended.at(0).at(0).value<CallChain::EndReason>(), CallChain::EndReason::TransportError);
        QCOMPARE(sent.count(), 6);
        // Each countdown shows 30 once, so this counts the countdowns; with 31 texts each that
        // makes 155. The sixth failure starts none.
        QCOMPARE(f.panel1.retryTexts.count(QStringLiteral("重试 = 30")), 5);
        QCOMPARE(f.panel1.retryTexts.size(), 5 * 31);
        QCOMPARE(f.prompter.shown().size(), 1);
        QCOMPARE(f.prompter.shown()[0].text, QStringLiteral("由于淘宝服务器原因,调用淘宝接口失败,请稍候重试."));
        QCOMPARE(f.prompter.shown()[0].title, QStringLiteral("提示"));
        QCOMPARE(f.prompter.shown()[0].kind, Prompter::Kind::Error);
        QVERIFY(!f.panel1.visible && !f.panel2.visible);
        // A fresh component, with the configured time-out and name.
        QVERIFY(chain.component() != first);
        QCOMPARE(chain.component()->timeoutMs(), 4321);
        QCOMPARE(chain.component()->name(), QStringLiteral("WinHTTP_Source"));
    }

    // Refused, stalled and cut connections count as transport failures, and so do answers with
    // status 200 that are not a complete success. Only the stalled row has a short time-out; the
    // others get 3000 ms so that the time-out is not what ends them.
    void singleShotTransportFailureEndsAtOnce_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("timeout");
        QTest::newRow("refused") << Fault::Refuse << QStringLiteral("3000");
        QTest::newRow("stalled past the time-out") << Fault::Stall << QStringLiteral("200");
        QTest::newRow("cut mid answer") << Fault::ResetMidAnswer << QStringLiteral("3000");
        QTest::newRow("proxy page with status 200") << Fault::HtmlPage << QStringLiteral("3000");
        QTest::newRow("answer cut inside a SKU") << Fault::CutInSku << QStringLiteral("3000");
        QTest::newRow("answer cut, length fits") << Fault::TruncatedXml << QStringLiteral("3000");
    }
    void singleShotTransportFailureEndsAtOnce()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, timeout);
        ChainFixture f(3);
        Settings::instance().overrideValue(kTransportTimeoutMs, timeout);
        f.market.injectFault(fault, QStringLiteral("taobao.item.skus.get"), 1);
        BatchChain chain(f.host, listingOptions());
        QSignalSpy ended(&chain, &CallChain::ended);
        const HttpComponent *first = chain.component();
        chain.setWorkList(MakeBatches(f.numIids, 1));
        f.panel1.visible = false;
        QVERIFY(chain.begin(QStringLiteral("start")));
        // Shows that the panel number in the options picks the panel, as listingOptions names the
        // second.
        QVERIFY(f.panel2.visible);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kWait);

        QCOMPARE(ended.at(0).at(0).value<CallChain::EndReason>(), CallChain::EndReason::TransportError);
        QCOMPARE(f.prompter.texts(), QStringList{QStringLiteral("由于淘宝服务器原因,调用淘宝接口失败,请稍候重试.")});
        // The single-shot policy goes straight to the message without any countdown.
        QVERIFY(f.panel2.retryTexts.isEmpty());
        QVERIFY(!f.panel2.visible);
        // Nothing is handed on, not even the cut answers that began correctly.
        QVERIFY(chain.handled.isEmpty());
        QVERIFY(chain.component() != first);
        QCOMPARE(chain.component()->timeoutMs(), timeout.toInt());
    }

    // An item is skipped only when the error is an ordinary one and ignoring is ticked. Platform
    // errors and limited calls end the chain even then.
    void skipPolicy_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<bool>("skips");
        QTest::newRow("ordinary error, ignore ticked") << Fault::BusinessError << true << true;
        QTest::newRow("ordinary error, ignore not ticked") << Fault::BusinessError << false << false;
        QTest::newRow("platform error, ignore ticked") << Fault::IspError << true << false;
        QTest::newRow("limited, ignore ticked") << Fault::Limited << true << false;
    }
    void skipPolicy()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, ignore);
        QFETCH(bool, skips);
        ChainFixture f(3);
        f.market.injectFault(fault, QStringLiteral("taobao.item.skus.get"), 1);
        BatchChain chain(f.host, listingOptions());
        // Set before begin, since the chain asks ignoreErrors() when an error arrives.
        chain.ignore = ignore;
        QSignalSpy ended(&chain, &CallChain::ended);
        // One item per row, so skipping loses exactly the item that failed.
        const QList<WorkItem> rows = MakeBatches(f.numIids, 1);
        chain.setWorkList(rows);
        QVERIFY(chain.begin(QStringLiteral("start")));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kWait);

        if (skips) {
            QCOMPARE(ended.at(0).at(0).value<CallChain::EndReason>(), CallChain::EndReason::Completed);
            // The first row is reported as skipped and the other two are handled as usual, with no
            // message to the user.
            QCOMPARE(chain.skipped, QStringList{rows[0].id});
            QCOMPARE(chain.handled.size(), 2);
            QCOMPARE(chain.handled[0].first, rows[1].id);
            QVERIFY(f.prompter.shown().isEmpty());
        } else {
            QCOMPARE(ended.at(0).at(0).value<CallChain::EndReason>(), CallChain::EndReason::MarketError);
            QVERIFY(chain.skipped.isEmpty());
            QCOMPARE(f.prompter.shown().size(), 1);
            // Only the beginning is compared, because the reason after it differs from fault to
            // fault.
            QVERIFY(f.prompter.lastText().startsWith(QStringLiteral("商品上架失败.\r\n错误原因: ")));
            QCOMPARE(f.apiRequests(), 1);
        }
        QVERIFY(!f.panel2.visible);
    }

    void cancelDuringCountdownEndsWithoutARequest()
    {
        ChainFixture f(41);
        int refreshed = 0;
        // Registers what the host calls after a cancel on panel 1; the counter shows that it runs
        // just once.
        f.host.setCancelRefresh(1, [&] { ++refreshed; });
        f.market.injectFault(Fault::Limited, QStringLiteral("taobao.item.skus.get"), 1);
        f.panel1.onRetryText = [&](const QString &text) {
            // Cancels at the very first text, with the whole countdown still ahead.
            if (text == QStringLiteral("淘宝错误重试 = 30"))
                f.host.cancel(1);
        };
        BatchChain chain(f.host, sourceOptions());
        QSignalSpy ended(&chain, &CallChain::ended);
        chain.setWorkList(MakeBatches(f.numIids));
        QVERIFY(chain.begin(QStringLiteral("start")));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kWait);

        QCOMPARE(ended.at(0).at(0).value<CallChain::EndReason>(), CallChain::EndReason::Cancelled);
        QCOMPARE(f.panel1.retryTexts, countdown(QStringLiteral("淘宝错误"), 30)); // it still ran out
        // Just the limited request. The repeat due after the countdown is not sent.
        QCOMPARE(f.apiRequests(), 1);
        QCOMPARE(refreshed, 1);
        QVERIFY(!f.panel1.visible);
        // The flag is cleared when the chain ends; if it stayed set it would cancel the next
        // chain.
        QVERIFY(!f.host.cancelFlag());
        QVERIFY(f.prompter.shown().isEmpty());
        QCOMPARE(chain.finished, 0);
    }

    void answerAfterCancelGoesToTheItemItWasSentFor()
    {
        ChainFixture f(41);
        BatchChain chain(f.host, sourceOptions());
        QSignalSpy ended(&chain, &CallChain::ended);
        const QList<WorkItem> batches = MakeBatches(f.numIids);
        // requestSent comes while the answer is still under way, so both the cancel and the new
        // list fall between request and answer.
        connect(&chain, &CallChain::requestSent, this, [&] {
            f.host.cancel(1);
            // The list is rebuilt meanwhile (a reload); the answer must not
            // land on what is first now.
            chain.setWorkList({batches[2], batches[1]});
        });
        chain.setWorkList(batches);
        QVERIFY(chain.begin(QStringLiteral("start")));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kWait);

        // The chain still ends as cancelled, although the late answer was handled first.
        QCOMPARE(ended.at(0).at(0).value<CallChain::EndReason>(), CallChain::EndReason::Cancelled);
        QCOMPARE(chain.handled.size(), 1);
        QCOMPARE(chain.handled[0].first, batches[0].id);
        // The content is checked along with the id, so the answer really belongs to the first
        // batch.
        QVERIFY(chain.handled[0].second.contains(batches[0].numIids.first()));
        QCOMPARE(f.apiRequests(), 1);
    }

    void startIsRefusedWhileAPanelIsVisible()
    {
        ChainFixture f(1);
        // The chain uses panel 1, so this shows that the other panel blocks a start as well.
        f.panel2.visible = true;
        BatchChain chain(f.host, sourceOptions());
        QSignalSpy sent(&chain, &CallChain::requestSent);
        chain.setWorkList(MakeBatches(f.numIids));
        QVERIFY(!chain.canStart());
        QVERIFY(!chain.begin(QStringLiteral("start")));
        QVERIFY(!f.panel1.visible);
        // A refused start leaves the panel untouched, without even a first caption.
        QVERIFY(f.panel1.captions.isEmpty());

        // A running chain keeps every other start out.
        f.panel2.visible = false;
        // The stalled answer keeps the request in flight for the rest of the test.
        f.market.injectFault(Fault::Stall, QStringLiteral("taobao.item.skus.get"), 1);
        QVERIFY(chain.begin(QStringLiteral("start")));
        // Uses the other panel and its own component, and is still refused because both chains
        // share the host.
        BatchChain other(f.host, listingOptions());
        other.setWorkList(MakeBatches(f.numIids));
        QVERIFY(!other.begin(QStringLiteral("start")));
        // Waits until the request has reached the server, so that the cancel below really meets a
        // call in flight.
        QTRY_COMPARE_WITH_TIMEOUT(f.market.received().size(), 1, kWait);
        QCOMPARE(sent.count(), 1);

        // Cancelled with the request still in flight: the component is busy,
        // so a restart is refused instead of hanging.
        f.host.cancel(1);
        QVERIFY(!chain.canStart());
        QVERIFY(!chain.begin(QStringLiteral("again")));
        QCOMPARE(sent.count(), 1);
    }

    void busyComponentRefusesAndSendsNothing()
    {
        ChainFixture f(1);
        // Keeps the first request open, so the component stays busy until abort().
        f.market.injectFault(Fault::Stall);
        HttpComponent component(QString::fromLatin1(kComponentUpload));
        QSignalSpy done(&component, &HttpComponent::done);
        const ApiRequest request = BuildItemSkusGet(f.numIids[0]);
        QVERIFY(component.start(request));
        QVERIFY(component.isBusy());
        // A different item number, so the check on the received request can tell which of the two
        // was sent.
        QVERIFY(!component.start(BuildItemSkusGet(QStringLiteral("1"))));
        QTRY_COMPARE_WITH_TIMEOUT(f.market.received().size(), 1, kWait);
        // Gives a second request, had one been sent, the chance to arrive before the count is
        // taken again.
        QCoreApplication::processEvents();
        QCOMPARE(f.market.received().size(), 1);
        QCOMPARE(f.market.received()[0].param(QStringLiteral("num_iids")), f.numIids[0]);
        // Aborting frees the component at once and emits no done(), so a caller that aborts must
        // not wait for that signal.
        component.abort();
        QVERIFY(!component.isBusy());
        QCOMPARE(done.count(), 0);
    }
};

YQ_REGISTER_TEST(TestCallChain)
#include "tst_callchain.moc"
