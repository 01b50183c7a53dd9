#include "matching/Formula.h"
#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Schema.h"
#include "store/ScriptedPrompter.h"

#include <QTest>

#include "TestMain.h"

using namespace yq;

Q_DECLARE_METATYPE(QuantityRounding)
Q_DECLARE_METATYPE(PriceRounding)

namespace {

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

// Evaluates the SQL form over one bound source value, as the matched view does.
QString sqlText(Database &db, const QString &expr, const QVariant &source, const FormulaSettings &formula)
{
    SqlText st;
    st.sql = QStringLiteral("select cast(%1 as text), printf('%.15g', %1) from (select :src as v)").arg(expr);
    st.bind(QStringLiteral(":src"), source);
    BindFormula(st, formula);
    Statement q = st.prepare(db);
    if (!q.step())
        return QStringLiteral("<no row>");
    return q.text(1);
}

} // namespace

class TestFormula : public QObject {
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
        QTest::newRow("4.5 ties to 4") << qint64(3) << "1.5" << "0" << R << "4";
        QTest::newRow("7.5 ties to 8") << qint64(5) << "1.5" << "0" << R << "8";
        QTest::newRow("2.5 ties to 2") << qint64(5) << "0.5" << "0" << R << "2";
        QTest::newRow("-10 clamps to 0") << qint64(10) << "1" << "-20" << R << "0";
        QTest::newRow("-7 clamps to 0") << qint64(3) << "1" << "-10" << R << "0";
        QTest::newRow("round 4.6") << qint64(2) << "2.3" << "0" << R << "5";
        QTest::newRow("truncate 7.5") << qint64(5) << "1.5" << "0" << T << "7";
        QTest::newRow("truncate 4.6") << qint64(2) << "2.3" << "0" << T << "4";
        QTest::newRow("truncate -0.5 to 0") << qint64(1) << "-0.5" << "0" << T << "0";
        QTest::newRow("negative M") << qint64(4) << "-1.5" << "10" << R << "4";
        QTest::newRow("addend") << qint64(7) << "1.00" << "3" << R << "10";
        QTest::newRow("bad M text reads as 1") << qint64(7) << "x" << "0" << R << "7";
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
        QTest::newRow("cents 10.989") << 9.99 << "1.1" << "0" << C << "10.99";
        QTest::newRow("integer 10.989") << 9.99 << "1.1" << "0" << I << "11";
        QTest::newRow("truncate 10.989") << 9.99 << "1.1" << "0" << T << "10";
        QTest::newRow("cents -5") << 10.0 << "1" << "-15" << C << "0";
        QTest::newRow("integer -5") << 10.0 << "1" << "-15" << I << "0";
        QTest::newRow("truncate -5") << 10.0 << "1" << "-15" << T << "0";
        QTest::newRow("12.5 shortest") << 25.0 << "0.5" << "0" << C << "12.5";
        QTest::newRow("30 shortest") << 20.0 << "1.5" << "0" << C << "30";
        QTest::newRow("integer tie 12.5 to 12") << 25.0 << "0.5" << "0" << I << "12";
        QTest::newRow("integer tie 13.5 to 14") << 27.0 << "0.5" << "0" << I << "14";
        QTest::newRow("cents of -0.004 is 0") << 0.996 << "1" << "-1" << C << "0";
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
        auto db = Database::openMemory();
        const QStringList multipliers = {"1", "1.5", "0.5", "-1.5", "1.1", "0.1", "2.3", "0.333", "-0.25", "0"};
        const QStringList addends = {"0", "-10", "3", "-0.5", "0.005", "2.5"};
        const QList<qint64> quantities = {0, 1, 3, 5, 7, 10, 25, 33, -4, -7, 999, 123456};
        const QList<double> prices = {0, 0.996, 9.99, 10, 12.5, 0.125, 0.115, 1.005, 25, 99.95, -3.5, 1234.565};
        int compared = 0;
        for (const QString &m : multipliers) {
            for (const QString &s : addends) {
                for (QuantityRounding r : {QuantityRounding::Round, QuantityRounding::Truncate}) {
                    FormulaSettings f;
                    f.quantity = quantityFormula(m, s, r);
                    const QString expr = QuantityFormulaSql(f.quantity, QStringLiteral("v"));
                    for (qint64 q : quantities) {
                        QCOMPARE(sqlText(*db, expr, q, f), NewQuantityText(f.quantity, q));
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
        QVERIFY(compared > 1000);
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
        QTest::newRow("just below a half") << 0.49999999999999994 << qint64(0);
        QTest::newRow("-2.6") << -2.6 << qint64(-3);
        QTest::newRow("2.4") << 2.4 << qint64(2);
    }

    void roundHalfEvenSql()
    {
        QFETCH(double, x);
        QFETCH(qint64, expected);
        auto db = Database::openMemory();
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
        f.price.enabled = false;
        SaveFormula(*db, f);
        QCOMPARE(GetParameter(*db, nm::QuantityFormula), QStringLiteral("1;1.50;-3;0;1"));
        QCOMPARE(GetParameter(*db, nm::PriceFormula), QStringLiteral("0;0.90;2.00;0;1;0"));
        QCOMPARE(db->scalar(QStringLiteral("select ParaDesc from _Parameter where NM=31")).toString(),
                 QStringLiteral("源价格启用;乘数;加数;无;取整;抹零"));

        loaded = LoadFormula(*db);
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
        QTest::newRow("neither reads as truncate") << "1;1;0;0;0;0" << PriceRounding::Truncate;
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
        QVERIFY(!editor.settings().quantity.enabled);
        QCOMPARE(editor.settings().quantity.multiplierText, QStringLiteral("1"));
        QVERIFY(editor.settings().price.enabled);
        QVERIFY(!editor.confirmLeave(*db, prompter));

        // Yes saves the edits.
        editor.setQuantityAddendText(QStringLiteral("-5"));
        prompter.answerYes();
        QVERIFY(editor.confirmLeave(*db, prompter));
        QCOMPARE(GetParameter(*db, nm::QuantityFormula), QStringLiteral("0;1;-5;1;0"));
    }
};

YQ_REGISTER_TEST(TestFormula)
#include "tst_formula.moc"
