#pragma once

// Reading item numbers for the URL list without a window: the accepted item
// page address forms (checked, corrected and taken apart, never fetched), the
// shop address and the requests of a shop's search pages, the facts a result
// page yields through its DOM, the readers of the shop layouts, and adding
// the found lines to TB_URL.
//
// Addresses typed by the user only ever lead to the marketplace's own hosts:
// a shop address must name a host of the shop domain or the mall domain
// (settings) and the browser refuses to leave those hosts.

#include "source/SourceView.h" // kItemPageHost
#include "store/Settings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace yq {

class Database;

// The mall's item page host and the two shop domains. A shop address is
// "http://" + shop name + "." + domain; the domain may carry a port.
inline constexpr SettingKey kMallItemPageHost{"marketplace/mall_item_page_host", "detail.tmall.com"};
inline constexpr SettingKey kShopDomain{"marketplace/shop_domain", "taobao.com"};
inline constexpr SettingKey kMallDomain{"marketplace/mall_domain", "tmall.com"};
// "访问淘宝较慢，启用延迟搜索": the wait after each navigation.
inline constexpr SettingKey kShopPageDelayMs{"ui/shop_page_delay_ms", "6000"};
// Between reading one result page and asking for the next.
inline constexpr SettingKey kShopPageNextMs{"ui/shop_page_next_ms", "200"};

// Combo indexes of "_Type".
enum class ShopType { Normal = 0, OldLayout = 1, Mall = 2, NormalNewShop = 3, MallShop = 4 };
QStringList ShopTypeCaptions();

// "http://" + host + "/item.htm?id=" of the marketplace and of the mall.
QString MarketItemPrefix();
QString MallItemPrefix();

// "使用自动校正宝贝地址功能": keeps only the id key of an address line (a title
// after "," stays) and turns "https://" into "http://". A line without "?" or
// without an id key is returned trimmed and otherwise unchanged.
QString CorrectItemAddressLine(const QString &line);
// The line (trimmed) starts with one of the two prefixes, case ignored, and
// the text after it up to the first "," is a decimal number.
bool IsItemAddressLine(const QString &line);

// One line of the memo taken apart: item number after `prefix` up to the
// first ","; address before the first ","; title after it.
struct MemoLine {
    QString numIid;
    QString address;
    QString title;
};
MemoLine ParseMemoLine(const QString &trimmedLine, int prefixLength);

// The warning of an empty memo and the one of malformed lines (followed by
// the collected "第 n 行:" lines).
QString EmptyMemoMessage();
QString MalformedLinesMessage(const QString &collectedLines);
// The "第 n 行:" lines of every failing non-empty line; empty when all pass.
QString CollectMalformedLines(const QStringList &lines);

// The shop address of "搜索", checked for the shop type. On success `address`
// is "http://...<domain>" (lower case, cut right after the domain) and
// `warning` is empty; `rewritten` is the box text after its "https://" was
// replaced (written back even when the check fails).
struct ShopAddress {
    QString rewritten;
    QString address;
    QString warning;
    bool ok() const { return warning.isEmpty(); }
};
ShopAddress CheckShopAddress(const QString &typed, ShopType type);
// The host (and port) belongs to the shop domain or the mall domain.
bool IsShopHost(const QString &hostAndPort);

// The request of one result page; `page` 1 gives the first-page form.
QString ShopSearchUrl(const QString &shopAddress, ShopType type, const QString &encodedKeyword, int page);

// What one loaded result page yields, read through its DOM (ASCII letters
// lower-cased, as the readers compare them).
struct ShopPageFacts {
    bool valid = false;
    QString url;
    QString readyState;
    bool hasCurrentPage = false;
    QString currentPage;    // text of the current-page anchor
    bool hasRegion = false; // both ends of the result region were found
    // Item anchors inside the region: the href after the item marker, and the
    // alt text of the anchor's picture.
    QList<QPair<QString, QString>> anchors;
    QString foundText; // old layout: the number of found items
    QString pageInfo;  // old layout: "n/m" of the page-info span
    QString html;      // the document, for the debug memo only

    static ShopPageFacts fromVariant(const QVariant &value);
};

// The script that returns the facts of the loaded page for the shop type.
// `https` is "HTTPS加密" (mall reader's item marker).
QString ShopPageFactsScript(ShopType type, bool https, bool withHtml);

// One page read by the reader of the shop type.
struct PageReading {
    int currentPage = -1; // -1 when the page has no numeric marker
    QStringList lines;    // prefix + num_iid + "," + title, in page order
    // Old layout, first page only: found items and number of pages.
    int found = -1;
    int pages = -1;
};
PageReading ReadShopPage(ShopType type, const ShopPageFacts &facts, bool firstPage);
// The prefix the reader's memo lines start with.
QString ReaderItemPrefix(ShopType type);

// Inserts the memo lines as entries of `tag` and `group` unless the item
// number is listed for that tag already (any group). prefixLength(line) gives
// where the item number starts. The callback gets (n, N) before each line.
// Returns the number of entries added.
int AddMemoLines(Database &db, int tag, qint64 group, const QStringList &lines,
                 const std::function<int(const QString &)> &prefixLength,
                 const std::function<void(int, int)> &progress = {});

} // namespace yq
