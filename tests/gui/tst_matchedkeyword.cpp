// The keyword box of the matched view and the rows it shows agree after
// every reload: picking an account keeps the keyword, a reload without
// keyword empties the box, and "勾选所有" ticks only what is shown.

#include "ShellFixture.h"
#include "TestMain.h"

#include "accounts/Accounts.h"
#include "api/ApiConfig.h"
#include "matching/MatchedRows.h"
#include "matching/MatchedRowsModel.h"
#include "matching/MatchedViewController.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace yq;
using namespace yq::test;

namespace {

// Filters the matched view by a keyword, reloads it by an account pick or a refresh, and checks
// that the box, the rows and the check marks still agree. The database holds two accounts with two
// rows each, so both a lost filter and a wrong account change the titles. Titles are read through
// the model and sorted, which makes the comparison independent of row order. The keyword has to be
// applied before the command, since the test is about what the reload does with it.
QStringList shownTitles(const MatchedRowsModel &model)
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles << model.text(row, MatchedRows::Title);
    titles.sort();
    return titles;
}

} // namespace

class TestMatchedKeyword : public QObject
{
    Q_OBJECT

    static void addAccount(ShellFixture &shell, const QString &name)
    {
        AccountEditor editor(*shell.db, shell.prompter);
        editor.beginNew();
        QCOMPARE(editor.save(name, QStringLiteral("pw-") + name, QString()), AccountEditor::Field::None);
    }

private Q_SLOTS:
    // The account pick changes the shared API configuration, so it is reset after each data row.
    void cleanup() { apiConfig() = ApiConfig(); }

    void keywordBoxAgreesWithTheList_data()
    {
        // "pick" is a marker the test handles itself; other values are command names passed to
        // window.command().
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("keywordAfter");
        QTest::addColumn<QStringList>("titlesAfter");
        // Part of the pick: the second account's rows, still filtered.
        QTest::newRow("account pick") << QStringLiteral("pick") << QStringLiteral("连衣裙")
                                      << QStringList{QStringLiteral("连衣裙B")};
        // A refresh lists everything, and the box says so.
        QTest::newRow("refresh") << QStringLiteral("_RefeshObject") << QStringLiteral("")
                                 << QStringList{QStringLiteral("连衣裙A"), QStringLiteral("衬衫A")};
    }

    void keywordBoxAgreesWithTheList()
    {
        QFETCH(QString, command);
        QFETCH(QString, keywordAfter);
        QFETCH(QStringList, titlesAfter);
        // Sorted the same way as shownTitles() sorts, so the two lists can be compared directly.
        titlesAfter.sort();

        ShellFixture shell;
        addAccount(shell, QStringLiteral("a1"));
        addAccount(shell, QStringLiteral("a2"));
        SetParameter(*shell.db, nm::SelectedAccount, QStringLiteral("a1"));
        // Each target row has a source row with the same outer_id, color and sku: 101 and 201 go
        // with 301, 102 and 202 with 302. The source titles are all 's', so an expected title can
        // only come from TB_Object, and its last letter tells the account.
        shell.db->exec(
            QStringLiteral("insert into TB_Object (UserID, title, outer_id, color, sku, num, num_iid) values "
                           "('a1', '连衣裙A', 'O1', '红', 'XL', 5, '101'), ('a1', '衬衫A', 'O2', '白', 'L', 3, '102'),"
                           "('a2', '连衣裙B', 'O1', '红', 'XL', 5, '201'), ('a2', '衬衫B', 'O2', '白', 'L', 3, '202');"
                           "insert into TB_Source (title, outer_id, color, sku, num, num_iid) values "
                           "('s', 'O1', '红', 'XL', 8, '301'), ('s', 'O2', '白', 'L', 9, '302');"));

        MainWindow &window = shell.show();
        MatchedRowsModel &model = window.matchedView().model();
        // The first load happens after show() returns; searching earlier would filter a list that
        // is still empty.
        QTRY_COMPARE(model.rowCount(), 2);
        auto *keyword = window.findChild<QLineEdit *>(QStringLiteral("_ObjectKeyword"));
        keyword->setText(QStringLiteral("连衣裙"));
        window.findChild<QPushButton *>(QStringLiteral("_ObjectSearch"))->click();
        // Proves that the filter is in force. Without it the refresh row could pass although
        // nothing had been filtered.
        QCOMPARE(shownTitles(model), QStringList{QStringLiteral("连衣裙A")});

        if (command == QLatin1String("pick")) {
            QComboBox *users = window.accountBox();
            users->setCurrentIndex(users->findText(QStringLiteral("a2")));
            // Changing the index in code does not emit activated(), so the user's choice is
            // completed by hand.
            Q_EMIT users->activated(users->currentIndex());
            QCOMPARE(GetParameter(*shell.db, nm::SelectedAccount), QStringLiteral("a2"));
        } else {
            window.command(command)->trigger();
        }

        // After the pick the box still says 连衣裙 and one row is left; after the refresh it is empty
        // and both rows of a1 are back.
        QCOMPARE(keyword->text(), keywordAfter);
        QCOMPARE(shownTitles(model), titlesAfter);
        // "勾选所有" ticks exactly the rows in sight.
        window.findChild<QAction *>(QStringLiteral("actObjectCheckAll"))->trigger();
        // One mark is expected after the pick and two after the refresh; a mark on the
        // filtered-out 衬衫B would make the first count 2.
        QCOMPARE(model.checkedCount(), int(titlesAfter.size()));
    }
};

// The class is defined in a .cpp file, so the moc output included below supplies its meta object.
YQ_REGISTER_TEST(TestMatchedKeyword)
#include "tst_matchedkeyword.moc"
