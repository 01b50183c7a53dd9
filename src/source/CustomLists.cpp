/*
 * Backs the two custom lists, prices and stock, with one class that picks table, columns and texts
 * by CustomListKind. load() turns a query into SQL and fills the model with each row's texts,
 * Uniqid and running number; edits and deletions then work on the rows by position. Column 0 is
 * the running number and is not a stored text, so cell n of a row is column n + 1, and sub-items
 * count like cells. Bulk operations change the table and then call reload(), since the model's
 * rows no longer match it. Changes to the data are refused while the shell is busy.
 */
#include "source/CustomLists.h"

#include "store/ShellServices.h"

#include "matching/AssociationKey.h"
#include "source/ListLoad.h"
#include "source/ListTexts.h"
#include "store/CsvExport.h"
#include "store/Database.h"
#include "store/ProgressDisplay.h"
#include "store/Prompter.h"
#include "store/TextCodec.h"
#include "store/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace yq {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

enum class Check { None, Decimal, Integer };

// Ties a sub-item to its database column, its prompt and the check its new value has to pass. The
// column name is put into SQL as it stands, so it must be a real column of the table.
struct EditField {
    const char *column;
    const char *label;
    Check check;
};

// The editable columns by sub-item.
const EditField kPriceFields[] = {{"outer_id", "修改主商家编码:", Check::None}, {"Price", "修改价格:", Check::Decimal}};
// The position in this table is the sub-item number, so the order must equal that of captions()
// without its first entry and that of the columns selected in load(). "num" at index 5 is shown in
// column 6.
const EditField kStockFields[] = {
    {"outer_id", "修改主商家编码:", Check::None}, {"color", "修改颜色:", Check::None},
    {"sku", "修改SKU(尺码):", Check::None},       {"outer_id_sku", "修改SKU商家编码:", Check::None},
    {"oldcode", "修改货号:", Check::None},        {"num", "修改数量:", Check::Integer}};

// Formats with up to 15 significant digits and no trailing zeros, the same form as printf('%.15g')
// in load(), so an edited price looks as it will after a reload: 12.50 shows as 12.5.
QString shortestNumber(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace

// ------------------------------------------------------------ CustomListRows

QString CustomListRows::text(int row, int column) const
{
    // The running number lives in the row's tag, so it travels with the row when the list is
    // sorted.
    if (column == 0)
        return QString::number(m_cells.tag(row));
    return m_cells.text(row, column - 1);
}

void CustomListRows::setText(int row, int column, const QString &text)
{
    m_cells.setText(row, column - 1, text);
}

void CustomListRows::sortByColumn(int column, bool descending)
{
    // keys[i] belongs to row i in its present place. The rows must stay put until the whole order
    // is known, which is why the sort works on the keys and reorder() moves the rows once at the
    // end. Column 0 is flagged so that its key is made differently from the text columns.
    std::vector<SortKey> keys(static_cast<size_t>(rowCount()));
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = MakeSortKey(text(int(i), column), column == 0);
    m_cells.reorder(SortedRowOrder(
        rowCount(), [&keys](int a, int b) { return CompareSortKeys(keys[size_t(a)], keys[size_t(b)]); }, descending));
}

// ----------------------------------------------------------- CustomListModel

CustomListModel::CustomListModel(QStringList captions, QObject *parent)
    : RowsModel(CustomListRows(int(captions.size()) - 1), captions, parent)
{
}

// The model is changed directly, so attached views learn of the new text only through
// dataChanged().
void CustomListModel::setCellText(int row, int column, const QString &text)
{
    m_rows.setText(row, column, text);
    Q_EMIT dataChanged(index(row, column), index(row, column));
}

// ---------------------------------------------------------------- CustomList

CustomList::CustomList(CustomListKind kind, Database &db, Prompter &prompter, ProgressDisplay &panel1, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_db(db)
    , m_prompter(prompter)
    , m_panel(panel1)
    , m_model(captions(kind))
{
}

// The number of captions also fixes the storage: one less than this is the cell count of a row, 2
// for prices and 6 for stock. A new caption needs a matching column in load().
QStringList CustomList::captions(CustomListKind kind)
{
    if (kind == CustomListKind::Price)
        return {QStringLiteral("序号"), QStringLiteral("主商家编码(或SKU商家编码)"), QStringLiteral("价格")};
    return {QStringLiteral("序号"),      QStringLiteral("主商家编码"),  QStringLiteral("颜色"),
            QStringLiteral("SKU(尺码)"), QStringLiteral("SKU商家编码"), QStringLiteral("货号"),
            QStringLiteral("数量")};
}

void CustomList::setTotal(const QString &text)
{
    m_totalText = text;
    Q_EMIT textsChanged();
}

// Returns false without touching the list if a load is already under way or the shell is busy. A
// database error is passed on to the caller.
bool CustomList::load(const CustomListQuery &query)
{
    if (m_loading || isBusy())
        return false;
    m_loading = true;
    if (m_shell)
        m_shell->placeProgress(ShellServices::Side::Source);
    BeginListLoad(m_panel, m_model);

    const bool price = m_kind == CustomListKind::Price;
    QStringList where;
    QList<QString> binds;
    if (!query.keyword.isEmpty()) {
        // The keyword is bound once as ?1 and used for each searched column. The conditions are
        // joined by "or" inside brackets, because the "and" before a second filter would otherwise
        // bind tighter and apply to the last column only.
        binds << LikeContains(query.keyword);
        QStringList any;
        const QStringList columns = price ? QStringList{QStringLiteral("outer_id")}
                                          : QStringList{QStringLiteral("outer_id"), QStringLiteral("color"),
                                                        QStringLiteral("sku"), QStringLiteral("outer_id_sku")};
        for (const QString &column : columns)
            any << QStringLiteral("a.%1 like ?1 escape '\\'").arg(column);
        where << QLatin1Char('(') + any.join(QLatin1String(" or ")) + QLatin1Char(')');
    }
    if (query.notInTarget) {
        if (price) {
            // The placeholder number is the count of values bound so far: the account is ?2 after
            // a keyword and ?1 without one.
            binds << query.account;
            where << QStringLiteral("a.outer_id not in (select o.outer_id from TB_Object o where o.UserID=?%1)")
                         .arg(binds.size());
        } else {
            // Stock rows are compared by a key built from several columns or one, as the key mode
            // says, with the same expression on both sides and ignoring ASCII case. The account
            // plays no part here.
            const KeyMode mode = KeyModeFromText(QString::number(query.keyMode));
            where << QStringLiteral("(%1) collate nocase not in (select %2 from TB_Object o)")
                         .arg(KeyExpression(mode, QStringLiteral("a")), KeyExpression(mode, QStringLiteral("o")));
        }
    }
    const QString from =
        (price ? QStringLiteral(" from TB_Source_Price a") : QStringLiteral(" from TB_Source_Stock a"))
        + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where.join(QLatin1String(" and ")));
    // The texts come first and the Uniqid last, as ChunkedRows::append() expects: two texts for
    // prices, six for stock.
    const QString columns =
        price ? QStringLiteral("a.outer_id, printf('%.15g', a.Price), a.Uniqid")
              : QStringLiteral("a.outer_id, a.color, a.sku, a.outer_id_sku, a.oldcode, a.num, a.Uniqid");

    try {
        ReadListRows(
            m_db, m_panel, m_model, {columns, from, QStringLiteral(" order by a.Uniqid"), binds, {}},
            CustomListRows(int(captions(m_kind).size()) - 1),
            [](CustomListRows &rows, sqlite3_stmt *st, int n) { rows.append(st, n); }, [] { return false; });
    } catch (const DbError &) {
        // Without this reset a failed load would leave m_loading set, and each later load would be
        // refused.
        m_loading = false;
        throw;
    }
    m_panel.hidePanel();
    setTotal(ShownCountText(m_model.rowCount()));
    m_loading = false;
    return true;
}

// Without m_currentQuery an empty query is used, which loads the whole list. Passing false drops
// the keyword but keeps the other filters.
void CustomList::reload(bool withKeyword)
{
    CustomListQuery query = m_currentQuery ? m_currentQuery() : CustomListQuery();
    if (!withKeyword)
        query.keyword.clear();
    load(query);
}

// False means only that no row was focused, so the caller can tell that case apart; a busy shell
// and a deletion that was declined both give true. The total is refreshed only after rows have
// gone.
bool CustomList::deleteRows(const QList<int> &selected, int focusedRow)
{
    if (isBusy())
        return true;
    const ListDeletion done = DeleteListRows(
        m_db, m_prompter, m_model,
        m_kind == CustomListKind::Price ? QStringLiteral("TB_Source_Price") : QStringLiteral("TB_Source_Stock"),
        selected, focusedRow, [this](int row) { return m_model.cellText(row, 1); });
    if (done == ListDeletion::NothingFocused)
        return false;
    if (done == ListDeletion::Kept)
        return true;
    setTotal(ShownCountText(m_model.rowCount()));
    return true;
}

void CustomList::editField(int row, int subItem)
{
    if (isBusy())
        return;
    if (row < 0 || row >= m_model.rowCount()) {
        m_prompter.warn(QStringLiteral("请选择要修改的项."), QStringLiteral("提示"));
        return;
    }
    const bool price = m_kind == CustomListKind::Price;
    const int fieldCount = price ? int(std::size(kPriceFields)) : int(std::size(kStockFields));
    if (subItem < 0 || subItem >= fieldCount)
        return;
    const EditField &field = price ? kPriceFields[subItem] : kStockFields[subItem];
    const int column = subItem + 1;
    const QString old = m_model.cellText(row, column);
    const std::optional<QString> answer = m_prompter.askText(
        QString::fromUtf8(field.label) + QLatin1Char('"') + old + QLatin1Char('"'), QStringLiteral("请输入新值:"), old);
    // A cancelled prompt and an unchanged text both end here without a write. An emptied text is a
    // valid new value for columns without a check.
    if (!answer || *answer == old)
        return;
    QString shown = *answer;
    QVariant value = shown;
    if (field.check != Check::None) {
        if (!IsDecimalText(shown))
            return;
        const double number = shown.toDouble();
        if (field.check == Check::Decimal) {
            // The money type keeps four decimal places.
            const double money = std::round(number * 10000) / 10000;
            // The rounded number is both stored and shown: 12.34567 becomes 123457 / 10000, that
            // is 12.3457.
            value = money;
            shown = shortestNumber(money);
        } else {
            // Cut to the integer part; a value past the column's range is refused.
            const double whole = std::trunc(number);
            // Written as a negated comparison so that a NaN is refused as well. 2147483647 is the
            // largest value accepted.
            if (!(whole <= double(std::numeric_limits<qint32>::max())))
                return;
            value = qint64(whole);
            shown = QString::number(qint64(whole));
            // Cutting can lead back to the old value: 7.9 typed over 7 becomes 7, and nothing
            // needs writing.
            if (shown == old)
                return;
        }
    }
    const QString sql = QStringLiteral("update %1 set %2=? where Uniqid=?")
                            .arg(price ? QStringLiteral("TB_Source_Price") : QStringLiteral("TB_Source_Stock"),
                                 QLatin1String(field.column));
    try {
        // The database comes first. If the update fails, the method returns before setCellText()
        // and the list goes on showing the stored value.
        m_db.prepare(sql).bindAll(value, m_model.rows().uniqid(row)).exec();
    } catch (const DbError &e) {
        m_prompter.error(e.text(), QStringLiteral("提示"));
        return;
    }
    m_model.setCellText(row, column, shown);
}

// Empties the whole table, not just the rows the current filter shows.
void CustomList::clearAll()
{
    if (isBusy())
        return;
    const bool price = m_kind == CustomListKind::Price;
    if (!m_prompter.askYesNo(price ? QStringLiteral("是否执行清空自定义商品价格表?")
                                   : QStringLiteral("是否执行清空自定义商品库存列表?"),
                             QStringLiteral("提示"), Prompter::Kind::Question))
        return;
    try {
        m_db.exec(price ? QStringLiteral("delete from TB_Source_Price")
                        : QStringLiteral("delete from TB_Source_Stock"));
    } catch (const DbError &e) {
        m_prompter.error(e.text(), QStringLiteral("提示"));
        return;
    }
    m_prompter.inform(price ? QStringLiteral("完成清空自定义商品价格表.")
                            : QStringLiteral("完成清空自定义商品库存列表."),
                      QStringLiteral("提示"));
    reload(true);
}

// Sums the quantities of equal rows: two rows alike in all five texts with 3 and 2 become one with
// 5. The temporary table is filled in the order of each group's lowest Uniqid, so a merged row
// takes the place of its first occurrence. All rows are inserted anew, so the Uniqids held by the
// model no longer apply and the list must be reloaded.
void CustomList::mergeDuplicates()
{
    if (isBusy() || m_kind != CustomListKind::Stock)
        return;
    if (!m_prompter.askYesNo(QStringLiteral("是否要合并重复行?"), QStringLiteral("提示"), Prompter::Kind::Question))
        return;
    // One transaction: a failure leaves the list as it was. Rows are equal
    // only when their five texts are equal character for character.
    try {
        Transaction tx(m_db);
        m_db.exec(QStringLiteral(
            "delete from TB_Source_Stock_Tmp;"
            "insert into TB_Source_Stock_Tmp (outer_id, color, sku, outer_id_sku, oldcode, num) "
            "select outer_id, color, sku, outer_id_sku, oldcode, sum(num) from TB_Source_Stock "
            "group by outer_id collate binary, color collate binary, sku collate binary, "
            "outer_id_sku collate binary, oldcode collate binary order by min(Uniqid);"
            "delete from TB_Source_Stock;"
            "insert into TB_Source_Stock (outer_id, color, sku, outer_id_sku, oldcode, num) "
            "select outer_id, color, sku, outer_id_sku, oldcode, num from TB_Source_Stock_Tmp order by Uniqid;"));
        tx.commit();
    } catch (const DbError &e) {
        m_prompter.error(e.text(), QStringLiteral("提示"));
        return;
    }
    m_prompter.inform(QStringLiteral("完成合并重复行,请确认"), QStringLiteral("提示"));
    reload(true);
}

// Adds a stock row for each distinct item of the account whose key is not yet in the stock table.
// "num" is left out of the insert, so the quantity comes from the column's default.
void CustomList::generateZeroRows(int keyMode, const QString &account, const QString &keyword)
{
    if (isBusy() || m_kind != CustomListKind::Stock)
        return;
    if (!m_prompter.askYesNo(QStringLiteral("根据关联生成库存数量为0数据?"), QStringLiteral("提示"),
                             Prompter::Kind::Question))
        return;
    const KeyMode mode = KeyModeFromText(QString::number(keyMode));
    const QString trimmed = keyword.trimmed();
    QString sql =
        QStringLiteral("insert into TB_Source_Stock (outer_id, color, sku, outer_id_sku, oldcode) "
                       "select distinct o.outer_id, o.color, o.sku, o.outer_id_sku, o.oldcode from TB_Object o "
                       "where o.UserID=?1 and (%1) collate nocase not in (select %2 from TB_Source_Stock s)")
            .arg(KeyExpression(mode, QStringLiteral("o")), KeyExpression(mode, QStringLiteral("s")));
    if (!trimmed.isEmpty())
        sql += QStringLiteral(" and o.title like ?2 escape '\\'");
    try {
        Statement st = m_db.prepare(sql);
        st.bind(1, account);
        // ?2 exists in the statement only if the keyword was appended above, so both places must
        // test the same condition.
        if (!trimmed.isEmpty())
            st.bind(2, LikeContains(trimmed));
        st.exec();
    } catch (const DbError &e) {
        m_prompter.error(e.text(), QStringLiteral("提示"));
        if (m_shell)
            m_shell->appendDebug(sql);
        return;
    }
    m_prompter.inform(QStringLiteral("完成根据关联生成数量为0数据，请确认。"), QStringLiteral("提示"));
    reload(true);
}

// Joins one column of the given rows in the order passed in, without a final line break. With
// sub-item 1 of a stock list that is the colour column; no rows give an empty text.
QString CustomList::copyText(const QList<int> &rows, int subItem) const
{
    QStringList values;
    for (int row : rows)
        values << m_model.cellText(row, subItem + 1);
    return values.join(kCrLf);
}

void CustomList::exportList()
{
    // Without the running number: the layout of the import template.
    const QStringList all = captions(m_kind);
    // Headings and cells are both shifted by one to leave out column 0, so they stay aligned. Rows
    // are written as the model holds them now, in their current order.
    ExportCsv(m_prompter,
              {QStringLiteral("另存为"),
               m_kind == CustomListKind::Price ? QStringLiteral("dExport") : QStringLiteral("sExport"), all.mid(1),
               int(all.size()) - 1, QStringLiteral("完成导出列表数据,请确认.")},
              RowRange(m_model.rowCount()), [this](int row, int column) { return m_model.cellText(row, column + 1); });
}

void CustomList::sortByColumn(int column)
{
    m_model.sortByColumn(column, m_direction.takeDescending());
}

// A list without a shell counts as never busy, so it can be used without one.
bool CustomList::isBusy() const
{
    return m_shell && m_shell->busy();
}

} // namespace yq
