/*
 * Checks the formulas that turn a source quantity or price into a new one: value times multiplier
 * plus addend, rounded, with negative results raised to 0. The same formula exists as C++ code and
 * as an SQL expression, and a large part of the tests holds the two to identical text. The rest
 * follows a formula's settings from the stored parameter rows through decoding and range checks
 * into the editor, and back to the rows on saving. Settings keep multiplier and addend as text, so
 * what was typed survives a round trip unchanged.
 */
#include "matching/Formula.h"
#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Schema.h"
#include "ScriptedPrompter.h"

#include <QTest>

#include <limits>

#include "TestMain.h"

using namespace yq;

// Lets the enum travel through the test data columns, from addColumn to QFETCH. The macro
// specialises a Qt template and so has to stand outside any namespace.
Q_DECLARE_METATYPE(QuantityRounding)
Q_DECLARE_METATYPE(PriceRounding)

namespace {

// Sets the texts directly, without the editor's checks, so tests can also use values its setters
// refuse, such as "x" as a multiplier or 2.5 as a quantity addend.
QuantityFormula quantityFormula(const QString &m, const QString &s, QuantityRounding r)
{
    QuantityFormula f;
    f.enabled = true;
    f.multiplierText = m;
    f.addendText = s;
    f.rounding = r;
    return f;
}

PriceFormula priceFormula(const QString &m, const QString &s, PriceRounding r)
{
    PriceFormula f;
    f.enabled = true;
    f.multiplierText = m;
    f.addendText = s;
    f.rounding = r;
    return f;
}

// Evaluates the SQL form over one bound source value, as the matched view
// shows it: a quantity as the list's quantity text, a price in its shortest
// decimal text.
QString sqlText(Database &db, const QString &expr, const QVariant &source, const FormulaSettings &formula,
                bool quantity = false)
{
    // The value is bound once as v in the inner select, so the expression may name it repeatedly.
    // The two-argument arg() replaces both places in one pass, so text inside the inserted
    // expression is not taken for a placeholder. The extra parentheses keep the expression whole
    // inside the quantity conversion.
    SqlText st;
    st.sql = QStringLiteral("select %1, printf('%.15g', %2) from (select :src as v)")
                 .arg(QuantityTextSql(QStringLiteral("(%1)").arg(expr)), expr);
    // Bound with its own type, so a quantity reaches SQLite as a 64-bit integer and a price as a
    // real number. BindFormula then supplies the values the formula itself refers to.
    st.bind(QStringLiteral(":src"), source);
    BindFormula(st, formula);
    Statement q = st.prepare(db);
    // The marker makes a missing row fail the comparison with a readable text, instead of reading
    // a column that is not there.
    if (!q.step())
        return QStringLiteral("<no row>");
    // Quantities need their own text form: 15 significant digits cannot hold the largest 64-bit
    // value, which has 19. For prices those 15 digits give the short form, 12.5 and not 12.50.
    return q.text(quantity ? 0 : 1);
}

// The tail of the messages for both multipliers and the price addend; the quantity addend has its
// own rule because it takes whole numbers. Comparisons are exact, so a change of wording in the
// messages must be made here too.
const QString kDecimalRule = QStringLiteral("应为 -999999.99 到 999999.99 之间、最多两位小数的数字");
const QString kQuantityAddendRule = QStringLiteral("应为 -999999 到 999999 之间的整数");

} // namespace

class TestFormula : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void quantityTransform_data()
    {
        QTest::addColumn<qint64>("q");
        QTest::addColumn<QString>("m");
        QTest::addColumn<QString>("s");
        QTest::addColumn<QuantityRounding>("rounding");
        QTest::addColumn<QString>("expected");
        const auto R = QuantityRounding::Round;
        const auto T = QuantityRounding::Truncate;
        // Ties go to the even neighbour: 3 x 1.5 = 4.5 gives 4, while 5 x 1.5 = 7.5 gives 8. Plain
        // rounding up of halves would give 5 in the first case.
        QTest::newRow("4.5 ties to 4") << qint64(3) << "1.5"
                                       << "0" << R << "4";
        QTest::newRow("7.5 ties to 8") << qint64(5) << "1.5"
                                       << "0" << R << "8";
        QTest::newRow("2.5 ties to 2") << qint64(5) << "0.5"
                                       << "0" << R << "2";
        // A stock count cannot be negative: 10 x 1 - 20 = -10 becomes 0.
        QTest::newRow("-10 clamps to 0") << qint64(10) << "1"
                                         << "-20" << R << "0";
        QTest::newRow("-7 clamps to 0") << qint64(3) << "1"
                                        << "-10" << R << "0";
        QTest::newRow("round 4.6") << qint64(2) << "2.3"
                                   << "0" << R << "5";
        QTest::newRow("truncate 7.5") << qint64(5) << "1.5"
                                      << "0" << T << "7";
        QTest::newRow("truncate 4.6") << qint64(2) << "2.3"
                                      << "0" << T << "4";
        // 1 x -0.5 cuts to 0, and the text must be "0" without a minus sign.
        QTest::newRow("truncate -0.5 to 0") << qint64(1) << "-0.5"
                                            << "0" << T << "0";
        // A negative multiplier is allowed as long as the sum decides the result: 4 x -1.5 + 10 =
        // 4. Clamping the product before adding would give 10.
        QTest::newRow("negative M") << qint64(4) << "-1.5"
                                    << "10" << R << "4";
        QTest::newRow("addend") << qint64(7) << "1.00"
                                << "3" << R << "10";
        // Text that is no number counts as multiplier 1, so the quantity passes unchanged and does
        // not drop to 0.
        QTest::newRow("bad M text reads as 1") << qint64(7) << "x"
                                               << "0" << R << "7";
    }

    void quantityTransform()
    {
        QFETCH(qint64, q);
        QFETCH(QString, m);
        QFETCH(QString, s);
        QFETCH(QuantityRounding, rounding);
        QFETCH(QString, expected);
        QCOMPARE(NewQuantityText(quantityFormula(m, s, rounding), q), expected);
    }

    void priceTransform_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<QString>("m");
        QTest::addColumn<QString>("s");
        QTest::addColumn<PriceRounding>("rounding");
        QTest::addColumn<QString>("expected");
        const auto C = PriceRounding::Cents;
        const auto I = PriceRounding::Integer;
        const auto T = PriceRounding::Truncate;
        // The same product, 9.99 x 1.1 = 10.989, shows the three modes apart: two decimals give
        // 10.99, the nearest whole number 11, and cutting 10.
        QTest::newRow("cents 10.989") << 9.99 << "1.1"
                                      << "0" << C << "10.99";
        QTest::newRow("integer 10.989") << 9.99 << "1.1"
                                        << "0" << I << "11";
        QTest::newRow("truncate 10.989") << 9.99 << "1.1"
                                         << "0" << T << "10";
        QTest::newRow("cents -5") << 10.0 << "1"
                                  << "-15" << C << "0";
        QTest::newRow("integer -5") << 10.0 << "1"
                                    << "-15" << I << "0";
        QTest::newRow("truncate -5") << 10.0 << "1"
                                     << "-15" << T << "0";
        QTest::newRow("12.5 shortest") << 25.0 << "0.5"
                                       << "0" << C << "12.5";
        QTest::newRow("30 shortest") << 20.0 << "1.5"
                                     << "0" << C << "30";
        // 25 x 0.5 = 12.5 goes down to 12 and 27 x 0.5 = 13.5 up to 14, so prices follow the same
        // half-to-even rule as quantities.
        QTest::newRow("integer tie 12.5 to 12") << 25.0 << "0.5"
                                                << "0" << I << "12";
        QTest::newRow("integer tie 13.5 to 14") << 27.0 << "0.5"
                                                << "0" << I << "14";
        // 0.996 - 1 = -0.004 rounds to zero from below, which in floating point can be a negative
        // zero. The text must still read "0".
        QTest::newRow("cents of -0.004 is 0") << 0.996 << "1"
                                              << "-1" << C << "0";
    }

    void priceTransform()
    {
        QFETCH(double, p);
        QFETCH(QString, m);
        QFETCH(QString, s);
        QFETCH(PriceRounding, rounding);
        QFETCH(QString, expected);
        QCOMPARE(NewPriceText(priceFormula(m, s, rounding), p), expected);
    }

    // A formula that is off also skips the clamp, so -3 stays -3, and its SQL form is the bare
    // column name with no arithmetic around it. DecimalText drops trailing zeros and the sign of a
    // negative zero.
    void offFormulaPassesValuesThrough()
    {
        FormulaSettings off;
        QCOMPARE(NewQuantityText(off.quantity, -3), QStringLiteral("-3"));
        QCOMPARE(NewPriceText(off.price, 12.50), QStringLiteral("12.5"));
        QCOMPARE(QuantityFormulaSql(off.quantity, QStringLiteral("b.num")), QStringLiteral("b.num"));
        QCOMPARE(DecimalText(30.0), QStringLiteral("30"));
        QCOMPARE(DecimalText(-0.0), QStringLiteral("0"));
    }

    // The difference filters run the SQL form; the list shows its values.
    // They must agree everywhere, ties and negatives included.
    void sqlFormAgreesWithTransform()
    {
        // An empty database is enough, because sqlText() selects from a bound value and reads no
        // table.
        auto db = Database::openMemory();
        const QStringList multipliers = {
            QStringLiteral("1"),     QStringLiteral("1.5"), QStringLiteral("0.5"),       QStringLiteral("-1.5"),
            QStringLiteral("1.1"),   QStringLiteral("0.1"), QStringLiteral("2.3"),       QStringLiteral("0.333"),
            QStringLiteral("-0.25"), QStringLiteral("0"),   QStringLiteral("999999.99"), QStringLiteral("-999999.99")};
        // Some of these addends have fractions that the quantity box would refuse. They are used
        // here to reach more ties and sign changes, such as 3 x 1 - 0.5 = 2.5.
        const QStringList addends = {QStringLiteral("0"),    QStringLiteral("-10"),   QStringLiteral("3"),
                                     QStringLiteral("-0.5"), QStringLiteral("0.005"), QStringLiteral("2.5")};
        // The ends of the 64-bit range too: no overflow, no exponent text.
        const QList<qint64> quantities = {0,
                                          1,
                                          3,
                                          5,
                                          7,
                                          10,
                                          25,
                                          33,
                                          -4,
                                          -7,
                                          999,
                                          123456,
                                          2147483647,
                                          std::numeric_limits<qint64>::max(),
                                          std::numeric_limits<qint64>::min()};
        // Includes 0.125, an exact tie in binary, and 1.005 and 0.115, which look like ties in
        // decimal but are not exact as doubles. Both forms have to treat that difference alike.
        const QList<double> prices = {0, 0.996, 9.99, 10, 12.5, 0.125, 0.115, 1.005, 25, 99.95, -3.5, 1234.565};
        int compared = 0;
        for (const QString &m : multipliers) {
            for (const QString &s : addends) {
                for (QuantityRounding r : {QuantityRounding::Round, QuantityRounding::Truncate}) {
                    // Built afresh for each rounding mode with just one formula set; the other
                    // stays off.
                    FormulaSettings f;
                    f.quantity = quantityFormula(m, s, r);
                    const QString expr = QuantityFormulaSql(f.quantity, QStringLiteral("v"));
                    for (qint64 q : quantities) {
                        QCOMPARE(sqlText(*db, expr, q, f, true), NewQuantityText(f.quantity, q));
                        ++compared;
                    }
                }
                for (PriceRounding r : {PriceRounding::Cents, PriceRounding::Integer, PriceRounding::Truncate}) {
                    FormulaSettings f;
                    f.price = priceFormula(m, s, r);
                    const QString expr = PriceFormulaSql(f.price, QStringLiteral("v"));
                    for (double p : prices) {
                        QCOMPARE(sqlText(*db, expr, p, f), NewPriceText(f.price, p));
                        ++compared;
                    }
                }
            }
        }
        // Guards against lists that were emptied by mistake, as the loops would then pass without
        // comparing anything. The full run makes 12 x 6 pairs of 2 x 15 quantities and 3 x 12
        // prices, 4752 comparisons.
        QVERIFY(compared > 1000);
    }

    void quantityNeverOverflows_data()
    {
        QTest::addColumn<qint64>("q");
        QTest::addColumn<QString>("m");
        QTest::addColumn<QString>("rounded");
        QTest::addColumn<QString>("truncated");
        const qint64 largest = std::numeric_limits<qint64>::max();
        const QString top = QStringLiteral("9223372036854775807");
        // The product is near 9.2e24, far beyond 64 bits, so the result stops at the largest
        // value. A plain conversion to an integer would be undefined in C++.
        QTest::newRow("largest M, largest q") << largest << "999999.99" << top << top;
        // The exact product ends in ...163.53, but doubles of this size are 0.25 apart, so it is
        // held as ...163.5. That is a tie: rounding takes the even ...164 and truncating gives
        // ...163.
        QTest::newRow("largest M, int32 q, a tie") << qint64(2147483647) << "999999.99"
                                                   << "2147483625525164"
                                                   << "2147483625525163";
        // A huge negative product meets the lower clamp and gives 0 in both modes.
        QTest::newRow("smallest M") << largest << "-999999.99"
                                    << "0"
                                    << "0";
        // Even a multiplier of 1 is a risk here: as a double the largest quantity becomes
        // 9223372036854775808, one more than 64 bits can hold.
        QTest::newRow("q x 1 at the top") << largest << "1" << top << top;
    }

    void quantityNeverOverflows()
    {
        QFETCH(qint64, q);
        QFETCH(QString, m);
        QFETCH(QString, rounded);
        QFETCH(QString, truncated);
        auto db = Database::openMemory();
        for (QuantityRounding r : {QuantityRounding::Round, QuantityRounding::Truncate}) {
            const QString &expected = r == QuantityRounding::Round ? rounded : truncated;
            FormulaSettings f;
            f.quantity = quantityFormula(m, QStringLiteral("0"), r);
            QCOMPARE(NewQuantityText(f.quantity, q), expected);
            // The SQL form is held to the same literal text and not just to the C++ result, so
            // both cannot be wrong together unnoticed.
            QCOMPARE(sqlText(*db, QuantityFormulaSql(f.quantity, QStringLiteral("v")), q, f, true), expected);
        }
    }

    // Values of stored rows 30 and 31; only those the boxes can hold are used.
    void storedValuesAreChecked_data()
    {
        QTest::addColumn<QString>("row30");
        QTest::addColumn<QString>("row31");
        QTest::addColumn<bool>("quantityOn");
        QTest::addColumn<QString>("quantityM");
        QTest::addColumn<QString>("quantityS");
        QTest::addColumn<QString>("priceS");
        QTest::addColumn<QStringList>("problems");
        // Builds the one message expected for a bad quantity multiplier: its name, the rejected
        // text in quotes, the rule and the value used in its place.
        const auto badM = [&](const QString &text) {
            return QStringList{QStringLiteral("源数量乘数 \"") + text + QStringLiteral("\" 无效,") + kDecimalRule
                               + QStringLiteral(",已改用 1.")};
        };
        // The bad value alone is replaced: the switch and the other value stay.
        const QString price = QStringLiteral("1;1.10;0.50;1;0;0");
        // The addend -2 from the same row must survive although the multiplier 1e20 is replaced by
        // 1. The text 1e20 is a valid number, but it lies outside the range.
        QTest::newRow("1e20") << "1;1e20;-2;1;0" << price << true << "1"
                              << "-2"
                              << "0.50" << badM(QStringLiteral("1e20"));
        QTest::newRow("abc") << "1;abc;0;1;0" << price << true << "1"
                             << "0"
                             << "0.50" << badM(QStringLiteral("abc"));
        QTest::newRow("1,5") << "1;1,5;0;1;0" << price << true << "1"
                             << "0"
                             << "0.50" << badM(QStringLiteral("1,5"));
        QTest::newRow("inf") << "1;inf;0;1;0" << price << true << "1"
                             << "0"
                             << "0.50" << badM(QStringLiteral("inf"));
        QTest::newRow("empty") << "1;;0;1;0" << price << true << "1"
                               << "0"
                               << "0.50" << badM(QStringLiteral(""));
        QTest::newRow("beyond the box") << "1;1000000;0;1;0" << price << true << "1"
                                        << "0"
                                        << "0.50" << badM(QStringLiteral("1000000"));
        // 1.555 is within the range but has three decimals. It is replaced by the default and not
        // rounded to two places, since that would apply a value nobody entered.
        QTest::newRow("finer than the box") << "1;1.555;0;1;0" << price << true << "1"
                                            << "0"
                                            << "0.50" << badM(QStringLiteral("1.555"));
        QTest::newRow("-1") << "1;-1;0;1;0" << price << true << "-1"
                            << "0"
                            << "0.50" << QStringList{};
        QTest::newRow("2.5") << "1;2.5;0;1;0" << price << true << "2.5"
                             << "0"
                             << "0.50" << QStringList{};
        // Both ends of the ranges are themselves valid, so neither value is replaced and no
        // problem is told.
        QTest::newRow("the box's largest") << "1;999999.99;-999999;1;0" << price << true << "999999.99"
                                           << "-999999"
                                           << "0.50" << QStringList{};
        QTest::newRow("2.5 as the quantity addend")
            << "1;1.50;2.5;1;0" << price << true << "1.50"
            << "0"
            << "0.50"
            << QStringList{QStringLiteral("源数量加数 \"2.5\" 无效,") + kQuantityAddendRule
                           + QStringLiteral(",已改用 0.")};
        // A formula that is off is checked all the same, so switching it on later cannot bring a
        // bad value into use.
        QTest::newRow("bad value of a formula that is off") << "0;abc;0;1;0" << price << false << "1"
                                                            << "0"
                                                            << "0.50" << badM(QStringLiteral("abc"));
        // The price row is checked by the same means: its addend falls back to 0 while the
        // quantity row, with multiplier 2, is used as stored.
        QTest::newRow("price addend 1e20")
            << "1;2;0;1;0"
            << "1;1;1e20;1;0;0" << true << "2"
            << "0"
            << "0"
            << QStringList{QStringLiteral("源价格加数 \"1e20\" 无效,") + kDecimalRule + QStringLiteral(",已改用 0.")};
    }

    void storedValuesAreChecked()
    {
        QFETCH(QString, row30);
        QFETCH(QString, row31);
        QFETCH(bool, quantityOn);
        QFETCH(QString, quantityM);
        QFETCH(QString, quantityS);
        QFETCH(QString, priceS);
        QFETCH(QStringList, problems);
        auto db = Database::openMemory();
        CreateBaseTables(*db);
        // The rows are written directly, past the editor's checks, as that is how an unusable
        // value can get into the store.
        InsertParameter(*db, nm::QuantityFormula, row30, QString::fromUtf8(kQuantityFormulaDesc));
        InsertParameter(*db, nm::PriceFormula, row31, QString::fromUtf8(kPriceFormulaDesc));

        QStringList told;
        const FormulaSettings f = LoadFormula(*db, &told);
        QCOMPARE(told, problems);
        QCOMPARE(f.quantity.enabled, quantityOn);
        QCOMPARE(f.quantity.multiplierText, quantityM);
        QCOMPARE(f.quantity.addendText, quantityS);
        QVERIFY(f.price.enabled);
        QCOMPARE(f.price.addendText, priceS);
        // What loading returns has to pass the check itself, replacements included; otherwise the
        // same problem would turn up again at the next check.
        QVERIFY(FormulaProblems(f).isEmpty());
        // Nothing is written: the stored rows stay as they were until a save.
        QCOMPARE(GetParameter(*db, nm::QuantityFormula), row30);
        QCOMPARE(GetParameter(*db, nm::PriceFormula), row31);
    }

    void editorTellsStoredProblemsOnce()
    {
        auto db = Database::openMemory();
        CreateBaseTables(*db);
        InsertParameter(*db, nm::QuantityFormula, QStringLiteral("1;1e20;0;1;0"),
                        QString::fromUtf8(kQuantityFormulaDesc));
        ScriptedPrompter prompter;
        FormulaEditor editor;
        // Passing the prompter makes the load tell its problems; other tests load without one. All
        // problems go into one warning that also says how to correct them.
        editor.load(*db, &prompter);
        QCOMPARE(prompter.texts(),
                 QStringList{QStringLiteral("保存的自定义公式有误,以下设置未被使用:\r\n源数量乘数 \"1e20\" 无效,")
                             + kDecimalRule
                             + QStringLiteral(",已改用 1.\r\n请在\"自定义公式\"中检查后点击\"保存设置\".")});
        QCOMPARE(prompter.shown().last().kind, Prompter::Kind::Warning);
        QCOMPARE(prompter.shown().last().title, QStringLiteral("提示"));
        QCOMPARE(editor.settings().quantity.multiplierText, QStringLiteral("1"));
        QVERIFY(editor.settings().quantity.enabled);
        // Replacing a bad value on loading is no edit by the user, so it must not lead to a
        // question about saving when the tab is left.
        QVERIFY(!editor.isDirty());

        // Read again (a tab left with No): the same rows are not told again.
        editor.setQuantityEnabled(false);
        prompter.answerNo();
        // True means that the question was asked, not that anything was saved: the answer here is
        // No, and the stored rows are read back into the editor.
        QVERIFY(editor.confirmLeave(*db, prompter));
        QCOMPARE(prompter.texts().size(), 2); // the first warning and the question
        QCOMPARE(prompter.lastText(), QStringLiteral("是否保存自定义公式?"));

        // Saving writes what the box shows: the row is sound from then on.
        editor.save(*db);
        // The leading 1 also shows that No undid the switch-off above; with that edit still in
        // place the row would begin with 0.
        QCOMPARE(GetParameter(*db, nm::QuantityFormula), QStringLiteral("1;1;0;1;0"));
    }

    void editorRefusesValuesItsBoxesCannotHold_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // The field travels as an int because no metatype is declared for FormulaField here; the
        // test casts it back.
        const int qm = int(FormulaField::QuantityMultiplier), qs = int(FormulaField::QuantityAddend);
        const int pm = int(FormulaField::PriceMultiplier), ps = int(FormulaField::PriceAddend);
        QTest::newRow("M 1.50") << qm << "1.50" << true;
        QTest::newRow("M -999999.99") << qm << "-999999.99" << true;
        QTest::newRow("M 1e20") << qm << "1e20" << false;
        QTest::newRow("M nan") << qm << "nan" << false;
        QTest::newRow("M 1,5") << qm << "1,5" << false;
        // The same kind of text can be right for one field and wrong for another: 2.5 is a fine
        // multiplier but no quantity addend, which has to be a whole number.
        QTest::newRow("S 12") << qs << "12" << true;
        QTest::newRow("S 2.5") << qs << "2.5" << false;
        QTest::newRow("S 1000000") << qs << "1000000" << false;
        QTest::newRow("price M 0.90") << pm << "0.90" << true;
        QTest::newRow("price M inf") << pm << "inf" << false;
        QTest::newRow("price S -0.50") << ps << "-0.50" << true;
        QTest::newRow("price S 0.005") << ps << "0.005" << false;
    }

    void editorRefusesValuesItsBoxesCannotHold()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        FormulaEditor editor;
        bool taken = false;
        QString stored;
        switch (FormulaField(field)) {
        case FormulaField::QuantityMultiplier:
            taken = editor.setQuantityMultiplierText(text);
            stored = editor.settings().quantity.multiplierText;
            break;
        case FormulaField::QuantityAddend:
            taken = editor.setQuantityAddendText(text);
            stored = editor.settings().quantity.addendText;
            break;
        case FormulaField::PriceMultiplier:
            taken = editor.setPriceMultiplierText(text);
            stored = editor.settings().price.multiplierText;
            break;
        case FormulaField::PriceAddend:
            taken = editor.setPriceAddendText(text);
            stored = editor.settings().price.addendText;
            break;
        }
        // A refused text leaves the editor as it was: the old value stays and the dirty flag is
        // not set. The setter and FormulaFieldProblem() must reach the same verdict, or a value
        // could be refused without a reason to show.
        QCOMPARE(taken, accepted);
        QCOMPARE(editor.isDirty(), accepted);
        QCOMPARE(stored, accepted ? text : FormulaFieldDefault(FormulaField(field)));
        QCOMPARE(FormulaFieldProblem(FormulaField(field), text).isEmpty(), accepted);
        if (!accepted)
            QVERIFY(FormulaFieldProblem(FormulaField(field), text)
                        .startsWith(FormulaFieldName(FormulaField(field)) + QStringLiteral(" \"") + text
                                    + QStringLiteral("\" 无效,")));
    }

    void roundHalfEvenSql_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("2.5") << 2.5 << qint64(2);
        QTest::newRow("3.5") << 3.5 << qint64(4);
        QTest::newRow("-2.5") << -2.5 << qint64(-2);
        QTest::newRow("-3.5") << -3.5 << qint64(-4);
        QTest::newRow("0.5") << 0.5 << qint64(0);
        QTest::newRow("-0.5") << -0.5 << qint64(0);
        // Adding 0.5 to this number gives exactly 1 in double arithmetic, so rounding by adding a
        // half and cutting would return 1 where 0 is right.
        QTest::newRow("just below a half") << 0.49999999999999994 << qint64(0);
        QTest::newRow("-2.6") << -2.6 << qint64(-3);
        QTest::newRow("2.4") << 2.4 << qint64(2);
    }

    void roundHalfEvenSql()
    {
        QFETCH(double, x);
        QFETCH(qint64, expected);
        auto db = Database::openMemory();
        // The numbered parameter lets a single bind serve however many times the expression
        // repeats its argument. Binding counts from 1, reading columns from 0.
        Statement st = db->prepare(QStringLiteral("select ") + RoundHalfEvenSql(QStringLiteral("?1")));
        st.bind(1, x);
        QVERIFY(st.step());
        QCOMPARE(st.int64(0), expected);
    }

    void storedRowsRoundTrip()
    {
        auto db = Database::openMemory();
        CreateBaseTables(*db);
        // A fresh database has neither row: loading gives the defaults.
        FormulaSettings loaded = LoadFormula(*db);
        QVERIFY(!loaded.anyEnabled());
        QCOMPARE(loaded.quantity.multiplierText, QStringLiteral("1"));
        QCOMPARE(loaded.price.rounding, PriceRounding::Cents);

        FormulaSettings f;
        f.quantity = quantityFormula(QStringLiteral("1.50"), QStringLiteral("-3"), QuantityRounding::Truncate);
        f.price = priceFormula(QStringLiteral("0.90"), QStringLiteral("2.00"), PriceRounding::Integer);
        // Switched off but with values set: saving must keep them, so that the formula can be
        // switched on again later without typing them anew.
        f.price.enabled = false;
        SaveFormula(*db, f);
        // The quantity row holds switch, multiplier, addend, round and truncate; the price row has
        // three rounding flags in the order two decimals, whole number, truncate. Exactly one flag
        // is set in each, and the texts keep their zeros, as in 1.50.
        QCOMPARE(GetParameter(*db, nm::QuantityFormula), QStringLiteral("1;1.50;-3;0;1"));
        QCOMPARE(GetParameter(*db, nm::PriceFormula), QStringLiteral("0;0.90;2.00;0;1;0"));
        QCOMPARE(db->scalar(QStringLiteral("select ParaDesc from _Parameter where NM=31")).toString(),
                 QStringLiteral("源价格启用;乘数;加数;无;取整;抹零"));

        loaded = LoadFormula(*db);
        // Encoding the loaded settings again compares all fields at once, and shows that reading
        // and writing agree on their order.
        QCOMPARE(EncodeQuantityFormula(loaded.quantity), QStringLiteral("1;1.50;-3;0;1"));
        QCOMPARE(EncodePriceFormula(loaded.price), QStringLiteral("0;0.90;2.00;0;1;0"));
        QCOMPARE(loaded.quantity.multiplier(), 1.5);
    }

    void decodeReadsTheFieldsThatCount_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<PriceRounding>("rounding");
        QTest::newRow("none") << "1;1;0;1;0;0" << PriceRounding::Cents;
        QTest::newRow("round") << "1;1;0;0;1;0" << PriceRounding::Integer;
        QTest::newRow("truncate") << "1;1;0;0;0;1" << PriceRounding::Truncate;
        // The fourth and fifth fields decide. With both at 0 the result is truncate, whether the
        // sixth is 1, as in the row above, or 0 as here.
        QTest::newRow("neither reads as truncate") << "1;1;0;0;0;0" << PriceRounding::Truncate;
        // The switch is read from the single field there is; the missing ones leave multiplier 1
        // and rounding to two decimals.
        QTest::newRow("damaged row keeps defaults") << "1" << PriceRounding::Cents;
    }

    void decodeReadsTheFieldsThatCount()
    {
        QFETCH(QString, value);
        QFETCH(PriceRounding, rounding);
        const PriceFormula f = DecodePriceFormula(value);
        QVERIFY(f.enabled);
        QCOMPARE(f.rounding, rounding);
        QCOMPARE(f.multiplier(), 1.0);
    }

    // The price row counts only alongside a quantity row, so code that stores formulas has to
    // write both. Here the price row alone says enabled with multiplier 2, and loading still
    // leaves it off.
    void priceRowIgnoredWithoutQuantityRow()
    {
        auto db = Database::openMemory();
        CreateBaseTables(*db);
        InsertParameter(*db, nm::PriceFormula, QStringLiteral("1;2;0;1;0;0"), QString());
        QVERIFY(!LoadFormula(*db).price.enabled);
    }

    void editorCaptionAndDirtyFlag()
    {
        auto db = Database::openMemory();
        CreateBaseTables(*db);
        ScriptedPrompter prompter;
        FormulaEditor editor;
        editor.load(*db);
        QVERIFY(!editor.isDirty());
        QCOMPARE(editor.tabCaption(), QStringLiteral("自定义公式(未启用)"));
        QVERIFY(!editor.confirmLeave(*db, prompter)); // nothing changed: no question
        QVERIFY(prompter.shown().isEmpty());

        // One formula switched on is enough for the caption to say enabled, and it follows the
        // values in the editor, not the stored ones.
        editor.setPriceEnabled(true);
        QCOMPARE(editor.tabCaption(), QStringLiteral("自定义公式(已启用)")); // before saving
        editor.saveAndConfirm(*db, prompter);
        QVERIFY(!editor.isDirty());
        QCOMPARE(prompter.lastText(), QStringLiteral("保存完成，请确认."));

        // Changing a value and leaving the tab asks once; No restores the stored formula.
        editor.setQuantityEnabled(true);
        editor.setQuantityMultiplierText(QStringLiteral("2"));
        prompter.answerNo();
        QVERIFY(editor.confirmLeave(*db, prompter));
        QCOMPARE(prompter.lastText(), QStringLiteral("是否保存自定义公式?"));
        // The price switch was saved earlier and the quantity edits were not, so reading back the
        // store gives a mix: quantity off with multiplier 1, price still on.
        QVERIFY(!editor.settings().quantity.enabled);
        QCOMPARE(editor.settings().quantity.multiplierText, QStringLiteral("1"));
        QVERIFY(editor.settings().price.enabled);
        // After No the editor matches the store again, so leaving a second time asks nothing. No
        // answer is scripted for this call.
        QVERIFY(!editor.confirmLeave(*db, prompter));

        // Yes saves the edits.
        editor.setQuantityAddendText(QStringLiteral("-5"));
        prompter.answerYes();
        QVERIFY(editor.confirmLeave(*db, prompter));
        // Only the addend differs from the defaults: the switch and multiplier edited before the
        // No must not slip in with this save.
        QCOMPARE(GetParameter(*db, nm::QuantityFormula), QStringLiteral("0;1;-5;1;0"));
    }
};

YQ_REGISTER_TEST(TestFormula)
#include "tst_formula.moc"
