#pragma once

// A shown main window on a fresh database, a started local marketplace with a
// supplier's shop, the API configured for it (the session set directly), and
// pacing and countdowns shortened.

#include "source/SourceViewController.h"

#include "WindowFixture.h"

namespace sourcetest {

struct SourceWindowFixture : yq::test::WindowFixture {
    qint64 sourceGroup = 0;

    static QString supplier() { return QStringLiteral("供货商"); }
    static QString seller() { return QStringLiteral("我的店"); }

    SourceWindowFixture()
    {
        yq::test::shortenCalls({yq::kPaceSourceMs});
        db->exec(QStringLiteral("insert into TB_Groups (GroupName, Tag) values ('源组', 0)"));
        sourceGroup = db->lastInsertRowId();
        showWindow();
        signIn(seller());
        prompter.clear();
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
            item.skus << yq::sandbox::Sku{numIid + QStringLiteral("1"),
                                          QStringLiteral("1627207:28341;20509:28314"),
                                          QStringLiteral("1627207:28341:颜色分类:黑色;20509:28314:尺码:S"),
                                          i,
                                          QStringLiteral("59.50"),
                                          QString(),
                                          QStringLiteral("BC%1-S").arg(i)};
            item.skus << yq::sandbox::Sku{numIid + QStringLiteral("2"),
                                          QStringLiteral("1627207:28320;20509:28315"),
                                          QStringLiteral("1627207:28320:颜色分类:白色;20509:28315:尺码:M"),
                                          100 + i,
                                          QStringLiteral("60.00"),
                                          QString(),
                                          QStringLiteral("BC%1-M").arg(i)};
            item.recount();
            addEntry(numIid, QStringLiteral("源标题%1").arg(i), QStringLiteral("A%1").arg(i));
            numIids << numIid;
        }
        return numIids;
    }

    QList<yq::sandbox::ReceivedRequest> skuRequests() const { return requests(QStringLiteral("taobao.item.skus.get")); }
};

} // namespace sourcetest
