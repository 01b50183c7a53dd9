#pragma once

// A data folder as the desktop program leaves it after setting up a shop:
// the sample shops of the local marketplace, the seller's account with the
// session of its last login kept, the supplier's items ticked as the source,
// the seller's on-sale items as the target, pacing and countdowns shortened in
// its yunque.ini. yunque-sync runs on it as a process of its own; the test's
// event loop keeps the marketplace answering meanwhile.

#include "SampleShops.h"
#include "TempDataDir.h"
#include "TestDb.h"

#include "Marketplace.h"
#include "accounts/AppKeyConfig.h"
#include "accounts/SessionKeys.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Settings.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace synctest {

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
    // The last line written to standard error: the reason of a failed run.
    QString lastError() const
    {
        const QStringList lines = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last();
    }
};

struct Fixture {
    yq::test::TempDataDir dir;
    yq::sandbox::Marketplace market;
    std::unique_ptr<yq::Database> db;

    static QString seller() { return QString::fromUtf8(yq::sandbox::kSellerNick); }
    static QString supplier() { return QString::fromUtf8(yq::sandbox::kSupplierNick); }

    Fixture()
    {
        market.start();
        yq::sandbox::addSampleShops(market);
        QFile ini(dir.filePath(QStringLiteral("yunque.ini")));
        if (ini.open(QIODevice::WriteOnly)) {
            const QString base = market.baseUrl();
            ini.write(QStringLiteral("[marketplace]\ngateway_url=%1/router/rest\n"
                                     "[apikey]\nbuiltin1_key=%2\nbuiltin1_secret=%3\n"
                                     // Nothing listens there: the desktop fetches no tips.
                                     "[maker]\nbase_url=http://127.0.0.1:1\n"
                                     "[api]\npace_source_ms=0\npace_target_list_ms=0\npace_update_ms=0\n"
                                     "retry_tick_ms=0\ntransport_timeout_ms=3000\n")
                          .arg(base, market.appKey(), market.appSecret())
                          .toUtf8());
            ini.close();
        }
        // This process keeps secrets for the folder as the desktop would.
        yq::Settings::instance().load(dir.path());

        db = yq::test::migratedDb(dir.filePath(QStringLiteral("TBData.db")));
        yq::AppKeyRecord keys;
        keys.relayOn = false;
        yq::SaveAppKeyRecord(*db, keys);
        db->prepare(QStringLiteral("insert into _Account (UserName, Password, remark) values (?, '', '')"))
            .bindAll(seller())
            .exec();
        yq::SetParameter(*db, yq::nm::SelectedAccount, seller());

        const qint64 sourceGroup =
            db->scalar(QStringLiteral("select Uniqid from TB_Groups where Tag=0 limit 1")).toLongLong();
        const qint64 targetGroup =
            db->scalar(QStringLiteral("select Uniqid from TB_Groups where Tag=1 limit 1")).toLongLong();
        for (const yq::sandbox::Item &item : market.shop(supplier()).items)
            addEntry(0, sourceGroup, item.numIid, item.title, QString(), item.outerId.toLower());
        for (const yq::sandbox::Item &item : market.shop(seller()).items)
            if (item.approveStatus == QLatin1String("onsale"))
                addEntry(1, targetGroup, item.numIid, item.title, item.outerId, QString());
        keepSession(market.issueSession(seller(), {QStringLiteral("item,usergrade")}));
    }

    // An entry of the URL list as the desktop's list windows leave it: the
    // target's item outer id as the shop's item list gives it, the source's
    // cut from its title.
    void addEntry(int tag, qint64 group, const QString &numIid, const QString &title, const QString &outerId,
                  const QString &outerId2)
    {
        db->prepare(QStringLiteral("insert into TB_URL (uGroup, num_iid, title, outer_id, outer_id2, bCheck, Tag) "
                                   "values (?,?,?,?,?,1,?)"))
            .bindAll(group, numIid, title, outerId, outerId2, tag)
            .exec();
    }

    // What the desktop's login leaves for the account.
    void keepSession(const QString &key) { QVERIFY(yq::RememberSessionKey(*db, seller(), key)); }

    QString program() const { return QStringLiteral(YUNQUE_SYNC_PATH); }

    // Runs yunque-sync on the folder (with `args` after --data-dir) and waits for it.
    Result run(const QStringList &args, const QString &dataDir = QString())
    {
        QProcess p;
        p.setProgram(program());
        p.setArguments(QStringList{QStringLiteral("--data-dir"), dataDir.isEmpty() ? dir.path() : dataDir} + args);
        QSignalSpy finished(&p, &QProcess::finished);
        p.start();
        Result r;
        if (!p.waitForStarted(10000))
            return r;
        // The marketplace answers from this event loop.
        if (!finished.wait(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // The seller's on-sale SKUs as "sku_id=quantity".
    QStringList sellerQuantities()
    {
        QStringList out;
        for (const yq::sandbox::Item &item : market.shop(seller()).items)
            if (item.approveStatus == QLatin1String("onsale"))
                for (const yq::sandbox::Sku &sku : item.skus)
                    out << sku.skuId + QLatin1Char('=') + QString::number(sku.quantity);
        return out;
    }
    // The same as the supplier's matching SKUs would make them.
    QStringList supplierQuantitiesForSeller()
    {
        QStringList out;
        for (const yq::sandbox::Item &mine : market.shop(seller()).items) {
            if (mine.approveStatus != QLatin1String("onsale"))
                continue;
            for (const yq::sandbox::Item &theirs : market.shop(supplier()).items) {
                if (theirs.outerId != mine.outerId)
                    continue;
                for (const yq::sandbox::Sku &sku : mine.skus)
                    for (const yq::sandbox::Sku &s : theirs.skus)
                        if (s.properties == sku.properties)
                            out << sku.skuId + QLatin1Char('=') + QString::number(s.quantity);
            }
        }
        return out;
    }
    int gatewayCalls(const QString &method) const
    {
        int n = 0;
        for (const auto &r : market.received())
            n += r.param(QStringLiteral("method")) == method ? 1 : 0;
        return n;
    }
};

} // namespace synctest
