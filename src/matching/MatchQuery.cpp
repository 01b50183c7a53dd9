/*
 * Turns a MatchSettings into SQL text with bound values; apart from the two loaders at the end,
 * which read stored parameters, nothing here touches the database. The reload query is built in
 * two layers: an inner select joins the target rows (alias a) with a partner table (alias b) and
 * computes the new quantity and price, and an outer select (alias m) filters on those results. The
 * condition helpers return a fragment and bind its values into the SqlText passed in, so fragment
 * and SqlText must end up in the same statement. When RestrictsToUniqueKeys() holds, the
 * statements of UniqueKeySql() have to run before the reload query, which reads the scratch tables
 * they fill.
 */
#include "matching/MatchQuery.h"

#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/TextHelpers.h"

namespace yq {

namespace {

const QString kTarget = QStringLiteral("a");
const QString kSource = QStringLiteral("b");

// "a.UserID in (:acc0, :acc1, ...)" for the names of the account text.
QString accountCondition(const MatchSettings &settings, SqlText &statement)
{
    // Names are bound one by one, so a quote or other special character in a name cannot change
    // the SQL. Were the split to yield no name, the condition would read "in ()", which SQLite
    // accepts and which matches no row.
    const QStringList names = SplitText(settings.account, QLatin1Char(','));
    QStringList placeholders;
    for (int i = 0; i < names.size(); ++i) {
        const QString name = QStringLiteral(":acc%1").arg(i);
        placeholders << name;
        statement.bind(name, names[i]);
    }
    return QStringLiteral("a.UserID in (%1)").arg(placeholders.join(QLatin1String(", ")));
}

// The parentheses matter: COLLATE binds tighter than ||, so on a concatenated key it would
// otherwise attach to the last part alone.
QString nocase(const QString &expr)
{
    return QStringLiteral("(%1) COLLATE NOCASE").arg(expr);
}

// The table whose rows are the partners (and whose keys the scratch table
// TB_Source_Tmp holds) under these settings.
QString sourceTable(const MatchSettings &settings)
{
    // Has to name the same table that MatchedViewSql() joins as b for the filter, or the unique
    // keys would be counted over rows the list does not use.
    switch (settings.filter) {
    case DisplayFilter::PriceList: return QStringLiteral("TB_Source_Price");
    case DisplayFilter::StockList:
    case DisplayFilter::NotInStockList: return QStringLiteral("TB_Source_Stock");
    default: return QStringLiteral("TB_Source");
    }
}

// Key expression over a source alias: the price list holds whole keys.
QString sourceKey(const MatchSettings &settings, const QString &alias)
{
    if (settings.filter == DisplayFilter::PriceList)
        return alias + QStringLiteral(".outer_id");
    return KeyExpression(settings.keyMode, alias);
}

QString escapeLike(QString text)
{
    // The backslash goes first; done later, it would double the backslashes just put before "%"
    // and "_". The text 5%_a becomes 5\%\_a.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('%'), QLatin1String("\\%"));
    text.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return text;
}

// Returns an empty string when the search restricts nothing; the caller then adds no condition.
// The placeholder :kw may stand several times in the text, because SQLite gives equal names one
// shared value.
QString searchCondition(const MatchSettings &settings, SqlText &statement)
{
    if (settings.searchInField) {
        // The keyword is the user's LIKE pattern: "%" and "_" are wildcards
        // here, and an empty keyword only matches an empty value.
        static const char *const columns[] = {"title",        "outer_id", "color",  "sku",
                                              "outer_id_sku", "num_iid",  "oldcode"};
        const int field = int(settings.searchField);
        // The column name goes into the SQL as text, so it is taken from this fixed table and not
        // from input. An index outside 0..6 falls back to 6, oldcode.
        const char *column = columns[field >= 0 && field < 7 ? field : 6];
        statement.bind(QStringLiteral(":kw"), SearchPattern(settings));
        return QStringLiteral("a.%1 like :kw").arg(QString::fromLatin1(column));
    }
    if (settings.keyword.isEmpty())
        return QString();
    // "Contains": the keyword is taken literally.
    statement.bind(QStringLiteral(":kw"), SearchPattern(settings));
    QStringList terms;
    // Covers sku_id, which the field search does not offer, but neither outer_id_sku nor oldcode.
    for (const char *column : {"title", "outer_id", "color", "sku", "num_iid", "sku_id"})
        terms << QStringLiteral("a.%1 like :kw escape '\\'").arg(QString::fromLatin1(column));
    return QLatin1Char('(') + terms.join(QLatin1String(" or ")) + QLatin1Char(')');
}

// The second argument of trim() is a set of characters: space, tab, line feed and carriage return
// are stripped from both ends in any mix.
const char *const kTrimmed = "trim(%1, ' '||char(9,10,13))";

} // namespace

QString SearchPattern(const MatchSettings &settings)
{
    // The keyword 50% stays 50% in a field search, where it means "starts with 50"; otherwise it
    // becomes %50\%% and finds the literal text "50%". The escaped form needs the "escape" clause
    // that searchCondition() adds.
    if (settings.searchInField)
        return settings.keyword;
    return QLatin1Char('%') + escapeLike(settings.keyword) + QLatin1Char('%');
}

bool RunsDuplicateKeyCheck(const MatchSettings &s)
{
    return s.filter != DisplayFilter::PriceList && !s.ignoreKeyCheck && !s.uniqueKeysOnly;
}

bool AppliesFormula(const MatchSettings &s)
{
    // NotInStockList still gets the formula. It has no partner row, so the formula then works on
    // the target's own quantity and price.
    return s.filter != DisplayFilter::PriceList && s.filter != DisplayFilter::StockList;
}

bool RestrictsToUniqueKeys(const MatchSettings &s)
{
    // The restriction is written on the key of alias b. NotInStockList joins no b, so the
    // condition would name an unknown column there and the statement would not prepare.
    return s.uniqueKeysOnly && s.filter != DisplayFilter::PriceList && s.filter != DisplayFilter::NotInStockList;
}

SqlText DuplicateKeySql(const MatchSettings &settings)
{
    SqlText st;
    const QString account = accountCondition(settings, st);
    const QString key = KeyExpression(settings.keyMode, kTarget);
    const QString values = settings.noOuterIdDownload ? key : QStringLiteral("a.outer_id, ") + key;
    st.sql = QStringLiteral("select %1 from TB_Object a where %2").arg(values, account);
    return st;
}

QList<SqlText> UniqueKeySql(const MatchSettings &settings)
{
    // The order of the list is part of the result: each scratch table is emptied before it is
    // filled, or keys of an earlier reload would survive. Grouping ignores ASCII case, so the
    // source keys A1, a1 and B2 leave just B2.
    QList<SqlText> statements;
    statements.append({QStringLiteral("delete from TB_Source_Tmp"), {}});
    statements.append({QStringLiteral("insert into TB_Source_Tmp (PKValue) select k from "
                                      "(select %1 as k from %2 b) group by k COLLATE NOCASE having count(*) = 1")
                           .arg(sourceKey(settings, kSource), sourceTable(settings)),
                       {}});
    statements.append({QStringLiteral("delete from TB_Object_Tmp"), {}});
    SqlText target;
    // Bound into target itself, since this is the one statement of the four that carries the
    // account placeholders. The source keys above are counted over the whole table.
    const QString account = accountCondition(settings, target);
    target.sql = QStringLiteral("insert into TB_Object_Tmp (PKValue) select k from "
                                "(select %1 as k from TB_Object a where %2) group by k COLLATE NOCASE "
                                "having count(*) = 1")
                     .arg(KeyExpression(settings.keyMode, kTarget), account);
    statements.append(target);
    return statements;
}

SqlText MatchedViewSql(const MatchSettings &s)
{
    SqlText st;
    const KeyMode mode = s.keyMode;
    const QString targetKey = KeyExpression(mode, kTarget);

    // Either stays empty or starts with a space, because it is appended directly to "TB_Object a"
    // in the inner select.
    QString partner;
    QString sourceState = QStringLiteral("''");
    // Defaults for a filter that brings no source value: the target's own quantity and price stand
    // in, so without a formula the new value equals the current one.
    QString sourceNum = QStringLiteral("a.num");
    QString sourcePrice = QStringLiteral("a.price");
    QStringList where;
    where << accountCondition(s, st);

    switch (s.filter) {
    case DisplayFilter::PriceList:
        // b.outer_id on the left: its NOCASE collation and index apply.
        partner = QStringLiteral(" join TB_Source_Price b on b.outer_id = (%1)").arg(targetKey);
        // The quantity source stays a.num and the formula is off for this filter, so the new
        // quantity repeats the current one and just the price can differ.
        sourcePrice = QStringLiteral("b.Price");
        if (s.priceSubFilter == SubFilter::Differs)
            where << QStringLiteral("a.price <> b.Price");
        else if (s.priceSubFilter == SubFilter::Equal)
            where << QStringLiteral("a.price = b.Price");
        break;
    case DisplayFilter::StockList:
        partner = QStringLiteral(" join TB_Source_Stock b on ") + JoinCondition(mode, kTarget, kSource);
        // The mirror of the price list: the price source stays a.price, so just the quantity can
        // differ.
        sourceNum = QStringLiteral("b.num");
        // Compares the stored values, not their texts. A null on either side makes both
        // comparisons unknown, so such a row shows under neither sub-filter.
        if (s.stockSubFilter == SubFilter::Differs)
            where << QStringLiteral("a.num <> b.num");
        else if (s.stockSubFilter == SubFilter::Equal)
            where << QStringLiteral("a.num = b.num");
        break;
    case DisplayFilter::NotInStockList:
        where << QStringLiteral("%1 not in (select %2 from TB_Source_Stock b)")
                     .arg(nocase(targetKey), KeyExpression(mode, kSource));
        break;
    default:
        // An inner join: a target row without a partner drops out of the list, and one with two
        // matching source rows appears twice, both times with the same Uniqid.
        partner = QStringLiteral(" join TB_Source b on ") + JoinCondition(mode, kTarget, kSource);
        sourceState = QStringLiteral("(case b.approve_status when 'onsale' then '销售中' "
                                     "when 'instock' then '已下架' else '' end)");
        sourceNum = QStringLiteral("b.num");
        sourcePrice = QStringLiteral("b.price");
        break;
    }

    if (RestrictsToUniqueKeys(s)) {
        // Both scratch tables are tested with the source's key, and the NOCASE on the left side
        // decides how IN compares. A source key A1 and a target key a1 are stored in their own
        // spellings, so a case-sensitive test would miss the second table.
        const QString key = nocase(KeyExpression(mode, kSource));
        where << QStringLiteral("%1 in (select PKValue from TB_Source_Tmp) and %1 in (select PKValue from "
                                "TB_Object_Tmp)")
                     .arg(key);
    }
    const QString search = searchCondition(s, st);
    if (!search.isEmpty())
        where << search;

    QString newNum = sourceNum;
    QString newPrice = sourcePrice;
    // Without the formula the new values are the source values unchanged, and no formula value is
    // bound.
    if (AppliesFormula(s)) {
        newNum = QuantityFormulaSql(s.formula.quantity, sourceNum);
        newPrice = PriceFormulaSql(s.formula.price, sourcePrice);
        BindFormula(st, s.formula);
    }

    // Naming the computed columns here lets the outer select filter on new_num without repeating
    // the formula. One arg() call fills the places in a single pass, so a percent sign followed by
    // a digit inside a fragment is not mistaken for a place.
    const QString inner =
        QStringLiteral("select a.UserID as owner, a.title, a.outer_id, a.color, a.sku, a.num, a.price, "
                       "a.outer_id_sku, a.num_iid, a.sku_id, a.approve_status, a.sku_properties, a.oldcode, "
                       "a.Uniqid, a.is_fenxiao, a.bcheck, %1 as src_state, %2 as src_num, %3 as src_price, "
                       "%4 as new_num, %5 as new_price from TB_Object a%6 where %7")
            .arg(sourceState, sourceNum, sourcePrice, newNum, newPrice, partner, where.join(QLatin1String(" and ")));

    // Quantities are whole numbers and show as such (never in exponent
    // form); prices in their shortest decimal text. The filters compare these
    // texts, as the list shows them. The listed values themselves are
    // formatted as the rows are read (MatchedRows::appendFrom), not here.
    const QString numText = QuantityTextSql(QStringLiteral("m.num"));
    // The formula's result is always an integer: no type test needed.
    const bool formulaQuantity = AppliesFormula(s) && s.formula.quantity.enabled;
    const QString newNumText =
        formulaQuantity ? QStringLiteral("cast(m.new_num as text)") : QuantityTextSql(QStringLiteral("m.new_num"));
    const QString quantityDiffers = QStringLiteral("(%1 <> %2)").arg(numText, newNumText);

    QStringList outerWhere;
    // In incremental mode the row's bcheck decides instead of the quantities, and the two price
    // filters add no condition.
    const bool increment = s.updateMode == StockUpdateMode::Increment;
    switch (s.filter) {
    case DisplayFilter::StockDiffers:
        // Compared with the new quantity itself (clamped at 0), so the list
        // never keeps a row whose two quantity texts are equal.
        outerWhere << (increment ? QStringLiteral("m.bcheck <> 0") : quantityDiffers);
        // Has its effect in incremental mode: a row with bcheck set is still left out when its
        // quantity is 0 and would stay 0.
        outerWhere << QStringLiteral("not (%1 = '0' and m.num = 0)").arg(newNumText);
        break;
    case DisplayFilter::StockEqual:
        outerWhere << (increment ? QStringLiteral("m.bcheck = 0") : QStringLiteral("not ") + quantityDiffers);
        break;
    case DisplayFilter::SourcePriceAbove:
        if (!increment)
            outerWhere << QStringLiteral("m.price < m.src_price");
        break;
    case DisplayFilter::SourcePriceBelow:
        if (!increment)
            outerWhere << QStringLiteral("m.price > m.src_price");
        break;
    default: break;
    }

    // MatchedRows::appendFrom() reads by position, so this order must stay in step with
    // MatchedRows::Column: '' fills Blank, Uniqid is 17, then is_fenxiao is 18 and bcheck 19. The
    // target's status is trimmed first, and whatever is not 'onsale' shows as '已下架', while an
    // unknown source status shows empty.
    st.sql = QStringLiteral("select m.owner, m.title, m.outer_id, m.color, m.sku, m.num, m.new_num, m.price, "
                            "m.new_price, m.outer_id_sku, m.num_iid, m.sku_id, "
                            "(case when %1 = 'onsale' then '销售中' else '已下架' end), "
                            "m.sku_properties, m.oldcode, '', m.src_state, m.Uniqid, "
                            "m.is_fenxiao, m.bcheck from (%2) m")
                 .arg(QString::fromLatin1(kTrimmed).arg(QStringLiteral("m.approve_status")), inner);
    if (!outerWhere.isEmpty())
        st.sql += QStringLiteral(" where ") + outerWhere.join(QLatin1String(" and "));
    // Gives a fixed order, which the rows' ordinals then record.
    st.sql += QStringLiteral(" order by m.Uniqid");
    return st;
}

MatchedRows::CheckedWhen CheckedRule(const MatchSettings &s)
{
    // Tested first, so incremental mode follows bcheck even with the price list.
    if (s.updateMode == StockUpdateMode::Increment)
        return MatchedRows::CheckedWhen::Pending;
    return s.filter == DisplayFilter::PriceList ? MatchedRows::CheckedWhen::PriceDiffers
                                                : MatchedRows::CheckedWhen::QuantityDiffers;
}

KeyMode LoadKeyMode(Database &db)
{
    return KeyModeFromText(GetParameter(db, nm::AssociationKey));
}

StockUpdateMode LoadStockUpdateMode(Database &db)
{
    // Just "1", blanks around it ignored, means incremental; an empty text, "0" or "2" gives full.
    return GetParameter(db, nm::StockUpdateMode).trimmed() == QLatin1String("1") ? StockUpdateMode::Increment
                                                                                 : StockUpdateMode::Full;
}

} // namespace yq
