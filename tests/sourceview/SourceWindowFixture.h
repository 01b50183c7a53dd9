#pragma once

// A shown main window on a fresh database, a started local marketplace with a
// supplier's shop, the API configured for it (the session set directly), and
// pacing and countdowns shortened.

#include "api/ApiConfig.h"
#include "api/CallChain.h"
#include "api/HttpComponent.h"
#include "app/DesktopServices.h"
#include "app/MainWindow.h"
#include "app/ShellSettings.h"
#include "source/SourceViewController.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/ScriptedPrompter.h"

#include "Marketplace.h"
#include "TempDataDir.h"

#include <QTest>
#include <QTimer>

#include <memory>

namespace sourcetest {

class RecordingDesktop : public yq::DesktopServices {
public:
    void openUrl(const QUrl &url) override { urls << url; }
    void startDetached(const QString &, const QStringList &) override {}
    void quitApplication() override {}
    QList<QUrl> urls;
};

struct SourceWindowFixture {
    yq::test::TempDataDir dir;
    std::unique_ptr<yq::Database> db;
    yq::ScriptedPrompter prompter;
    RecordingDesktop desktop;
    yq::sandbox::Marketplace market;
    std::unique_ptr<yq::MainWindow> window;
    qint64 sourceGroup = 0;

    static QString supplier() { return QStringLiteral("供货商"); }
    static QString seller() { return QStringLiteral("我的店"); }

    SourceWindowFixture()
    {
        yq::Settings &s = yq::Settings::instance();
        s.overrideValue(yq::kMakerBaseUrl, QStringLiteral("http://127.0.0.1:1"));
        s.overrideValue(yq::kTipsDelayMs, QStringLiteral("3600000"));
        s.overrideValue(yq::kPaceSourceMs, QStringLiteral("0"));
        s.overrideValue(yq::kRetryTickMs, QStringLiteral("0"));
        s.overrideValue(yq::kTransportTimeoutMs, QStringLiteral("3000"));
        db = yq::Database::open(dir.filePath(QStringLiteral("TBData.db")));
        yq::CreateBaseTables(*db);
        yq::RunMigration(*db);
        db->exec(QStringLiteral("insert into TB_Groups (GroupName, Tag) values ('源组', 0)"));
        sourceGroup = db->lastInsertRowId();
        yq::DesktopServices::install(&desktop);
        market.start();

        window = std::make_unique<yq::MainWindow>(*db, prompter);
        window->show();
        auto *timerShow = window->findChild<QTimer *>(QStringLiteral("_TimerShow"));
        QTRY_VERIFY(timerShow && !timerShow->isActive());

        yq::ApiConfig &c = yq::apiConfig();
        c = yq::ApiConfig();
        c.appKey = market.appKey();
        c.appSecret = market.appSecret();
        c.sessionKey = market.issueSession(seller());
        c.apiUrl = market.gatewayUrl();
        c.apiBase = market.baseUrl();
        c.retryOn = true;
        prompter.clear();
    }
    ~SourceWindowFixture()
    {
        window.reset();
        yq::DesktopServices::install(nullptr);
        yq::Settings::instance().clearOverrides();
    }

    yq::SourceViewController &source() { return window->sourceView(); }

    // A URL entry of the source list; returns its Uniqid.
    qint64 addEntry(const QString &numIid, const QString &title, const QString &outerId,
                    const QString &outerId2 = QString(), bool ticked = true)
    {
        db->prepare(QStringLiteral("insert into TB_URL (uGroup, Tag, bCheck, num_iid, title, detail_url, outer_id, "
                                   "outer_id2) values (?,0,?,?,?,?,?,?)"))
            .bindAll(sourceGroup, ticked ? 1 : 0, numIid, title, QStringLiteral("http://item/") + numIid, outerId,
                     outerId2)
            .exec();
        return db->lastInsertRowId();
    }

    // `count` supplier items, each with a black S and a white M SKU, and
    // their ticked entries (outer ids "A0", "A1", ...).
    QStringList addSupplierItems(int count)
    {
        QStringList numIids;
        yq::sandbox::Shop &shop = market.shop(supplier());
        for (int i = 0; i < count; ++i) {
            const QString numIid = QString::number(5200000000000LL + i);
            yq::sandbox::Item &item = shop.addItem(numIid, QStringLiteral("连衣裙%1").arg(i), QStringLiteral("59.00"));
            item.skus << yq::sandbox::Sku{numIid + QStringLiteral("1"), QStringLiteral("1627207:28341;20509:28314"),
                                          QStringLiteral("1627207:28341:颜色分类:黑色;20509:28314:尺码:S"), i,
                                          QStringLiteral("59.50"), QString(), QStringLiteral("BC%1-S").arg(i)};
            item.skus << yq::sandbox::Sku{numIid + QStringLiteral("2"), QStringLiteral("1627207:28320;20509:28315"),
                                          QStringLiteral("1627207:28320:颜色分类:白色;20509:28315:尺码:M"), 100 + i,
                                          QStringLiteral("60.00"), QString(), QStringLiteral("BC%1-M").arg(i)};
            item.recount();
            addEntry(numIid, QStringLiteral("源标题%1").arg(i), QStringLiteral("A%1").arg(i));
            numIids << numIid;
        }
        return numIids;
    }

    QList<yq::sandbox::ReceivedRequest> skuRequests() const
    {
        QList<yq::sandbox::ReceivedRequest> out;
        for (const auto &r : market.received())
            if (r.param(QStringLiteral("method")) == QLatin1String("taobao.item.skus.get"))
                out << r;
        return out;
    }
};

} // namespace sourcetest
