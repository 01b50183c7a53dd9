// The association key over both downloads, as a seller meets it: a supplier's
// item and the seller's copy of it with the same property shape, downloaded
// through the window's commands in either download mode, are matched SKU by
// SKU.

#include "../gui/ShellFixture.h"
#include "MarketFixture.h"
#include "TestMain.h"

#include "accounts/Accounts.h"
#include "api/ApiConfig.h"
#include "api/CallChain.h"
#include "matching/MatchedRowsModel.h"
#include "matching/MatchedViewController.h"
#include "source/SourceDownload.h"
#include "source/SourceViewController.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"

#include "Marketplace.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

using namespace yq;
using namespace yq::test;

namespace {

const QString kSupplier = QStringLiteral("供货商");
const QString kSeller = QStringLiteral("myshop");

// The two SKUs of an item: property ids and names.
struct Shape {
    // The same index in both arrays means the same SKU. The names repeat the ids and add the
    // readable property and value.
    QString properties[2];
    QString names[2];
};

// Any name other than "colour" or "size" yields the combined shape, so a misspelt name in the data
// rows would not be reported.
Shape shapeNamed(const QString &name)
{
    if (name == QLatin1String("colour"))
        return {{QStringLiteral("1627207:28341"), QStringLiteral("1627207:28320")},
                {QStringLiteral("1627207:28341:颜色分类:黑色"), QStringLiteral("1627207:28320:颜色分类:白色")}};
    if (name == QLatin1String("size"))
        return {{QStringLiteral("20509:28314"), QStringLiteral("20509:28315")},
                {QStringLiteral("20509:28314:尺码:S"), QStringLiteral("20509:28315:尺码:M")}};
    return {{QStringLiteral("1627207:28341;20509:28314"), QStringLiteral("1627207:28320;20509:28315")},
            {QStringLiteral("1627207:28341:颜色分类:黑色;20509:28314:尺码:S"),
             QStringLiteral("1627207:28320:颜色分类:白色;20509:28315:尺码:M")}};
}

void addItem(sandbox::Shop &shop, const QString &numIid, const QString &outerId, const Shape &shape, int num)
{
    sandbox::Item &item = shop.addItem(numIid, QStringLiteral("连衣裙"), QStringLiteral("59.00"), 0, outerId);
    // The SKU id is the item id with 1 or 2 appended, and the second SKU has one piece more: num 8
    // gives quantities 8 and 9. The difference lets the test tell the two SKUs apart.
    for (int i = 0; i < 2; ++i)
        item.skus << sandbox::Sku{numIid + QString::number(i + 1), shape.properties[i], shape.names[i], num + i,
                                  QStringLiteral("59.00")};
    // Has to follow the loop, so that the item's own figures take in both SKUs.
    item.recount();
}

void addEntry(Database &db, int tag, const QString &numIid, const QString &outerId)
{
    // The tag keeps the two lists apart: the test uses 0 for the supplier's items and 1 for the
    // seller's own. Each entry is inserted already checked.
    db.prepare(QStringLiteral("insert into TB_URL (Tag, bCheck, num_iid, title, outer_id) values (?,1,?,'',?)"))
        .bindAll(qint64(tag), numIid, outerId)
        .exec();
}

} // namespace

class TestKeyShapes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Drops the sandbox's key, secret and session after each data row, as every row starts a
    // marketplace of its own.
    void cleanup() { apiConfig() = ApiConfig(); }

    void bothSidesMatchInBothModes_data()
    {
        QTest::addColumn<bool>("simpleSku");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QStringList>("shown"); // colour|size of each matched row
        // The separator stays when one side is missing, so "黑色|" means a colour without a size and
        // "|S" a size without a colour. A value that landed in the wrong column would therefore
        // fail.
        const QStringList colourOnly{QStringLiteral("黑色|"), QStringLiteral("白色|")};
        const QStringList sizeOnly{QStringLiteral("|S"), QStringLiteral("|M")};
        const QStringList both{QStringLiteral("黑色|S"), QStringLiteral("白色|M")};
        // Two modes times three shapes make six rows, and the expected result depends on the shape
        // alone.
        for (bool simple : {true, false}) {
            const QByteArray mode = simple ? "simple SKU mode, " : "full item mode, ";
            QTest::newRow(mode + "colour only") << simple << QStringLiteral("colour") << colourOnly;
            QTest::newRow(mode + "size only") << simple << QStringLiteral("size") << sizeOnly;
            QTest::newRow(mode + "colour and size") << simple << QStringLiteral("both") << both;
        }
    }
    void bothSidesMatchInBothModes()
    {
        QFETCH(bool, simpleSku);
        QFETCH(QString, shape);
        QFETCH(QStringList, shown);

        ShellFixture shell;
        sandbox::Marketplace market;
        QVERIFY(market.start());
        // Shortens the pauses of both downloads, which would otherwise count against the 20-second
        // waits below.
        shortenCalls({kPaceSourceMs, kPaceTargetListMs});
        AccountEditor editor(*shell.db, shell.prompter);
        editor.beginNew();
        QCOMPARE(editor.save(kSeller, QStringLiteral("pw"), QString()), AccountEditor::Field::None);
        // The account has to be saved before it can be selected, and selected before the window is
        // shown, which takes its account box from this parameter.
        SetParameter(*shell.db, nm::SelectedAccount, kSeller);
        // The supplier's item has no outer id of its own. The link to the seller's item comes from
        // the entry added next, which gives it "K1".
        addItem(market.shop(kSupplier), QStringLiteral("5200000000001"), QString(), shapeNamed(shape), 8);
        addEntry(*shell.db, 0, QStringLiteral("5200000000001"), QStringLiteral("K1"));
        // Quantities 3 and 4 against the supplier's 8 and 9 differ by 5 when the SKUs are paired
        // correctly. Crossed pairs would give 9 - 3 = 6 and 8 - 4 = 4.
        addItem(market.shop(kSeller), QStringLiteral("6200000000001"), QStringLiteral("K1"), shapeNamed(shape), 3);
        // The shop list download records the seller's own outer id in the entry.
        addEntry(*shell.db, 1, QStringLiteral("6200000000001"), QStringLiteral("K1"));

        MainWindow &window = shell.show();
        QTRY_COMPARE(window.accountBox()->currentText(), kSeller);
        // Stands in for a login: the key, the secret and a session issued by the sandbox go
        // straight into the global configuration, and both downloads use it.
        ApiConfig &c = apiConfig();
        c.appKey = market.appKey();
        c.appSecret = market.appSecret();
        c.sessionKey = market.issueSession(kSeller);
        c.apiUrl = market.gatewayUrl();
        c.apiBase = market.baseUrl();
        c.relayOn = false;
        window.simpleSkuBox()->setChecked(simpleSku);

        QSignalSpy sourceEnded(&window.sourceView().download(), &CallChain::ended);
        // The command is disabled without a login, and triggering a disabled QAction does nothing,
        // so it is enabled by hand.
        window.command(QStringLiteral("_FromDownload"))->setEnabled(true);
        window.command(QStringLiteral("_FromDownload"))->trigger();
        // The target download below reads what this one leaves behind, so it must not start before
        // the chain has ended.
        QTRY_COMPARE_WITH_TIMEOUT(sourceEnded.count(), 1, 20000);
        QCOMPARE(shell.db->scalar(QStringLiteral("select count(*) from TB_Source")).toInt(), 2);

        window.command(QStringLiteral("actDownloadObject"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(shell.prompter.lastText(),
                                  QStringLiteral("完成\"使用目标店铺配置下载目标店铺宝贝列表\",请确认."), 20000);
        // One row for each of the seller's two SKUs. Checking both tables before the match shows
        // whether a failure lies in a download or in the pairing.
        QCOMPARE(shell.db->scalar(QStringLiteral("select count(*) from TB_Object")).toInt(), 2);

        const MatchedRowsModel &model = window.matchedView().model();
        QStringList rows;
        for (int r = 0; r < model.rowCount(); ++r)
            rows << model.text(r, MatchedRows::Color) + QLatin1Char('|') + model.text(r, MatchedRows::Sku);
        // Both lists are sorted because the order of the matched rows is not under test.
        rows.sort();
        shown.sort();
        QCOMPARE(rows, shown);
        // Each SKU found its own partner: 3 -> 8, 4 -> 9.
        for (int r = 0; r < model.rowCount(); ++r)
            QCOMPARE(model.text(r, MatchedRows::NewQuantity).toInt() - model.text(r, MatchedRows::Quantity).toInt(), 5);
    }
};

// The test runner finds the class through this line; without it the file would compile but the six
// rows would not run.
YQ_REGISTER_TEST(TestKeyShapes)
#include "tst_keyshapes.moc"
