#pragma once

// The downloaded target data viewer's logic: the current accounts' TB_Object
// rows as downloaded, filtered by keyword, at most 200 of them on request,
// and the deletion of chosen rows for good.

#include "store/Settings.h"
#include "tools/ToolList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace yq {

class Database;
class Prompter;

// How often a long load reports its progress (and may be cancelled).
inline constexpr SettingKey kTargetDataProgressMs{"tools/target_data_progress_ms", "50"};

struct TargetDataFilter {
    QString accounts; // the account selector's text; "a,b" names two accounts
    QString keyword;
    bool searchOnly = false; // chkSearch "仅搜索": the chosen field must match as a LIKE pattern
    int field = 6;           // index into TargetData::fieldItems()
    bool first200 = true;    // _chkrows200 "只显示前200行"
};

class TargetData
{
public:
    // List columns: the caption "淘宝会员号" and sub-items 0..11.
    enum Column {
        Owner = 0,
        Title,         // 0 "宝贝名称"
        OuterId,       // 1 "主商家编码"
        Color,         // 2 "颜色"
        Sku,           // 3 "SKU(尺码)"
        Quantity,      // 4 "数量"
        Price,         // 5 "价格"
        SkuOuterId,    // 6 "SKU商家编码"
        NumIid,        // 7 "商品数字ID"
        SkuId,         // 8 "SKUID"
        State,         // 9 "状态"
        SkuProperties, // 10 "sku属性值"
        OldCode,       // 11 "货号"
        Uniqid,        // 12 hidden: the row's identity
        ShownColumns = Uniqid
    };
    static QStringList captions();
    // Items of _fields, in order.
    static QStringList fieldItems();
    static constexpr int kRowLimit = 200;

    explicit TargetData(Database &db);

    // Number of rows the filter selects (the limit not applied). Throws DbError.
    int count(const TargetDataFilter &filter);
    // The rows, ordered by outer id, colour and size. progress (may be empty)
    // is called every kTargetDataProgressMs with the rows read and the total; it
    // answers false to stop there, keeping the rows read so far. Throws DbError.
    ToolRows load(const TargetDataFilter &filter, const std::function<bool(int, int)> &progress = {});

    // "删除选中项(&D)": asks, then deletes the TB_Object rows of the selected
    // list rows by Uniqid. False when nothing was deleted (the caller then
    // keeps its rows). Throws DbError.
    bool deleteRows(Prompter &prompter, const ToolRows &rows, const QList<int> &selected);

    // " 当前显示共 " + n + " 项"
    static QString totalLine(int shown);

private:
    Database &m_db;
};

} // namespace yq
