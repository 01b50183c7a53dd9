/*
 * Fills a local marketplace with two shops holding the same goods, lists their stock, and writes
 * the settings that point a client at the server. One routine builds both shops from constant
 * tables; a flag decides where the SKU codes go and how large the quantities are, so the codes
 * agree across the shops. The shops live in the marketplace, and the damaging and listing routines
 * find them again by nick, so they are of use only after the shops were added. The settings text
 * is built from the port and constants.
 */
#include "SampleShops.h"

#include "Marketplace.h"
#include "ShopPages.h"
#include "UpdaterPages.h"

#include <QStringList>

namespace yq::sandbox {

namespace {

struct SampleItem {
    const char *title;
    const char *code; // article number, also the base of the SKU codes
    int price;
};

// The position of a row is n in fill(), which sets the item number, the 13021751 value id and the
// quantities. Append new rows at the end, since a row put in the middle renumbers those after it.
const SampleItem kItems[] = {
    {"纯棉圆领短袖T恤", "TX1001", 59}, {"修身牛仔长裤", "NZ2002", 129}, {"连帽加绒卫衣", "WY3003", 99},
    {"碎花雪纺连衣裙", "LY4004", 159}, {"轻薄羽绒马甲", "MJ5005", 189}, {"运动休闲短裤", "DK6006", 49},
};
// Each pair is a value id and its name. The last two digits of a colour id go into the SKU code,
// so they must differ between colours.
const char *const kColours[][2] = {{"28341", "黑色"}, {"28320", "白色"}};
const char *const kSizes[][2] = {{"28314", "S"}, {"28315", "M"}, {"28316", "L"}};

// One shop's copy of the sample items. The supplier shows its SKU codes in
// barcode; the seller keeps the same codes as SKU outer ids (and aliases one colour).
void fill(Shop &shop, const QString &idBase, bool supplier)
{
    int n = 0;
    for (const SampleItem &s : kItems) {
        ++n;
        // Pads n to three digits: idBase 5200000000 and n = 1 give 5200000000001. The ending 099
        // belongs to the item without SKUs below, so the table must stay shorter than 99 rows.
        const QString numIid = idBase + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        const QString code = QString::fromUtf8(s.code);
        // The supplier's titles end with the item's code, as many suppliers'
        // do: "选中项-自动截取标题中商家编码" turns them into the outer ids the
        // seller's items carry, so the two shops match under the default key.
        const QString title =
            supplier ? QString::fromUtf8(s.title) + QLatin1Char(' ') + code : QString::fromUtf8(s.title);
        Item &item = shop.addItem(numIid, title, QString::number(s.price) + QStringLiteral(".00"), 0, code);
        item.propsName = QStringLiteral("20000:3275069:品牌:云鹊样品;13021751:%1:货号:%2").arg(1000 + n).arg(code);
        // Items 2, 4 and 6 get the alias. Their SKU codes stay the same, as these come from the
        // colour id and not from its name.
        if (!supplier && n % 2 == 0)
            item.propertyAlias = QStringLiteral("1627207:28320:象牙白");
        int k = 0;
        for (const auto &c : kColours)
            for (const auto &z : kSizes) {
                ++k;
                Sku sku;
                sku.skuId = numIid + QString::number(k);
                sku.properties = QStringLiteral("1627207:%1;20509:%2").arg(QLatin1String(c[0]), QLatin1String(z[0]));
                // Each property has four fields, the last being the value's name. sampleState()
                // picks that one by position, so the order must stay.
                sku.propertiesName =
                    QStringLiteral("1627207:%1:颜色分类:%2;20509:%3:尺码:%4")
                        .arg(QLatin1String(c[0]), QString::fromUtf8(c[1]), QLatin1String(z[0]), QLatin1String(z[1]));
                // Colour 28341 and size M of TX1001 give TX1001-41M.
                const QString skuCode =
                    code + QStringLiteral("-%1%2").arg(QLatin1String(c[0]).right(2), QLatin1String(z[1]));
                // The remainders keep supplier stock within 0 to 39 and seller stock within 0 to
                // 9. For n = 1, k = 1 that is 10 against 2. Some SKUs come out at zero, such as n
                // = 4, k = 4 at the supplier (40 % 40).
                sku.quantity = supplier ? (n * 7 + k * 3) % 40 : (n + k) % 10;
                sku.price = item.price;
                if (supplier)
                    sku.barcode = skuCode;
                else
                    sku.outerId = skuCode;
                item.skus << sku;
            }
        item.recount();
    }
    // The one item without SKUs, so no loop and no recount() follow and its quantity is given
    // here.
    Item &plain =
        shop.addItem(idBase + QStringLiteral("099"),
                     supplier ? QStringLiteral("帆布手提袋(均码) BG9009") : QStringLiteral("帆布手提袋(均码)"),
                     QStringLiteral("25.00"), supplier ? 120 : 8, QStringLiteral("BG9009"));
    plain.propsName = QStringLiteral("20000:3275069:品牌:云鹊样品;13021751:1099:货号:BG9009");
}

} // namespace

// The marketplace must already own a ShopPages object, because ShopPages::of() dereferences what
// it finds. The supplier reference is used again after the seller's shop is fetched, which relies
// on shops not moving in their std::map.
void addSampleShops(Marketplace &marketplace)
{
    Shop &supplier = marketplace.shop(QString::fromUtf8(kSupplierNick));
    supplier.password = QString::fromLatin1(kSamplePassword);
    fill(supplier, QStringLiteral("5200000000"), true);
    Shop &seller = marketplace.shop(QString::fromUtf8(kSellerNick));
    seller.password = QString::fromLatin1(kSamplePassword);
    fill(seller, QStringLiteral("6100000000"), false);
    seller.items.first().approveStatus = QStringLiteral("instock");
    marketplace.addSession(QString::fromLatin1(kSampleSellerSession), seller.nick, {QStringLiteral("item,usergrade")});
    // The shop search pages ("搜索添加宝贝链接") list the supplier's items.
    ShopPages::of(marketplace).serveShop(supplier.nick);
}

void addDamagedTitles(Marketplace &marketplace)
{
    for (const char *nick : {kSupplierNick, kSellerNick}) {
        Shop &shop = marketplace.shop(QString::fromUtf8(nick));
        // The step to the second item below needs at least two.
        if (shop.items.size() < 2)
            continue;
        Item &item = std::next(shop.items.begin()).value();
        // The supplier's second title becomes 修身, the inserted pieces, then 牛仔长裤 NZ2002. The title
        // is changed in place, so a second call inserts the pieces once more.
        item.title = item.title.left(2) + QStringLiteral("\x0B&#11;&nbsp;") + item.title.mid(2);
        item.textsAsEntered = true;
    }
}

QString sampleState(Marketplace &marketplace)
{
    QStringList lines;
    for (const char *nick : {kSupplierNick, kSellerNick}) {
        const Shop &shop = marketplace.shop(QString::fromUtf8(nick));
        lines << QStringLiteral("== %1").arg(shop.nick);
        for (const Item &item : shop.items) {
            lines << QStringLiteral("%1  %2  %3  数量 %4%5")
                         .arg(item.numIid, item.title, item.outerId)
                         .arg(item.num)
                         .arg(item.approveStatus == QLatin1String("onsale") ? QString() : QStringLiteral("  (已下架)"));
            QStringList skus;
            for (const Sku &sku : item.skus) {
                QString name;
                // Takes everything from the fourth field on: 1627207:28341:颜色分类:黑色 gives 黑色, and
                // the size part then makes it 黑色S.
                for (const QString &part : sku.propertiesName.split(QLatin1Char(';')))
                    name += part.section(QLatin1Char(':'), 3);
                skus << QStringLiteral("%1 %2").arg(name).arg(sku.quantity);
            }
            if (!skus.isEmpty())
                lines << QStringLiteral("    ") + skus.join(QStringLiteral(", "));
        }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString sampleConfig(quint16 port)
{
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    QStringList lines;
    // A key belongs to the last bracketed section above it, so a new key must go under its own
    // section. The shop and mall domains reach the same port under two host names, which keeps the
    // two values distinct. The public key fits the served signatures only after
    // UpdaterPages::useTestKey(), since those pages start with a random key.
    lines << QStringLiteral("; yunque.ini for the local marketplace (yunque-sandbox --port %1)").arg(port)
          << QStringLiteral("; sample session of %1: %2")
                 .arg(QString::fromUtf8(kSellerNick), QString::fromLatin1(kSampleSellerSession))
          << QStringLiteral("; shops %1 and %2, member password %3")
                 .arg(QString::fromUtf8(kSupplierNick), QString::fromUtf8(kSellerNick),
                      QString::fromLatin1(kSamplePassword))
          << QStringLiteral("[marketplace]") << QStringLiteral("gateway_url=%1/router/rest").arg(base)
          << QStringLiteral("container_url=%1/container").arg(base)
          << QStringLiteral("api_container_url=%1/container").arg(base)
          << QStringLiteral("auth_container_url=%1/container").arg(base)
          << QStringLiteral("login_url=%1/member/login.jhtml").arg(base)
          << QStringLiteral("shop_domain=127.0.0.1:%1").arg(port)
          << QStringLiteral("mall_domain=localhost:%1").arg(port) << QStringLiteral("[relay]")
          << QStringLiteral("fallback_address=127.0.0.1:%1").arg(port) << QStringLiteral("[maker]")
          << QStringLiteral("base_url=%1").arg(base) << QStringLiteral("[update]")
          << QStringLiteral("; the sandbox's TEST key: accepts the updates yunque-sandbox --publish-update signs")
          << QStringLiteral("public_key=%1").arg(QLatin1String(UpdaterPages::kTestPublicKeyHex))
          << QStringLiteral("[apikey]")
          << QStringLiteral("builtin1_key=%1").arg(QLatin1String(Marketplace::kSampleAppKey))
          << QStringLiteral("builtin1_secret=%1").arg(QLatin1String(Marketplace::kSampleAppSecret))
          << QStringLiteral("builtin2_key=%1").arg(QLatin1String(Marketplace::kSecondAppKey))
          << QStringLiteral("builtin2_secret=%1").arg(QLatin1String(Marketplace::kSecondAppSecret));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace yq::sandbox
