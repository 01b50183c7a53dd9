#pragma once

// "同步记录": every change an update made in the shop (stock, price, listing
// state) and every call the marketplace refused, one row of TB_SyncLog each.
// An accepted change is recorded inside the transaction of its own
// write-back, so the record and the change are stored together or not at
// all. The writer keeps its statement prepared for the whole run.
//
// Times are "yyyy-MM-dd HH:mm:ss" texts, so they sort and compare as text;
// the run time is the update's start time and groups a run's rows.

#include "store/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QDateTime;

namespace yq {

class Prompter;

enum class HistoryField { Stock, Price, Listing };

// "库存", "价格", "上下架".
QString HistoryFieldText(HistoryField field);

inline constexpr char kHistoryAccepted[] = "成功";
inline constexpr char kHistoryRefused[] = "失败";
inline constexpr char kHistoryByHand[] = "手动";
inline constexpr char kHistoryByPlan[] = "计划";

struct HistoryEntry {
    QString runTime; // the run's start time
    QString account;
    QString numIid;
    QString skuId;
    QString outerId;
    QString skuOuterId;
    QString title;
    HistoryField field = HistoryField::Stock;
    QString oldValue;
    QString newValue;
    bool plan = false;    // started by the sync plan
    bool accepted = true; // false: the call was refused with `error`
    QString error;
};

class HistoryWriter
{
public:
    explicit HistoryWriter(Database &db)
        : m_db(db)
    {
    }
    // Inserts one row stamped with now. Throws DbError.
    void record(const HistoryEntry &entry);

private:
    Database &m_db;
    std::optional<Statement> m_insert;
};

// Deletes the rows older than `days` days before `now`; the number deleted.
int PruneHistory(Database &db, int days, const QDateTime &now);

// The window's filters; an empty text or null date does not filter.
struct HistoryFilter {
    QDate from;
    QDate to; // inclusive
    QString account;
    QString itemOrOuterId; // item number, SKU id, outer id or SKU outer id (exact)
    enum class Result { All, Accepted, Refused } result = Result::All;
};

// The columns of one shown row, in the order of HistoryColumnCaptions().
QStringList HistoryColumnCaptions();

// Rows matching `filter`, newest first, as texts of HistoryColumnCaptions().
QList<QStringList> LoadHistory(Database &db, const HistoryFilter &filter);

struct HistoryRunTotal {
    QString runTime;
    QString account;
    QString mode;
    int accepted = 0;
    int refused = 0;
};
// Totals per run of the rows matching `filter`, newest run first.
QList<HistoryRunTotal> LoadHistoryRunTotals(Database &db, const HistoryFilter &filter);

} // namespace yq
