#pragma once

// A shown main window on a fresh database and a started local marketplace:
// a supplier's shop with two items (a black S and a white M SKU each), their
// ticked source entries, the seller's shop "我的店" holding the same four
// SKUs with other quantities, its TB_Object rows, the account selected and
// its session set, the upload command enabled (what a login leaves), and
// every pacing, countdown and plan minute shortened.

#include "accounts/Accounts.h"
#include "plan/PlanTray.h"
#include "plan/SyncPlan.h"
#include "source/SourceViewController.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "updates/MarketUpdates.h"

#include "WindowFixture.h"

#include <QAction>
#include <QComboBox>

namespace plantest {

struct PlanFixture : yq::test::WindowFixture {
    static QString supplier() { return QStringLiteral("供货商"); }
    static QString seller() { return QStringLiteral("我的店"); }
    // Supplier quantities of the four SKUs, in the order of sellerSkus().
    static QList<int> supplierQuantities() { return {3, 100, 4, 101}; }
    static QStringList sellerSkus()
    {
        return {QStringLiteral("60001"), QStringLiteral("60002"), QStringLiteral("60101"), QStringLiteral("60102")};
    }

    // ticksPerMinute: plan timer ticks of one interval minute (1 ms each),
    // or 0 for a timer that never fires by itself (tests tick by hand, 60
    // ticks a minute). notificationArea: whether the desktop offers a tray.
    explicit PlanFixture(int ticksPerMinute = 4, bool notificationArea = true)
    {
        yq::SetTrayAvailability([notificationArea] { return notificationArea; });
        yq::test::shortenCalls({yq::kPaceSourceMs, yq::kPaceUpdateMs});
        yq::Settings &s = yq::Settings::instance();
        s.overrideValue(yq::kRetryCountdown, QStringLiteral("1"));
        s.overrideValue(yq::kPlanFrameMs, QStringLiteral("1"));
        if (ticksPerMinute > 0) {
            s.overrideValue(yq::kPlanTickMs, QStringLiteral("1"));
            s.overrideValue(yq::kPlanMinuteMs, QString::number(ticksPerMinute));
        } else {
            s.overrideValue(yq::kPlanTickMs, QStringLiteral("3600000"));
            s.overrideValue(yq::kPlanMinuteMs, QString::number(3600000LL * 60));
        }

        yq::AccountEditor editor(*db, prompter);
        editor.beginNew();
        editor.save(seller(), QStringLiteral("pw"), QString());
        yq::SetParameter(*db, yq::nm::SelectedAccount, seller());
        db->exec(QStringLiteral("insert into TB_Groups (GroupName, Tag) values ('源组', 0)"));
        const qint64 group = db->lastInsertRowId();

        const QList<int> source = supplierQuantities();
        for (int i = 0; i < 2; ++i) {
            const QString numIid = QString::number(5200000000000LL + i);
            auto &item =
                market.shop(supplier()).addItem(numIid, QStringLiteral("连衣裙%1").arg(i), QStringLiteral("59.00"));
            item.skus << yq::sandbox::Sku{numIid + QStringLiteral("1"), QStringLiteral("1627207:28341;20509:28314"),
                                          QStringLiteral("1627207:28341:颜色分类:黑色;20509:28314:尺码:S"),
                                          source[2 * i], QStringLiteral("59.00")};
            item.skus << yq::sandbox::Sku{numIid + QStringLiteral("2"), QStringLiteral("1627207:28320;20509:28315"),
                                          QStringLiteral("1627207:28320:颜色分类:白色;20509:28315:尺码:M"),
                                          source[2 * i + 1], QStringLiteral("59.00")};
            item.recount();
            db->prepare(QStringLiteral("insert into TB_URL (uGroup, Tag, bCheck, num_iid, title, detail_url, outer_id) "
                                       "values (?,0,1,?,?,?,?)"))
                .bindAll(group, numIid, QStringLiteral("源标题%1").arg(i), QStringLiteral("http://item/") + numIid,
                         QStringLiteral("A%1").arg(i))
                .exec();

            // The seller's copy: quantity 1 everywhere, so every row differs.
            const QString own = QString::number(6000 + 10 * i);
            auto &mine = market.shop(seller()).addItem(own, QStringLiteral("宝贝%1").arg(i), QStringLiteral("89.00"));
            const char *colours[] = {"黑色", "白色"};
            const char *sizes[] = {"S", "M"};
            for (int k = 0; k < 2; ++k) {
                const QString skuId = own + QString::number(k + 1);
                mine.skus << yq::sandbox::Sku{skuId, QStringLiteral("1:%1").arg(k), QStringLiteral("1:%1").arg(k), 1,
                                              QStringLiteral("89.00")};
                db->prepare(
                      QStringLiteral("insert into TB_Object (UserID, title, outer_id, color, sku, num, price, "
                                     "bcheck, approve_status, num_iid, sku_id) values (?,?,?,?,?,1,89,0,'onsale',?,?)"))
                    .bindAll(seller(), QStringLiteral("宝贝%1").arg(i), QStringLiteral("A%1").arg(i),
                             QString::fromUtf8(colours[k]), QString::fromUtf8(sizes[k]), own, skuId)
                    .exec();
            }
            mine.recount();
        }

        showWindow();
        QTRY_COMPARE(window->accountBox()->currentText(), seller());

        signIn(seller());
        window->command(QStringLiteral("_Upload"))->setEnabled(true);
        prompter.clear();
    }
    ~PlanFixture() { yq::SetTrayAvailability({}); }

    yq::SyncPlan &plan() const { return *window->findChild<yq::SyncPlan *>(QStringLiteral("SyncPlan")); }
    yq::SourceDownload &download() const { return window->sourceView().download(); }
    yq::StockUpload &upload() const
    {
        return window->findChild<yq::MarketUpdates *>(QStringLiteral("MarketUpdates"))->stockUpload();
    }

    void setSteps(const QString &interval, bool download, bool upload)
    {
        yq::SetParameter(*db, yq::nm::PlanInterval, interval);
        yq::SetParameter(*db, yq::nm::PlanDownload, download ? QStringLiteral("1") : QStringLiteral("0"));
        yq::SetParameter(*db, yq::nm::PlanUpload, upload ? QStringLiteral("1") : QStringLiteral("0"));
    }

    int calls(const QString &method) const { return int(requests(method).size()); }

    QList<int> sellerQuantities()
    {
        QList<int> out;
        for (const QString &skuId : sellerSkus())
            out << market.shop(seller()).item(skuId.left(4))->sku(skuId)->quantity;
        return out;
    }
};

} // namespace plantest
