#pragma once

// The custom quantity and price formula: new = source × M + S, then rounded
// or truncated, never below 0. Each formula has its own switch; the values
// used are always the editor's current ones, saved or not.
//
// Arithmetic is IEEE double throughout, in C++ and in the SQL form alike, so
// the matched view's filters and the values it shows can never disagree
// (ties go to the even neighbour on the double value). A new quantity is
// always a whole number: beyond the 64-bit range it stays at its largest
// value, never an overflowed or exponent text.
//
// M and S are what the formula boxes can hold: a plain decimal ("1.5",
// "-20": no exponent, group separator or "inf") within the box's range,
// with at most two decimals (none for the quantity addend). Whatever is read
// or typed is checked against that: the stored row, the editor's setters and
// the reload of the matched view.

#include "matching/SqlText.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace yq {

class Database;
class Prompter;

enum class QuantityRounding { Round, Truncate };       // "取整(四舍五入)", "抹零"
enum class PriceRounding { Cents, Integer, Truncate }; // "无", "取整(四舍五入)", "抹零"

// The formula's four values, named as the user sees them.
enum class FormulaField { QuantityMultiplier, QuantityAddend, PriceMultiplier, PriceAddend };

// The range of the multiplier boxes and of the price addend (two decimals)...
inline constexpr double kFormulaValueLimit = 999999.99;
// ...and of the quantity addend (whole numbers).
inline constexpr int kQuantityAddendLimit = 999999;

// "源数量乘数", "源数量加数", "源价格乘数", "源价格加数".
QString FormulaFieldName(FormulaField field);
// "1" for the multipliers, "0" for the addends.
QString FormulaFieldDefault(FormulaField field);
// The value of `text` when the field's box can hold it; nullopt otherwise.
std::optional<double> FormulaFieldValue(FormulaField field, const QString &text);
// Why the field's box cannot hold `text`, naming the field and the text;
// empty when it can.
QString FormulaFieldProblem(FormulaField field, const QString &text);

struct QuantityFormula {
    bool enabled = false;
    // The edits' texts, stored as they are; numbers are read from them.
    QString multiplierText = QStringLiteral("1");
    QString addendText = QStringLiteral("0");
    QuantityRounding rounding = QuantityRounding::Round;

    // The plain decimal within the field's range; the default (1, 0)
    // otherwise. Texts are checked where they enter (FormulaFieldProblem),
    // so the fallback only keeps the arithmetic sane.
    double multiplier() const;
    double addend() const;
};

struct PriceFormula {
    bool enabled = false;
    QString multiplierText = QStringLiteral("1");
    QString addendText = QStringLiteral("0");
    PriceRounding rounding = PriceRounding::Cents;

    double multiplier() const;
    double addend() const;
};

struct FormulaSettings {
    QuantityFormula quantity;
    PriceFormula price;
    bool anyEnabled() const { return quantity.enabled || price.enabled; }
};

// One line per value of a switched-on formula that its box cannot hold
// (FormulaFieldProblem); empty when the formula may be applied.
QStringList FormulaProblems(const FormulaSettings &formula);

// Shortest general decimal text, up to 15 significant digits: 12.5, 30, 0.
QString DecimalText(double value);

// The transforms. With the formula off the source value passes unchanged.
qint64 NewQuantity(const QuantityFormula &formula, qint64 sourceQuantity);
QString NewQuantityText(const QuantityFormula &formula, qint64 sourceQuantity);
double NewPrice(const PriceFormula &formula, double sourcePrice);
QString NewPriceText(const PriceFormula &formula, double sourcePrice);

// SQL forms over a source column expression; they give exactly the values of
// NewQuantity / NewPrice. The multiplier and addend are named parameters
// (:qm, :qs and :pm, :ps); BindFormula adds their values.
QString QuantityFormulaSql(const QuantityFormula &formula, const QString &sourceExpr);
QString PriceFormulaSql(const PriceFormula &formula, const QString &sourceExpr);
void BindFormula(SqlText &statement, const FormulaSettings &formula);
// SQL text of a double rounded to an integer, ties to the even neighbour.
QString RoundHalfEvenSql(const QString &expr);
// SQL text of a quantity column as the list shows it: a whole number as its
// digits (also a REAL beyond the 64-bit range, never in exponent form).
QString QuantityTextSql(const QString &expr);

// Parameter rows 30 and 31: "enabled;M;S;round;truncate" and
// "enabled;M;S;none;round;truncate".
QString EncodeQuantityFormula(const QuantityFormula &formula);
QString EncodePriceFormula(const PriceFormula &formula);
// Fields missing from a damaged row keep their defaults.
QuantityFormula DecodeQuantityFormula(const QString &value);
PriceFormula DecodePriceFormula(const QString &value);

inline constexpr const char *kQuantityFormulaDefault = "0;1;0;1;0";
inline constexpr const char *kQuantityFormulaDesc = "源数量启用;乘数;加数;取整;抹零";
inline constexpr const char *kPriceFormulaDefault = "0;1;0;1;0;0";
inline constexpr const char *kPriceFormulaDesc = "源价格启用;乘数;加数;无;取整;抹零";

// Reads rows 30 and 31; row 31 is read only when row 30 exists. Missing rows
// leave the defaults. A stored value that its box cannot hold (an older
// file, a damaged row) is never used: it takes its default (M 1, S 0), the
// rest of the row is kept; `problems` receives the message lines telling so
// (none when the rows are sound).
FormulaSettings LoadFormula(Database &db, QStringList *problems = nullptr);
// The warning shown for those lines: what was refused, what is used instead,
// and what to do.
QString StoredFormulaWarning(const QStringList &problems);
// Creates missing rows with their defaults, then writes both.
void SaveFormula(Database &db, const FormulaSettings &formula);

// The state the formula tab binds: the current settings, the dirty flag and
// the tab caption. Every change goes through a setter, which marks it dirty;
// a value its box cannot hold is refused (false) and changes nothing.
class FormulaEditor
{
public:
    const FormulaSettings &settings() const { return m_settings; }
    bool isDirty() const { return m_dirty; }
    // "自定义公式(已启用)" while either switch is on, else "自定义公式(未启用)".
    QString tabCaption() const;

    void setQuantityEnabled(bool on);
    bool setQuantityMultiplierText(const QString &text);
    bool setQuantityAddendText(const QString &text);
    void setQuantityRounding(QuantityRounding rounding);
    void setPriceEnabled(bool on);
    bool setPriceMultiplierText(const QString &text);
    bool setPriceAddendText(const QString &text);
    void setPriceRounding(PriceRounding rounding);

    // Load / save rows 30 and 31; both clear the dirty flag. Stored values
    // that are not used (LoadFormula) are told with `prompter` once: loading
    // the same damaged rows again says nothing more.
    void load(Database &db, Prompter *prompter = nullptr);
    void save(Database &db);
    // The "保存设置" button: save, then "保存完成，请确认.".
    void saveAndConfirm(Database &db, Prompter &prompter);
    // On a tab change: when dirty, asks "是否保存自定义公式?" and saves (Yes) or
    // reloads the stored formula (No). True when it asked, i.e. the matched
    // view must be reloaded.
    bool confirmLeave(Database &db, Prompter &prompter);

private:
    FormulaSettings m_settings;
    bool m_dirty = false;
    QStringList m_toldProblems; // the refused stored values last told
};

} // namespace yq
