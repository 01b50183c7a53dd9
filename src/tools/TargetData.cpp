/*
 * Reads, counts and deletes TB_Object rows for the viewer. A filter becomes one where clause plus
 * a list of values, and count and load both build on it, so the total and the rows follow the same
 * conditions. The column order of the select in load, the captions and the Column enum have to
 * agree, because cells are addressed by position from then on. Each loaded row ends with a hidden
 * Uniqid cell, which deleteRows later reads back to know what to delete.
 */
#include "tools/TargetData.h"

#include "store/Database.h"
#include "store/Prompter.h"

#include <QElapsedTimer>

namespace yq {

namespace {

// Indexed by TargetDataFilter::field, so the order must match fieldItems(): index 3 is "sku" here
// and the SKU caption there.
const char *const kFieldColumns[] = {"title", "outer_id", "color", "sku", "outer_id_sku", "num_iid", "oldcode"};
// The order is free here, as each column is compared with the same value.
const char *const kSearchColumns[] = {"title", "outer_id", "color", "sku", "num_iid", "oldcode", "outer_id_sku"};

// The where clause with its values, bound in order.
struct Where {
    // Each "?" added to the text needs its value appended at the same moment, because binding goes
    // by position.
    QString sql;
    QStringList values;
};

// With accounts "a,b", keyword "x" and searchOnly off, the clause has two marks for the accounts
// and seven for the columns, and the values are a, b and seven times "%x%".
Where whereOf(const TargetDataFilter &f)
{
    Where w;
    // Splitting an empty text still yields one empty string, so the "in" list has at least one
    // mark. Names are not trimmed.
    const QStringList accounts = f.accounts.split(QLatin1Char(','));
    QStringList marks;
    for (const QString &account : accounts) {
        marks << QStringLiteral("?");
        w.values << account;
    }
    w.sql = QStringLiteral(" where UserID in (%1)").arg(marks.join(QLatin1Char(',')));
    if (f.searchOnly) {
        // The keyword is the whole pattern: without "%" it must equal the
        // value, and an empty keyword finds the empty values.
        const int field = f.field >= 0 && f.field < int(std::size(kFieldColumns)) ? f.field : 6;
        // A column name cannot be a bound parameter, so it is put in from the fixed table, while
        // the keyword is bound.
        w.sql += QStringLiteral(" and %1 like ?").arg(QLatin1String(kFieldColumns[field]));
        w.values << f.keyword;
    } else if (!f.keyword.isEmpty()) {
        QStringList any;
        for (const char *column : kSearchColumns) {
            any << QStringLiteral("%1 like ?").arg(QLatin1String(column));
            w.values << QLatin1Char('%') + f.keyword + QLatin1Char('%');
        }
        // The brackets matter: "and" binds tighter than "or", so without them rows of other
        // accounts would match.
        w.sql += QStringLiteral(" and (%1)").arg(any.join(QStringLiteral(" or ")));
    }
    return w;
}

void bindAll(Statement &st, const QStringList &values)
{
    // Statement parameters count from 1, the list from 0.
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values[i]);
}

} // namespace

QStringList TargetData::captions()
{
    return {QStringLiteral("淘宝会员号"), QStringLiteral("宝贝名称"),    QStringLiteral("主商家编码"),
            QStringLiteral("颜色"),       QStringLiteral("SKU(尺码)"),   QStringLiteral("数量"),
            QStringLiteral("价格"),       QStringLiteral("SKU商家编码"), QStringLiteral("商品数字ID"),
            QStringLiteral("SKUID"),      QStringLiteral("状态"),        QStringLiteral("sku属性值"),
            QStringLiteral("货号")};
}

QStringList TargetData::fieldItems()
{
    return {QStringLiteral("宝贝名称"),  QStringLiteral("主商家编码"),  QStringLiteral("颜色"),
            QStringLiteral("SKU(尺码)"), QStringLiteral("SKU商家编码"), QStringLiteral("商品数字ID"),
            QStringLiteral("货号")};
}

TargetData::TargetData(Database &db)
    : m_db(db)
{
}

int TargetData::count(const TargetDataFilter &filter)
{
    const Where w = whereOf(filter);
    Statement st = m_db.prepare(QStringLiteral("select count(*) from TB_Object") + w.sql);
    bindAll(st, w.values);
    return st.step() ? st.integer(0) : 0;
}

ToolRows TargetData::load(const TargetDataFilter &filter, const std::function<bool(int, int)> &progress)
{
    // The total serves the progress report and the reservation. With 1500 matches and first200 set
    // it becomes 200, in step with the limit below.
    int total = count(filter);
    if (filter.first200)
        total = std::min(total, kRowLimit);
    const Where w = whereOf(filter);
    // The first columns follow the Column enum up to Uniqid, and is_fenxiao comes right after it.
    // Ending the order with Uniqid makes rows with equal codes, colours and sizes come out in a
    // fixed order, which also settles which rows the limit keeps.
    QString sql =
        QStringLiteral("select UserID, title, outer_id, color, sku, num, printf('%.15g', price), outer_id_sku, "
                       "num_iid, sku_id, approve_status, sku_properties, oldcode, Uniqid, is_fenxiao "
                       "from TB_Object")
        + w.sql + QStringLiteral(" order by outer_id, color, sku, Uniqid");
    if (filter.first200)
        sql += QStringLiteral(" limit %1").arg(kRowLimit);
    Statement st = m_db.prepare(sql);
    bindAll(st, w.values);

    ToolRows rows;
    rows.reserve(total);
    const int interval = Settings::instance().intValue(kTargetDataProgressMs);
    QElapsedTimer clock;
    clock.start();
    while (st.step()) {
        // The report comes before the current row is stored, so rows.size() excludes it, and a
        // false answer drops it. A load shorter than the interval makes no report.
        if (progress && clock.elapsed() >= interval) {
            clock.restart();
            if (!progress(rows.size(), total))
                break;
        }
        QStringList cells;
        for (int c = 0; c < ShownColumns; ++c)
            cells << st.text(c);
        // Any status but "onsale", an empty one included, shows as off the shelf; the raw text is
        // not kept.
        cells[State] =
            st.text(State).trimmed() == QStringLiteral("onsale") ? QStringLiteral("销售中") : QStringLiteral("已下架");
        // This cell lies beyond the captions, so the view has no column for it.
        cells << st.text(Uniqid);
        rows.append(cells, false, st.integer(Uniqid + 1));
    }
    return rows;
}

// The numbers in selected are positions in rows, so the caller must pass the same rows the
// selection was made on.
bool TargetData::deleteRows(Prompter &prompter, const ToolRows &rows, const QList<int> &selected)
{
    if (selected.isEmpty()) {
        prompter.warn(QStringLiteral("请选择要删除的项"), QStringLiteral("提示"));
        return false;
    }
    const QString question = selected.size() == 1 ? QStringLiteral("是否要删除:") + rows.text(selected.first(), Title)
                                                        + QLatin1Char('.') + rows.text(selected.first(), Owner)
                                                  : QStringLiteral("是否要删除选中的 %1 条记录").arg(selected.size());
    if (!prompter.askYesNo(question, QStringLiteral("提示")))
        return false;

    Transaction tx(m_db);
    constexpr int kChunk = 200;
    // Chunks bound the number of parameters in one statement: 450 rows go as 200, 200 and 50. The
    // commit comes after the last chunk, so the whole selection is committed at once.
    for (qsizetype start = 0; start < selected.size(); start += kChunk) {
        const QList<int> chunk = selected.mid(start, kChunk);
        QStringList marks(chunk.size(), QStringLiteral("?"));
        Statement st = m_db.prepare(
            QStringLiteral("delete from TB_Object where Uniqid in (%1)").arg(marks.join(QLatin1Char(','))));
        for (int i = 0; i < chunk.size(); ++i)
            st.bind(i + 1, rows.text(chunk[i], Uniqid).toLongLong());
        st.exec();
    }
    tx.commit();
    return true;
}

QString TargetData::totalLine(int shown)
{
    return QStringLiteral(" 当前显示共 ") + QString::number(shown) + QStringLiteral(" 项");
}

} // namespace yq
