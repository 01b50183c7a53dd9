#include "matching/Formula.h"

#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Prompter.h"
#include "store/TextHelpers.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace yq {

namespace {

double numberOf(const QString &text, double fallback)
{
    bool ok = false;
    double value = text.trimmed().toDouble(&ok);
    if (!ok)
        value = QLocale::system().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : fallback;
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
    return std::nearbyint(x);
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

double QuantityFormula::multiplier() const { return numberOf(multiplierText, 1); }
double QuantityFormula::addend() const { return numberOf(addendText, 0); }
double PriceFormula::multiplier() const { return numberOf(multiplierText, 1); }
double PriceFormula::addend() const { return numberOf(addendText, 0); }

QString DecimalText(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    return QString::number(value, 'g', 15);
}

qint64 NewQuantity(const QuantityFormula &formula, qint64 sourceQuantity)
{
    if (!formula.enabled)
        return sourceQuantity;
    const double product = double(sourceQuantity) * formula.multiplier();
    const double x = product + formula.addend();
    const double n = formula.rounding == QuantityRounding::Round ? roundHalfEven(x) : std::trunc(x);
    return n < 0 ? 0 : toInt64(n);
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
    case PriceRounding::Cents:
        y = roundHalfEven(y * 100) / 100;
        break;
    case PriceRounding::Integer:
        y = roundHalfEven(y);
        break;
    case PriceRounding::Truncate:
        y = std::trunc(y);
        break;
    }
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
    return QStringLiteral("(CASE WHEN abs(%1 - %2) > 0.5 THEN %2 + (CASE WHEN %1 < 0 THEN -1 ELSE 1 END)"
                          " WHEN abs(%1 - %2) < 0.5 THEN %2 ELSE %2 + %2 % 2 END)")
        .arg(x, t);
}

QString QuantityFormulaSql(const QuantityFormula &formula, const QString &sourceExpr)
{
    if (!formula.enabled)
        return sourceExpr;
    const QString x = QStringLiteral("(CAST(%1 AS REAL) * :qm + :qs)").arg(sourceExpr);
    const QString n = formula.rounding == QuantityRounding::Round ? RoundHalfEvenSql(x)
                                                                   : QStringLiteral("CAST(%1 AS INTEGER)").arg(x);
    return QStringLiteral("max(%1, 0)").arg(n);
}

QString PriceFormulaSql(const PriceFormula &formula, const QString &sourceExpr)
{
    if (!formula.enabled)
        return sourceExpr;
    const QString y = QStringLiteral("(CAST(%1 AS REAL) * :pm + :ps)").arg(sourceExpr);
    QString rounded;
    switch (formula.rounding) {
    case PriceRounding::Cents:
        rounded = QStringLiteral("(%1 / 100.0)").arg(RoundHalfEvenSql(QStringLiteral("(%1 * 100.0)").arg(y)));
        break;
    case PriceRounding::Integer:
        rounded = RoundHalfEvenSql(y);
        break;
    case PriceRounding::Truncate:
        rounded = QStringLiteral("CAST(%1 AS INTEGER)").arg(y);
        break;
    }
    return QStringLiteral("(CASE WHEN %1 <= 0 THEN 0 ELSE %1 END)").arg(rounded);
}

void BindFormula(SqlText &statement, const FormulaSettings &formula)
{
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
    return QStringList{flag(f.enabled), f.multiplierText, f.addendText, flag(f.rounding == QuantityRounding::Round),
                       flag(f.rounding == QuantityRounding::Truncate)}
        .join(QLatin1Char(';'));
}

QString EncodePriceFormula(const PriceFormula &f)
{
    return QStringList{flag(f.enabled), f.multiplierText, f.addendText, flag(f.rounding == PriceRounding::Cents),
                       flag(f.rounding == PriceRounding::Integer), flag(f.rounding == PriceRounding::Truncate)}
        .join(QLatin1Char(';'));
}

QuantityFormula DecodeQuantityFormula(const QString &value)
{
    const QStringList fields = SplitText(value, QLatin1Char(';'));
    QuantityFormula f;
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
        if (fields[3] == QLatin1String("1"))
            f.rounding = PriceRounding::Cents;
        else if (fields.value(4) == QLatin1String("1"))
            f.rounding = PriceRounding::Integer;
        else
            f.rounding = PriceRounding::Truncate;
    }
    return f;
}

FormulaSettings LoadFormula(Database &db)
{
    FormulaSettings settings;
    if (!ParameterExists(db, nm::QuantityFormula))
        return settings;
    settings.quantity = DecodeQuantityFormula(GetParameter(db, nm::QuantityFormula));
    if (ParameterExists(db, nm::PriceFormula))
        settings.price = DecodePriceFormula(GetParameter(db, nm::PriceFormula));
    return settings;
}

void SaveFormula(Database &db, const FormulaSettings &formula)
{
    Transaction tx(db);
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

void FormulaEditor::setQuantityEnabled(bool on) { m_settings.quantity.enabled = on; m_dirty = true; }
void FormulaEditor::setQuantityMultiplierText(const QString &t) { m_settings.quantity.multiplierText = t; m_dirty = true; }
void FormulaEditor::setQuantityAddendText(const QString &t) { m_settings.quantity.addendText = t; m_dirty = true; }
void FormulaEditor::setQuantityRounding(QuantityRounding r) { m_settings.quantity.rounding = r; m_dirty = true; }
void FormulaEditor::setPriceEnabled(bool on) { m_settings.price.enabled = on; m_dirty = true; }
void FormulaEditor::setPriceMultiplierText(const QString &t) { m_settings.price.multiplierText = t; m_dirty = true; }
void FormulaEditor::setPriceAddendText(const QString &t) { m_settings.price.addendText = t; m_dirty = true; }
void FormulaEditor::setPriceRounding(PriceRounding r) { m_settings.price.rounding = r; m_dirty = true; }

void FormulaEditor::load(Database &db)
{
    m_settings = LoadFormula(db);
    m_dirty = false;
}

void FormulaEditor::save(Database &db)
{
    SaveFormula(db, m_settings);
    m_dirty = false;
}

void FormulaEditor::saveAndConfirm(Database &db, Prompter &prompter)
{
    save(db);
    prompter.inform(QStringLiteral("保存完成，请确认."), QStringLiteral("提示"));
}

bool FormulaEditor::confirmLeave(Database &db, Prompter &prompter)
{
    if (!m_dirty)
        return false;
    if (prompter.askYesNo(QStringLiteral("是否保存自定义公式?"), QStringLiteral("提示")))
        save(db);
    else
        load(db);
    return true;
}

} // namespace yq
