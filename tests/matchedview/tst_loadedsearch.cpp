// The main window's search and filters answered from the loaded rows: what
// the list shows then is what a fresh reload shows (rows, marks, totals and
// update line), and a change of the data or of the rows' texts since the
// load makes the next search a fresh reload.

#include "../gui/ShellFixture.h"
#include "TestMain.h"

#include "accounts/Accounts.h"
#include "matching/MatchedRowsModel.h"
#include "matching/MatchedView.h"
#include "matching/MatchedViewController.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "widgets/ProgressPanel.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace yq;
using namespace yq::test;

namespace {

// Opens the window on five target rows of shop1, each paired with a source row, and waits for that
// first load. From then on `reads` counts the statements that read the target rows, which lets a
// test tell an answer from the loaded rows from one that went to the database.
class SearchFixture : public ShellFixture
{
public:
    SearchFixture()
    {
        AccountEditor editor(*db, prompter);
        editor.beginNew();
        editor.save(QStringLiteral("shop1"), QStringLiteral("pw"), QString());
        SetParameter(*db, nm::SelectedAccount, QStringLiteral("shop1"));
        SetParameter(*db, nm::LastTargetRun, QStringLiteral("2026/12/18 09:30:00"));
        // Title, outer id, target quantity, source quantity. 5/8, 9/10 and 2/7 differ while 3/3
        // and 1/1 agree, which gives the 3 and the 2 in the totals awaited below. Three titles
        // hold "shirt", each in another case.
        const char *const rows[][4] = {{"Shirt A", "A", "5", "8"},
                                       {"shirt b", "B", "3", "3"},
                                       {"Coat C", "C", "9", "10"},
                                       {"SHIRT D", "D", "1", "1"},
                                       {"café E", "E", "2", "7"}};
        for (const auto &r : rows) {
            db->prepare(QStringLiteral("insert into TB_Object (UserID, title, outer_id, color, sku, num, price, "
                                       "approve_status, num_iid, sku_id) values ('shop1',?,?,'红','XL',?,10,'onsale',"
                                       "'1001','2002')"))
                .bindAll(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]).toLongLong())
                .exec();
            db->prepare(QStringLiteral("insert into TB_Source (outer_id, color, sku, num, price, approve_status) "
                                       "values (?,'红','XL',?,10,'onsale')"))
                .bindAll(QString::fromUtf8(r[1]), QString::fromUtf8(r[3]).toLongLong())
                .exec();
        }
        MainWindow &w = show();
        // QTRY_COMPARE returns from the enclosing function when it fails. The lambda takes that
        // return, so the constructor still goes on to set the observer.
        [&] {
            QTRY_COMPARE(w.targetTotalLabel()->text(),
                         QStringLiteral(" 共 5 项,其中有库存差异宝贝 3 项,无库存差异宝贝 2 项"));
        }();
        // Reads of the target rows on the window's connection.
        db->setStatementObserver([this](const QString &sql) {
            if (sql.contains(QLatin1String("from TB_Object a")))
                ++reads;
        });
    }
    // The observer captures this fixture, and db comes from the base class, which outlives
    // `reads`; the observer has to go first.
    ~SearchFixture() { db->setStatementObserver({}); }

    MatchedRowsModel &model() const { return window->matchedView().model(); }
    void search(const QString &keyword)
    {
        control<QLineEdit>(QStringLiteral("_ObjectKeyword"))->setText(keyword);
        control<QPushButton>(QStringLiteral("_ObjectSearch"))->click();
    }
    // What the list shows, row by row: texts and check mark.
    QStringList shown() const
    {
        QStringList lines;
        for (int r = 0; r < model().rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < MatchedRows::ColumnCount; ++c)
                cells << model().text(r, c);
            // The mark is part of the line, so two lists are equal only with the same rows, texts
            // and ticks in the same order.
            lines << cells.join(QLatin1Char('|')) + (model().isChecked(r) ? QStringLiteral(" [x]") : QString());
        }
        return lines;
    }
    // What a fresh reload under the window's settings shows.
    QStringList fresh(const QString &keyword)
    {
        // The keyword comes from the caller, not from the box: a test that types spaces around it
        // passes the trimmed text here.
        const MatchSettings s = window->matchedView().currentSettings(keyword);
        MatchedRows rows;
        // This load runs on the observed connection too. Putting the count back afterwards keeps
        // it out of `reads`.
        const int before = reads;
        LoadMatchedRows(*db, s, rows);
        reads = before;
        QStringList lines;
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < MatchedRows::ColumnCount; ++c)
                cells << rows.text(r, c);
            lines << cells.join(QLatin1Char('|')) + (rows.isChecked(r) ? QStringLiteral(" [x]") : QString());
        }
        return lines;
    }
    // Leaves the list in a state a reload does not give: sorted by title, with the rows of equal
    // stock ticked as well. A search that merely hid rows would keep that order and those ticks
    // and so fail against fresh().
    void sortAndTickAll()
    {
        window->matchedView().headerClicked(MatchedRows::Title);
        window->matchedView().checkAll(true);
    }

    int reads = 0;
};

} // namespace

class TestLoadedSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchAndFilterServedAsAReloadShows()
    {
        SearchFixture f;
        QLabel *totals = f.window->targetTotalLabel();
        f.sortAndTickAll();
        // Finds "Shirt A", "shirt b" and "SHIRT D" in spite of spaces and capitals. Of these only
        // A differs in stock (5 against 8), hence 3, 1 and 2 in the totals.
        f.search(QStringLiteral("  SHIRT "));
        QCOMPARE(f.control<QLineEdit>(QStringLiteral("_ObjectKeyword"))->text(), QStringLiteral("  SHIRT "));
        QCOMPARE(f.shown(), f.fresh(QStringLiteral("SHIRT")));
        QCOMPARE(f.model().rowCount(), 3);
        QCOMPARE(totals->text(), QStringLiteral(" 共 3 项,其中有库存差异宝贝 1 项,无库存差异宝贝 2 项"));
        QCOMPARE(f.window->targetUpdateLabel()->text(), QStringLiteral("目标店铺更新时间:2026/12/18 09:30:00"));

        f.sortAndTickAll();
        // The filter applies on top of the keyword: one of the three shirts is left, and the
        // totals line changes to its short form.
        f.control<QRadioButton>(QStringLiteral("_chkstock2"))->click();
        QCOMPARE(f.shown(), f.fresh(QStringLiteral("SHIRT")));
        QCOMPARE(totals->text(), QStringLiteral(" 当前显示共 1 项"));

        f.control<QRadioButton>(QStringLiteral("_chkstock1"))->click();
        f.search(QString());
        QCOMPARE(f.shown(), f.fresh(QString()));
        QCOMPARE(totals->text(), QStringLiteral(" 共 5 项,其中有库存差异宝贝 3 项,无库存差异宝贝 2 项"));
        // Covers both searches and both filter clicks; what fresh() read in between has been taken
        // out of the count.
        QCOMPARE(f.reads, 0);
        QVERIFY(!f.window->progressPanel2()->isPanelVisible());
        QCOMPARE(f.prompter.texts(), QStringList());
    }

    void changesSinceTheLoadMakeTheSearchFresh_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("writeBack");
        // An upload's write-back: the database and the row's "数量".
        QTest::newRow("uploaded") << QStringLiteral("update TB_Object set num = 8 where outer_id = 'A'") << true;
        // A text written into a row whose database update matched nothing.
        QTest::newRow("row text only") << QString() << true;
        // Gives row C a title with "shirt", so the right answer grows from three rows to four. A
        // search in the texts loaded earlier would miss it.
        QTest::newRow("data only") << QStringLiteral("update TB_Object set title = 'shirt F' where outer_id = 'C'")
                                   << false;
        // The prefix sends the statement through a second connection to the same file: a change
        // the window's connection did not make itself has to be noticed too.
        QTest::newRow("other connection")
            << QStringLiteral("other:update TB_Source set num = 5 where outer_id = 'D'") << false;
    }

    void changesSinceTheLoadMakeTheSearchFresh()
    {
        QFETCH(QString, change);
        QFETCH(bool, writeBack);
        SearchFixture f;
        if (change.startsWith(QLatin1String("other:")))
            Database::open(f.db->path())->exec(change.mid(6));
        else if (!change.isEmpty())
            f.db->exec(change);
        // No target row of the fixture holds 8. In the "row text only" case the database stays as
        // it was, so this 8 has to be gone again after the search.
        if (writeBack)
            f.model().setText(f.model().rowOfUniqid(1), MatchedRows::Quantity, QStringLiteral("8"));
        f.search(QStringLiteral("shirt"));
        QCOMPARE(f.shown(), f.fresh(QStringLiteral("shirt")));
        f.search(QString());
        QCOMPARE(f.shown(), f.fresh(QString()));
    }

    void deletedRowsMakeTheSearchFresh()
    {
        SearchFixture f;
        f.window->targetList()->selectionModel()->select(f.model().index(0, 0),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The answer is set before the trigger because the command asks before it deletes.
        f.prompter.answerYes();
        f.window->matchedView().popupMenu()->findChild<QAction *>(QStringLiteral("actObjectDelete"))->trigger();
        QCOMPARE(f.model().rowCount(), 4);
        f.search(QStringLiteral("shirt"));
        QCOMPARE(f.shown(), f.fresh(QStringLiteral("shirt")));
        // The three shirts less the deleted row 0, which was one of them.
        QCOMPARE(f.model().rowCount(), 2);
    }
};

YQ_REGISTER_TEST(TestLoadedSearch)
#include "tst_loadedsearch.moc"
