#pragma once

// The SKU row writer: turns one taobao.item.skus.get answer into rows of
// TB_Source (source download) or TB_Object (target download in simple SKU
// mode), one row per <sku>. Colour and size are cut out of the SKU's
// property names; title and outer id come from the item's URL-list entry.
//
// One writer lives as long as its download chain: the statements are
// prepared once and reused for every answer, and each answer is stored in one
// transaction. A bad SKU (non-numeric quantity or price, database error) ends
// the answer there; the rows before it stay, and the result says how many
// rows could not be stored so the chain never reports plain success.
// An answer that cannot be read as XML (after XmlAnswerText has cleaned it)
// is stored not at all rather than in part: the result names its items.
// Target rows arrive pending (bcheck 1): an increment upload sends each
// downloaded row once and clears the flag. They keep the SKU's `properties`
// in sku_properties, by which the price update changes that SKU's price
// rather than the item's; source rows leave it empty.

#include "store/Database.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace yq {

struct SkuFields; // one SKU as an answer gives it

struct SkuSaveResult {
    int stored = 0;          // rows written for this answer
    int failed = 0;          // SKUs of this answer that were read but could not be stored
    QStringList unreadItems; // the answer could not be read: the items none of whose rows were stored
    QString error;           // text of the first failure; empty when there was none
};

class SkuRowWriter
{
public:
    // Source side: TB_Source rows, URL entries with tag 0, nick left empty.
    static SkuRowWriter forSource(Database &db);
    // Target side: TB_Object rows owned by `account` (UserID), URL entries
    // with tag 1; approve_status is the entry's when it knows one, else
    // "onsale" (source rows are always "onsale").
    static SkuRowWriter forTarget(Database &db, const QString &account);

    SkuRowWriter(SkuRowWriter &&) = default;

    // Alias colours ("下载时不使用别名属性" unticked): the seller's alias of the
    // colour property replaces the colour value.
    void setUseAlias(bool on) { m_useAlias = on; }
    bool useAlias() const { return m_useAlias; }

    // Stores the SKUs of one answer (the XML text, already decoded) to the
    // request for the item numbers `batch`. Failures are also written to the
    // diagnostic pane, with the SKUs (num_iid/sku_id) or items they cost.
    // Never throws for bad answers or database errors; they are counted in
    // the result. Without `batch`, an unreadable answer names the items it
    // showed before the break.
    SkuSaveResult ProcessXML_Save(const QString &answer, const QStringList &batch = {});

private:
    struct UrlInfo {
        QString title;
        QString outerId;     // effective outer id of the entry
        bool nulled = false; // outer_id2 "null": the outer id is to stay empty
        QString state;       // approve_status of the entry, trimmed; empty when unknown
        bool found = false;
    };

    SkuRowWriter(Database &db, int tag, std::optional<QString> account);
    const UrlInfo &urlInfo(QStringView numIid);
    void prefetchUrls(const std::vector<SkuFields> &skus);
    void store(const SkuFields &sku, const QString &account);
    void bindText(int index, QStringView text);

    Database *m_db;
    int m_tag;
    std::optional<QString> m_account;
    bool m_useAlias = false;
    Statement m_lookup;
    Statement m_insert;
    QHash<QString, UrlInfo> m_urlCache; // per answer; entries may change between answers
    const UrlInfo *m_lastUrl = nullptr; // the entry of the SKU before
    QString m_lastUrlKey;
    std::vector<char> m_utf8[14]; // the texts bound to m_insert, by parameter
};

// Colour of a SKU from its property names ("pid:vid:name:value" joined by
// ";"), with the seller's aliases ("pid:vid:alias" joined by ";") when
// useAlias is on. Empty when the names hold no "颜色" property.
QString DeriveSkuColour(const QString &propertiesName, const QString &propertyAlias, bool useAlias);
// Size of a SKU: the value after the first known size label, without
// "（成人）" and cut at the next ";".
QString DeriveSkuSize(const QString &propertiesName);

// The effective outer id of a URL entry: empty when outer_id2 is "null",
// else outer_id2 when set, else outer_id (all trimmed).
QString EffectiveOuterId(const QString &outerId, const QString &outerId2);

// The last pass of a completed source download: the replacement outer id
// (outer_id2) of every source URL entry that has one is written into the
// outer_id of that item's TB_Source rows, "null" as the empty text.
// `step(n, count)` runs before each entry (caption, events, cancel test);
// false from it ends the pass, and so does the result.
bool ApplyOuterIdReplacements(Database &db, const std::function<bool(int n, int count)> &step);

// A chain's completion message, with the count of SKU rows that could not be
// stored and of items whose answer could not be read added when there were
// any (details are in the diagnostic pane).
QString WithUnsavedSkuNote(const QString &message, int unsavedRows, int unreadItems = 0);

// The diagnostic line of an answer that could not be read: the parser's
// error and the items it cost.
QString UnreadAnswerDiagnostic(const QString &error, const QStringList &items);

} // namespace yq
