#pragma once

// The target item row builder: turns one taobao.items.seller.list.get answer
// into TB_Object rows of the selected account (one per SKU, one for an item
// without SKUs) and refreshes each item's entry of the target URL list
// (TB_URL, tag 1). It checks that every item belongs to the account's shop.
//
// Colour and size follow the seller list's own rules (first property with its
// alias, last property with its label stripped); they differ from those of the
// SKU row writer used in simple SKU mode.

#include "store/AccountNames.h"
#include "store/Database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace yq {

struct SellerSku {
    QString outerId, price, properties, propertiesName, quantity, skuId;
};

struct SellerItem {
    QString nick, approveStatus, num, numIid, outerId, propertyAlias, price, title, propsName, isFenxiao;
    QList<SellerSku> skus;
};

// The items of an answer in document order; a missing element reads as empty
// text. False (and the parser's message in *error) when the XML is broken;
// *items then holds what was read before the break.
bool ParseSellerItems(const QString &answer, QList<SellerItem> *items, QString *error);

// The owner (UserID) of the rows: a sub-account owns them under its full name,
// a main account under the nick as the marketplace spells it.
QString RowOwner(const QString &account, const QString &nick);
// The warning of a seller mismatch.
QString SellerMismatchText(const QString &mainPart, const QString &nick);

// 货号, else 款号, else 型号 of the item's property names.
QString ArticleNumber(const QString &propsName);

// property_alias "pid:vid:alias;..." as (pid:vid, alias) pairs; pieces without
// a pid:vid are left out.
using AliasTable = QList<QPair<QString, QString>>;
AliasTable ParseAliasTable(const QString &propertyAlias);
// The colour of a SKU: the alias of its first property (line feeds removed),
// or else the value of 颜色分类 / 颜色.
QString SellerSkuColour(const QString &propertiesName, const AliasTable &aliases);
// The size of a SKU: name and value of its last property with the known size
// labels removed; empty for a SKU whose one property carries no size label.
QString SellerSkuSize(const QString &propertiesName);

struct TargetRowsResult {
    enum class Outcome {
        Stored,         // every item of the answer was stored
        SellerMismatch, // an item belongs to another shop; rows before it stay
        StorageFailure, // a row could not be stored; rows before it stay
        Unreadable,     // the answer could not be read: nothing of it was stored
    };
    Outcome outcome = Outcome::Stored;
    int stored = 0;
    QString message;         // the mismatch warning, or the failure's error text
    QStringList unreadItems; // Unreadable: the items of the batch, none stored
};

class TargetItemRowBuilder
{
public:
    TargetItemRowBuilder(Database &db, const QString &account);
    TargetItemRowBuilder(const TargetItemRowBuilder &) = delete;
    TargetItemRowBuilder &operator=(const TargetItemRowBuilder &) = delete;

    // Stores one answer to the request for the item numbers `batch`.
    // noOuterId: "下载目标宝贝时，不下载主商家编码" is ticked (the URL entries
    // then get an empty outer id). Storage failures are written to the
    // diagnostic pane ("Error:" + text + CR LF + the statement); an answer
    // that cannot be read (after XmlAnswerText has cleaned it) stores
    // nothing and names the batch's items there (those it showed when no
    // batch is given). Rows arrive pending (bcheck 1). Never throws.
    TargetRowsResult build(const QString &answer, bool noOuterId, const QStringList &batch = {});

    const QString &account() const { return m_account; }

private:
    void storeItem(const SellerItem &item, const QString &owner, bool noOuterId, int *stored);

    Database &m_db;
    QString m_account;
    Statement m_insert;
    Statement m_urlAll;
    Statement m_urlChanged;
    Statement m_urlNull;
    Statement *m_running = &m_insert; // the statement a failure is reported with
};

} // namespace yq
