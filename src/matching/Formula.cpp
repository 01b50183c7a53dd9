/*
 * Computes new quantities and prices as source * multiplier + addend, rounded and never below zero
 * while the formula is on. The same arithmetic exists twice, in C++ (NewQuantity, NewPrice) and as
 * SQL text whose placeholders BindFormula fills, so a change to one form must be made in the
 * other. Multipliers and addends are kept as text and turned into numbers at each use. LoadFormula
 * and SaveFormula move the settings to and from two ';'-separated parameters, and FormulaEditor
 * holds a working copy with a flag for unsaved changes.
 */
#include "matching/Formula.h"

#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Prompter.h"
#include "store/TextHelpers.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace yq {

namespace {

// "1.5", "-20", "+3", ".5": digits with at most one point and a sign.
bool isPlainDecimal(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)$"));
    return re.match(text).hasMatch();
}

// Digits after the point that matter: "1.50" has one.
int decimalsOf(const QString &text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    qsizetype end = text.size();
    // Trailing zeros are skipped but the point is not passed: "2.50" gives 1, while "3." and
    // "3.00" give 0.
    while (end > point + 1 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    return int(end - point - 1);
}

double limitOf(FormulaField field)
{
    return field == FormulaField::QuantityAddend ? double(kQuantityAddendLimit) : kFormulaValueLimit;
}

int decimalsAllowed(FormulaField field)
{
    // Only decimals that matter count against this, so "5.00" is still a valid quantity addend.
    return field == FormulaField::QuantityAddend ? 0 : 2;
}

// A plain decimal within the field's range, whatever its decimals.
std::optional<double> rangedValue(FormulaField field, const QString &text)
{
    const QString t = text.trimmed();
    if (!isPlainDecimal(t))
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    // The limit itself is allowed, on both sides of zero.
    if (!ok || !std::isfinite(value) || std::abs(value) > limitOf(field))
        return std::nullopt;
    return value;
}

double numberOf(FormulaField field, const QString &text)
{
    // More lenient than FormulaFieldValue: surplus decimals are kept, so a multiplier of "1.255"
    // calculates as 1.255. Text that is no number or is out of range calculates as the field's
    // default.
    return rangedValue(field, text).value_or(FormulaFieldDefault(field).toDouble());
}

qint64 toInt64(double value)
{
    // CAST(... AS INTEGER) saturates the same way.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

// Round to nearest, ties to even, on the double itself: the processor's
// default rounding mode.
double roundHalfEven(double x)
{
    // 2.5 becomes 2 and 3.5 becomes 4. std::round would give 3 for the first and disagree with
    // RoundHalfEvenSql.
    return std::nearbyint(x);
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString FormulaFieldName(FormulaField field)
{
    switch (field) {
    case FormulaField::QuantityMultiplier: return QStringLiteral("源数量乘数");
    case FormulaField::QuantityAddend: return QStringLiteral("源数量加数");
    case FormulaField::PriceMultiplier: return QStringLiteral("源价格乘数");
    case FormulaField::PriceAddend: break;
    }
    return QStringLiteral("源价格加数");
}

QString FormulaFieldDefault(FormulaField field)
{
    return field == FormulaField::QuantityMultiplier || field == FormulaField::PriceMultiplier ? QStringLiteral("1")
                                                                                               : QStringLiteral("0");
}

std::optional<double> FormulaFieldValue(FormulaField field, const QString &text)
{
    const std::optional<double> value = rangedValue(field, text);
    // Decimals are counted on the trimmed text, because a trailing space would otherwise count as
    // a digit.
    if (!value || decimalsOf(text.trimmed()) > decimalsAllowed(field))
        return std::nullopt;
    return value;
}

QString FormulaFieldProblem(FormulaField field, const QString &text)
{
    if (FormulaFieldValue(field, text))
        return QString();
    // A damaged row may hold anything: a long text is shown by its start.
    const QString shown = text.size() > 24 ? text.left(24) + QStringLiteral("...") : text;
    // Both texts go in through one arg() call, and the range below is filled in before it is
    // appended, so a "%1" inside the shown text stays as it is.
    const QString what = QStringLiteral("%1 \"%2\" 无效,应为 ").arg(FormulaFieldName(field), shown);
    if (field == FormulaField::QuantityAddend)
        return what + QStringLiteral("-%1 到 %1 之间的整数").arg(kQuantityAddendLimit);
    return what + QStringLiteral("-%1 到 %1 之间、最多两位小数的数字").arg(QString::number(kFormulaValueLimit, 'f', 2));
}

double QuantityFormula::multiplier() const
{
    return numberOf(FormulaField::QuantityMultiplier, multiplierText);
}
double QuantityFormula::addend() const
{
    return numberOf(FormulaField::QuantityAddend, addendText);
}
double PriceFormula::multiplier() const
{
    return numberOf(FormulaField::PriceMultiplier, multiplierText);
}
double PriceFormula::addend() const
{
    return numberOf(FormulaField::PriceAddend, addendText);
}

QStringList FormulaProblems(const FormulaSettings &formula)
{
    QStringList problems;
    const auto check = [&](FormulaField field, const QString &text) {
        const QString problem = FormulaFieldProblem(field, text);
        if (!problem.isEmpty())
            problems << problem + QLatin1Char('.');
    };
    // A formula that is switched off is not checked, since its numbers take no part in the
    // calculation.
    if (formula.quantity.enabled) {
        check(FormulaField::QuantityMultiplier, formula.quantity.multiplierText);
        check(FormulaField::QuantityAddend, formula.quantity.addendText);
    }
    if (formula.price.enabled) {
        check(FormulaField::PriceMultiplier, formula.price.multiplierText);
        check(FormulaField::PriceAddend, formula.price.addendText);
    }
    return problems;
}

QString DecimalText(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 is shown as 0.3.
    return QString::number(value, 'g', 15);
}

qint64 NewQuantity(const QuantityFormula &formula, qint64 sourceQuantity)
{
    // A disabled formula passes the source through untouched, so even a negative quantity is kept.
    if (!formula.enabled)
        return sourceQuantity;
    const double product = double(sourceQuantity) * formula.multiplier();
    const double x = product + formula.addend();
    if (x <= 0)
        return 0;
    // Source 5 with multiplier 0.5 and addend 1 gives 3.5: Round makes it 4, Truncate 3. Since x
    // is positive here, truncating is the same as rounding down.
    const double n = formula.rounding == QuantityRounding::Round ? roundHalfEven(x) : std::trunc(x);
    return toInt64(n);
}

QString NewQuantityText(const QuantityFormula &formula, qint64 sourceQuantity)
{
    return QString::number(NewQuantity(formula, sourceQuantity));
}

double NewPrice(const PriceFormula &formula, double sourcePrice)
{
    if (!formula.enabled)
        return sourcePrice;
    const double product = sourcePrice * formula.multiplier();
    double y = product + formula.addend();
    switch (formula.rounding) {
    // 0.125 becomes 12.5, a tie that goes to 12, so the price is 0.12; 0.375 becomes 37.5, then
    // 38, so 0.38.
    case PriceRounding::Cents: y = roundHalfEven(y * 100) / 100; break;
    case PriceRounding::Integer: y = roundHalfEven(y); break;
    case PriceRounding::Truncate: y = std::trunc(y); break;
    }
    // Tested after rounding, so a small negative price that rounds to -0 also comes out as plain
    // 0.
    return y <= 0 ? 0.0 : y;
}

QString NewPriceText(const PriceFormula &formula, double sourcePrice)
{
    return DecimalText(NewPrice(formula, sourcePrice));
}

QString RoundHalfEvenSql(const QString &x)
{
    // x - CAST(x AS INTEGER) is exact, so the tie test is exact too; a tie
    // goes to t + t % 2 (% keeps the dividend's sign).
    const QString t = QStringLiteral("CAST(%1 AS INTEGER)").arg(x);
    // For 3.5, t is 3 and the tie goes to 3 + 1 = 4; for 2.5 it stays at 2; for -3.5 it goes to -3
    // - 1 = -4. The expression x is pasted in several times, so it must be in parentheses and give
    // the same value each time. The space in "% 2" keeps arg() from reading the SQL remainder as a
    // place marker.
    return QStringLiteral("(CASE WHEN abs(%1 - %2) > 0.5 THEN %2 + (CASE WHEN %1 < 0 THEN -1 ELSE 1 END)"
                          " WHEN abs(%1 - %2) < 0.5 THEN %2 ELSE %2 + %2 % 2 END)")
        .arg(x, t);
}

QString QuantityFormulaSql(const QuantityFormula &formula, const QString &sourceExpr)
{
    // No placeholders are written in this case, and BindFormula likewise binds none for a disabled
    // formula.
    if (!formula.enabled)
        return sourceExpr;
    // The cast makes the arithmetic floating point, as in NewQuantity. The text of x is repeated
    // in the result, always with the same two placeholder names.
    const QString x = QStringLiteral("(CAST(%1 AS REAL) * :qm + :qs)").arg(sourceExpr);
    const QString n = formula.rounding == QuantityRounding::Round ? RoundHalfEvenSql(x)
                                                                  : QStringLiteral("CAST(%1 AS INTEGER)").arg(x);
    // The ends first: rounding next to the 64-bit limit would overflow into
    // a REAL (shown as "9.22337203685478e+18"); there it stays at the
    // largest whole number, as NewQuantity does.
    return QStringLiteral("(CASE WHEN %1 <= 0 THEN 0 WHEN %1 >= 9223372036854775807.0 THEN 9223372036854775807 "
                          "ELSE %2 END)")
        .arg(x, n);
}

QString QuantityTextSql(const QString &expr)
{
    // A REAL holding a whole number (only one beyond the 64-bit range can
    // stay REAL in an integer column) as its digits; anything else as the
    // database gives it.
    return QStringLiteral("(CASE WHEN typeof(%1) = 'real' AND %1 = round(%1) THEN printf('%.0f', %1) "
                          "ELSE CAST(%1 AS TEXT) END)")
        .arg(expr);
}

QString PriceFormulaSql(const PriceFormula &formula, const QString &sourceExpr)
{
    if (!formula.enabled)
        return sourceExpr;
    const QString y = QStringLiteral("(CAST(%1 AS REAL) * :pm + :ps)").arg(sourceExpr);
    QString rounded;
    switch (formula.rounding) {
    case PriceRounding::Cents:
        // The rounding yields an integer, so the divisor must be 100.0: 1234 / 100 would be 12 in
        // SQL and lose the cents, where 1234 / 100.0 is 12.34.
        rounded = QStringLiteral("(%1 / 100.0)").arg(RoundHalfEvenSql(QStringLiteral("(%1 * 100.0)").arg(y)));
        break;
    case PriceRounding::Integer: rounded = RoundHalfEvenSql(y); break;
    case PriceRounding::Truncate: rounded = QStringLiteral("CAST(%1 AS INTEGER)").arg(y); break;
    }
    // The zero test looks at the rounded price, in the same order as NewPrice.
    return QStringLiteral("(CASE WHEN %1 <= 0 THEN 0 ELSE %1 END)").arg(rounded);
}

void BindFormula(SqlText &statement, const FormulaSettings &formula)
{
    // The statement must be built from the same settings as are passed here, because the enabled
    // switches decide which placeholders its text contains.
    if (formula.quantity.enabled) {
        statement.bind(QStringLiteral(":qm"), formula.quantity.multiplier());
        statement.bind(QStringLiteral(":qs"), formula.quantity.addend());
    }
    if (formula.price.enabled) {
        statement.bind(QStringLiteral(":pm"), formula.price.multiplier());
        statement.bind(QStringLiteral(":ps"), formula.price.addend());
    }
}

QString EncodeQuantityFormula(const QuantityFormula &f)
{
    // The order is switch, multiplier, addend, then one flag per rounding choice. Enabled with
    // 1.5, -20 and Round gives "1;1.5;-20;1;0". DecodeQuantityFormula reads by position, so the
    // order is part of the stored format.
    return QStringList{flag(f.enabled), f.multiplierText, f.addendText, flag(f.rounding == QuantityRounding::Round),
                       flag(f.rounding == QuantityRounding::Truncate)}
        .join(QLatin1Char(';'));
}

QString EncodePriceFormula(const PriceFormula &f)
{
    // Same layout with three rounding flags: enabled with 1.2, 0 and Integer gives
    // "1;1.2;0;0;1;0".
    return QStringList{flag(f.enabled),
                       f.multiplierText,
                       f.addendText,
                       flag(f.rounding == PriceRounding::Cents),
                       flag(f.rounding == PriceRounding::Integer),
                       flag(f.rounding == PriceRounding::Truncate)}
        .join(QLatin1Char(';'));
}

QuantityFormula DecodeQuantityFormula(const QString &value)
{
    const QStringList fields = SplitText(value, QLatin1Char(';'));
    QuantityFormula f;
    // value(0) gives an empty string for an empty list, which reads as off. Fields missing at the
    // end leave the struct's own defaults in place.
    f.enabled = fields.value(0) == QLatin1String("1");
    if (fields.size() > 1)
        f.multiplierText = fields[1];
    if (fields.size() > 2)
        f.addendText = fields[2];
    if (fields.size() > 3)
        f.rounding = fields[3] == QLatin1String("1") ? QuantityRounding::Round : QuantityRounding::Truncate;
    return f;
}

PriceFormula DecodePriceFormula(const QString &value)
{
    const QStringList fields = SplitText(value, QLatin1Char(';'));
    PriceFormula f;
    f.enabled = fields.value(0) == QLatin1String("1");
    if (fields.size() > 1)
        f.multiplierText = fields[1];
    if (fields.size() > 2)
        f.addendText = fields[2];
    if (fields.size() > 3) {
        // The first flag that is set wins, and with none set the rounding is Truncate. The
        // value(4) call copes with a text that ends after four fields.
        if (fields[3] == QLatin1String("1"))
            f.rounding = PriceRounding::Cents;
        else if (fields.value(4) == QLatin1String("1"))
            f.rounding = PriceRounding::Integer;
        else
            f.rounding = PriceRounding::Truncate;
    }
    return f;
}

namespace {

// A stored value its box cannot hold is replaced by its default, which the
// box then shows: neither the box nor the view ever works with a number the
// user did not see. The rest of the formula (its switch, its other value,
// its rounding) stays as stored.
void refuseBadValue(FormulaField field, QString &text, QStringList *problems)
{
    const QString problem = FormulaFieldProblem(field, text);
    if (problem.isEmpty())
        return;
    // The message was composed above, while text still held the refused value, so it can name both
    // the old value and the new one.
    text = FormulaFieldDefault(field);
    if (problems)
        *problems << problem + QStringLiteral(",已改用 ") + text + QLatin1Char('.');
}

} // namespace

FormulaSettings LoadFormula(Database &db, QStringList *problems)
{
    FormulaSettings settings;
    // Without the quantity row both formulas keep their defaults and the price row is not read.
    // SaveFormula writes the two rows together.
    if (!ParameterExists(db, nm::QuantityFormula))
        return settings;
    settings.quantity = DecodeQuantityFormula(GetParameter(db, nm::QuantityFormula));
    // Values are checked even when their formula is switched off, unlike in FormulaProblems,
    // because the boxes show them either way. Only the settings in memory are corrected; the
    // stored row is left alone.
    refuseBadValue(FormulaField::QuantityMultiplier, settings.quantity.multiplierText, problems);
    refuseBadValue(FormulaField::QuantityAddend, settings.quantity.addendText, problems);
    if (ParameterExists(db, nm::PriceFormula)) {
        settings.price = DecodePriceFormula(GetParameter(db, nm::PriceFormula));
        refuseBadValue(FormulaField::PriceMultiplier, settings.price.multiplierText, problems);
        refuseBadValue(FormulaField::PriceAddend, settings.price.addendText, problems);
    }
    return settings;
}

QString StoredFormulaWarning(const QStringList &problems)
{
    return QStringLiteral("保存的自定义公式有误,以下设置未被使用:\r\n") + problems.join(QStringLiteral("\r\n"))
           + QStringLiteral("\r\n请在\"自定义公式\"中检查后点击\"保存设置\".");
}

void SaveFormula(Database &db, const FormulaSettings &formula)
{
    // One transaction covers both rows, so a new quantity formula is not stored with an old price
    // formula.
    Transaction tx(db);
    // A missing row is created with its default and description first, then receives the real
    // value below.
    if (!ParameterExists(db, nm::QuantityFormula))
        InsertParameter(db, nm::QuantityFormula, QString::fromUtf8(kQuantityFormulaDefault),
                        QString::fromUtf8(kQuantityFormulaDesc));
    SetParameter(db, nm::QuantityFormula, EncodeQuantityFormula(formula.quantity));
    if (!ParameterExists(db, nm::PriceFormula))
        InsertParameter(db, nm::PriceFormula, QString::fromUtf8(kPriceFormulaDefault),
                        QString::fromUtf8(kPriceFormulaDesc));
    SetParameter(db, nm::PriceFormula, EncodePriceFormula(formula.price));
    tx.commit();
}

// ------------------------------------------------------------ FormulaEditor

QString FormulaEditor::tabCaption() const
{
    return m_settings.anyEnabled() ? QStringLiteral("自定义公式(已启用)") : QStringLiteral("自定义公式(未启用)");
}

namespace {

bool setChecked(FormulaField field, QString &target, const QString &text, bool &dirty)
{
    // Refused text leaves both the setting and the unsaved flag as they were. Accepted text is
    // stored as typed, including outer spaces, which are trimmed whenever it is read.
    if (!FormulaFieldValue(field, text))
        return false;
    target = text;
    dirty = true;
    return true;
}

} // namespace

void FormulaEditor::setQuantityEnabled(bool on)
{
    m_settings.quantity.enabled = on;
    // The flag is raised by the call itself, even when the new value equals the old one.
    m_dirty = true;
}
bool FormulaEditor::setQuantityMultiplierText(const QString &t)
{
    return setChecked(FormulaField::QuantityMultiplier, m_settings.quantity.multiplierText, t, m_dirty);
}
bool FormulaEditor::setQuantityAddendText(const QString &t)
{
    return setChecked(FormulaField::QuantityAddend, m_settings.quantity.addendText, t, m_dirty);
}
void FormulaEditor::setQuantityRounding(QuantityRounding r)
{
    m_settings.quantity.rounding = r;
    m_dirty = true;
}
void FormulaEditor::setPriceEnabled(bool on)
{
    m_settings.price.enabled = on;
    m_dirty = true;
}
bool FormulaEditor::setPriceMultiplierText(const QString &t)
{
    return setChecked(FormulaField::PriceMultiplier, m_settings.price.multiplierText, t, m_dirty);
}
bool FormulaEditor::setPriceAddendText(const QString &t)
{
    return setChecked(FormulaField::PriceAddend, m_settings.price.addendText, t, m_dirty);
}
void FormulaEditor::setPriceRounding(PriceRounding r)
{
    m_settings.price.rounding = r;
    m_dirty = true;
}

void FormulaEditor::load(Database &db, Prompter *prompter)
{
    QStringList problems;
    // Replaces the working copy, so edits not yet saved are lost.
    m_settings = LoadFormula(db, &problems);
    m_dirty = false;
    // The same list of problems is told once per editor, so repeated loads of an unchanged bad row
    // do not warn again. A different list does.
    if (problems.isEmpty() || problems == m_toldProblems)
        return;
    m_toldProblems = problems;
    if (prompter)
        prompter->warn(StoredFormulaWarning(problems), QStringLiteral("提示"));
}

void FormulaEditor::save(Database &db)
{
    SaveFormula(db, m_settings);
    // Cleared only after SaveFormula returns; if it throws, the edits still count as unsaved.
    m_dirty = false;
}

void FormulaEditor::saveAndConfirm(Database &db, Prompter &prompter)
{
    save(db);
    prompter.inform(QStringLiteral("保存完成，请确认."), QStringLiteral("提示"));
}

bool FormulaEditor::confirmLeave(Database &db, Prompter &prompter)
{
    // The result says whether the user was asked, not whether anything was saved: both answers
    // return true.
    if (!m_dirty)
        return false;
    if (prompter.askYesNo(QStringLiteral("是否保存自定义公式?"), QStringLiteral("提示")))
        save(db);
    else
        load(db, &prompter);
    return true;
}

} // namespace yq
