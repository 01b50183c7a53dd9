/*
 * Checks the ready-made demo shops from the user's side. One test writes the printed settings to
 * an INI file, reads them back through QSettings and uses the values it finds there, not the
 * market object's own, to sign a request to the running gateway. It then compares the two shops
 * directly in memory, matching seller SKU codes against supplier barcodes. The other test adds the
 * damaged titles before the market starts and follows one of them from the stored item into the
 * gateway's answer.
 */
#include "SampleShops.h"
#include "Fixture.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "TestMain.h"

using namespace sbxtest;
using namespace yq::sandbox;

class TestSandboxSampleShops : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // What a new user tries: the printed settings reach the gateway with the
    // printed session, and every seller SKU code is found as a supplier barcode.
    void printedConfigurationReachesTheSampleShops()
    {
        Marketplace market;
        addSampleShops(market);
        QVERIFY(market.start());
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("yunque.ini"));
        {
            // The inner scope destroys the QFile, which flushes and closes it, before QSettings
            // opens the same path. Without it the settings could be read from an empty or partly
            // written file.
            QFile file(ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(sampleConfig(market.port()).toUtf8());
        }
        QSettings settings(ini, QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("marketplace/gateway_url")).toString(), market.gatewayUrl());
        QCOMPARE(settings.value(QStringLiteral("relay/fallback_address")).toString(), market.relayAddress());
        QCOMPARE(settings.value(QStringLiteral("maker/base_url")).toString(), market.baseUrl());
        QCOMPARE(settings.value(QStringLiteral("marketplace/container_url")).toString(),
                 market.baseUrl() + QStringLiteral("/container"));
        // The request below is signed with the builtin2 pair, while builtin1 is only compared with
        // the market's own key. A good answer therefore shows that the gateway accepts the second
        // printed pair too.
        const QString key = settings.value(QStringLiteral("apikey/builtin2_key")).toString();
        const QString secret = settings.value(QStringLiteral("apikey/builtin2_secret")).toString();
        QCOMPARE(settings.value(QStringLiteral("apikey/builtin1_key")).toString(), market.appKey());

        const Shop &seller = market.shop(QString::fromUtf8(kSellerNick));
        QStringList ids;
        for (const Item &item : seller.items)
            ids << item.numIid;
        // One request carries the whole id list, so the list's size is checked before it is
        // joined.
        QVERIFY(ids.size() >= 6 && ids.size() <= 20);
        QNetworkAccessManager nam;
        const Params ask{{QStringLiteral("fields"), QStringLiteral("num_iid,sku.outer_id")},
                         {QStringLiteral("num_iids"), ids.join(QLatin1Char(','))}};
        const QString answer = post(nam, settings.value(QStringLiteral("marketplace/gateway_url")).toString(),
                                    signedBody(common(QStringLiteral("taobao.items.seller.list.get"), key,
                                                      QString::fromLatin1(kSampleSellerSession))
                                                   + ask,
                                               secret))
                                   .text();
        // One item element per requested id: an error answer or a missing item makes the counts
        // differ.
        QCOMPARE(answer.count(QLatin1String("<item>")), ids.size());
        QVERIFY(sampleConfig(market.port()).contains(QString::fromLatin1(kSampleSellerSession)));

        QSet<QString> barcodes;
        for (const Item &item : market.shop(QString::fromUtf8(kSupplierNick)).items)
            for (const Sku &s : item.skus)
                barcodes.insert(s.barcode);
        // Counts the codes compared, because the loops would also pass if no seller item had a
        // SKU.
        int codes = 0;
        for (const Item &item : seller.items) {
            for (const Sku &s : item.skus) {
                QVERIFY2(barcodes.contains(s.outerId), qPrintable(s.outerId));
                ++codes;
            }
        }
        QVERIFY(codes > 0);
        // The samples must also include an item without SKUs, so that both kinds of item are there
        // to try.
        QVERIFY(std::any_of(seller.items.begin(), seller.items.end(), [](const Item &i) { return i.skus.isEmpty(); }));
    }

    // --damaged-titles: one title of each shop carries the characters as typed.
    void damagedTitlesGoOutAsTyped()
    {
        Marketplace market;
        addSampleShops(market);
        addDamagedTitles(market);
        QVERIFY(market.start());
        for (const char *nick : {kSupplierNick, kSellerNick}) {
            const Shop &shop = market.shop(QString::fromUtf8(nick));
            // Takes the second entry in the container's order, so each shop needs at least two
            // items.
            const Item &damaged = std::next(shop.items.begin()).value();
            QVERIFY(damaged.textsAsEntered);
            // The title holds a real vertical tab followed by the entity texts as plain
            // characters. The hex escape ends at the ampersand, which is no hex digit.
            QVERIFY2(damaged.title.contains(QStringLiteral("\x0B&#11;&nbsp;")), qPrintable(damaged.title));
        }
        QNetworkAccessManager nam;
        const Item &mine = std::next(market.shop(QString::fromUtf8(kSellerNick)).items.begin()).value();
        const Params ask{{QStringLiteral("fields"), QStringLiteral("title")},
                         {QStringLiteral("num_iids"), mine.numIid}};
        const QString answer = post(nam, market.gatewayUrl(),
                                    signedBody(common(QStringLiteral("taobao.items.seller.list.get"), market.appKey(),
                                                      QString::fromLatin1(kSampleSellerSession))
                                                   + ask,
                                               market.appSecret()))
                                   .text();
        // The stored title is put between the tags with no escaping, so an answer that turned &
        // into &amp; would fail here.
        QVERIFY2(answer.contains(QStringLiteral("<title>") + mine.title + QStringLiteral("</title>")),
                 qPrintable(answer));
    }
};

YQ_REGISTER_TEST(TestSandboxSampleShops)
#include "tst_sampleshops.moc"
