// The formula tab reads as its two equations: each line's controls stand
// left to right as "[x] 源数量 = 源数量 × [M] + [S]", then the rounding.

#include "ShellFixture.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

using namespace yq;

// Each row of the data table is one equation line and gets its own window, so neither line can
// affect the other. The test walks the row from left to right, carrying over only the right edge
// and centre of the control before.
class FormulaTabTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void linesReadAsEquations_data()
    {
        // Both lists run in parallel: the control names[i] must show texts[i]. The test body also
        // picks controls by index, with 0 as the tick box, 2 as the first value box and 3 as the
        // plus sign.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("quantity") << QStringList{QStringLiteral("chkDigit"),      QStringLiteral("lblDigit"),
                                                 QStringLiteral("_Digit_MValue"), QStringLiteral("lblDigitPlus"),
                                                 QStringLiteral("_Digit_SValue"), QStringLiteral("chkDigit01")}
                                  << QStringList{QStringLiteral("源数量  ="), QStringLiteral("源数量 ×"),
                                                 QStringLiteral("1.00"),      QStringLiteral("+"),
                                                 QStringLiteral("0"),         QStringLiteral("取整(四舍五入)")};
        QTest::newRow("price") << QStringList{QStringLiteral("chkPrice"),      QStringLiteral("lblPrice"),
                                              QStringLiteral("_Price_MValue"), QStringLiteral("lblPricePlus"),
                                              QStringLiteral("_Price_SValue"), QStringLiteral("chkPrice01")}
                               << QStringList{QStringLiteral("源价格  ="), QStringLiteral("源价格 ×"),
                                              QStringLiteral("1.00"),      QStringLiteral("+"),
                                              QStringLiteral("0.00"),      QStringLiteral("无")};
    }
    void linesReadAsEquations()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, texts);
        test::ShellFixture shell;
        MainWindow &window = shell.show();
        window.resize(1280, 800);
        auto *pages = shell.control<QTabWidget>(QStringLiteral("_ObjectPage"));
        QWidget *tab = shell.control<QWidget>(QStringLiteral("tabFormula"));
        // QTabWidget hides every page but the current one, so without this switch the visibility
        // checks below would fail.
        pages->setCurrentWidget(tab);
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // With right at -1 the first control may start at x = 0. A centre of -1 means there is no
        // neighbour yet, so the first control skips the height check.
        int right = -1;
        int centre = -1;
        for (int i = 0; i < names.size(); ++i) {
            auto *w = shell.control<QWidget>(names[i]);
            QVERIFY2(w && w->isVisible(), qPrintable(names[i]));
            QString text;
            if (auto *label = qobject_cast<QLabel *>(w))
                text = label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                text = button->text();
            else
                text = w->property("text").toString();
            QCOMPARE(text, texts[i]);
            const QRect box = w->geometry();
            QVERIFY2(box.left() > right, qPrintable(names[i])); // after the previous, not over it
            // Heights are compared with the left neighbour, not with the first control: centres
            // 20, 22, 25 pass, 20 then 24 fails.
            if (centre >= 0)
                QVERIFY2(qAbs(box.center().y() - centre) <= 3, qPrintable(names[i]));
            right = box.right();
            centre = box.center().y();
        }
        // The "+" is switched with its line.
        auto *on = shell.control<QCheckBox>(names.first());
        // The line starts unticked, so one click switches it on.
        QVERIFY(!shell.control<QWidget>(names[3])->isEnabled());
        on->click();
        QVERIFY(shell.control<QWidget>(names[3])->isEnabled());
        QVERIFY(shell.control<QWidget>(names[2])->isEnabled());
    }
};

YQ_REGISTER_TEST(FormulaTabTest)
#include "tst_formulatab.moc"
