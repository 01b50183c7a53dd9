#pragma once

// The counting behind the source/target check statistics: per item code, how
// many SKU rows the source side and the current account's target rows hold,
// and the SKU rows of one code on both sides. The item code is the article
// number (oldcode) for keys built on it, the outer id otherwise.

#include "matching/AssociationKey.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace yq {

class Database;

// The code column of a key mode, and its caption in the check tools.
QString CheckCodeColumn(KeyMode mode);
QString CheckCodeCaption(KeyMode mode);

enum class CheckSource {
    Download,  // TB_Source, "源宝贝列表(对方店铺)"
    StockList, // TB_Source_Stock, "自定义商品库存列表"
};

struct CheckStatsOptions {
    KeyMode keyMode = KeyMode::OuterColorSku;
    CheckSource source = CheckSource::Download;
    bool byTarget = false;        // _optotal2: every target code
    bool onlyDifferences = false; // _chkOnly
    QString account;              // TB_Object.UserID
};

struct CodeCount {
    QString code;
    QString sourceCount; // empty when the source side lacks the code
    QString targetCount; // empty when the target side lacks the code
    bool differs() const { return sourceCount != targetCount; }
};

struct CodeSku {
    QString code;
    QString color;
    QString sku;
    QString joined() const { return code + color + sku; }
    bool missing = false; // source rows: the target has no row with the same joined text
};

struct CodeDetails {
    QList<CodeSku> target;
    QList<CodeSku> source;
};

class CheckStats
{
public:
    explicit CheckStats(Database &db);

    // Recreates Tmp_Source and Tmp_Object with the counts per code, then
    // lists the codes of one side with both counts. Throws DbError.
    QList<CodeCount> summary(const CheckStatsOptions &options);
    // The SKU rows of one code on both sides. Throws DbError.
    CodeDetails details(const CheckStatsOptions &options, const QString &code);
    // Item page addresses of the source URL list entries with these outer
    // ids. Throws DbError.
    QStringList itemPageUrls(const QStringList &codes);

private:
    Database &m_db;
};

} // namespace yq
