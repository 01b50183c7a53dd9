// While a progress panel shows, a chain is writing the lists: every command
// that changes or loads data does nothing, whichever list it belongs to and
// whichever panel shows, and its control keeps showing what is in force.

#include "ShellFixture.h"
#include "TestMain.h"

#include "accounts/Accounts.h"
#include "api/ApiConfig.h"
#include "widgets/ProgressPanel.h"
#include "matching/MatchedRowsModel.h"
#include "matching/MatchedViewController.h"
#include "source/SourceViewController.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QTableView>
#include <QTest>

using namespace yq;
using namespace yq::test;

namespace {

// Every row of every table, so any write shows.
QStringList databaseContents(Database &db)
{
    // The names are collected before any table is read. Sorting them, and the rows by rowid, gives
    // two snapshots of unchanged data the same order.
    QStringList tables;
    for (auto st = db.prepare(QStringLiteral("select name from sqlite_master where type='table' order by name"));
         st.step();)
        tables << st.text(0);
    QStringList out;
    for (const QString &table : std::as_const(tables)) {
        for (auto st = db.prepare(QStringLiteral("select * from \"%1\" order by rowid").arg(table)); st.step();) {
            QStringList cells;
            // A null gets its own mark, so a change between null and empty text is seen as well.
            for (int c = 0; c < st.columnCount(); ++c)
                cells << (st.isNull(c) ? QStringLiteral("<null>") : st.text(c));
            // One line per row, as table:cell|cell. An empty table adds no line, so clearing a
            // table shows as missing lines.
            out << table + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

// The marks are listed by row position, so comparing two lists also notices rows that were added
// or removed.
QList<bool> checkMarks(const MatchedRowsModel &model)
{
    QList<bool> marks;
    for (int row = 0; row < model.rowCount(); ++row)
        marks << model.isChecked(row);
    return marks;
}

} // namespace

// Covers two kinds of refusal: by the database, which has to be reported to the user, and by a
// showing progress panel, which has to be silent. In both cases the proof is that stored data,
// controls and API configuration are the same afterwards as before.
class TestRefusedCommands : public QObject
{
    Q_OBJECT

    static void addAccount(ShellFixture &shell, const QString &name)
    {
        // QCOMPARE returns from this helper only; a failed save is recorded, but the calling test
        // goes on.
        AccountEditor editor(*shell.db, shell.prompter);
        editor.beginNew();
        QCOMPARE(editor.save(name, QStringLiteral("pw-") + name, QString()), AccountEditor::Field::None);
    }

private Q_SLOTS:
    // A pick the database refuses to store is said, and the box, the stored
    // account and the one the calls use stay as they were.
    void refusedIndexIsSaidByTheOptimizeCommand()
    {
        ShellFixture shell;
        MainWindow &window = shell.show();
        // One index and one whole table are removed, so the command meets something it can restore
        // and something it cannot.
        shell.db->exec(QStringLiteral("drop index IX_Source_02; drop table TB_Object"));
        // Drops what startup may have shown, so the count below belongs to the command alone.
        shell.prompter.clear();
        window.command(QStringLiteral("actOptimizeDb"))->trigger();
        // The error has to come last; the message before it is only counted.
        QCOMPARE(shell.prompter.shown().size(), 2);
        QCOMPARE(shell.prompter.shown().last().kind, Prompter::Kind::Error);
        QCOMPARE(shell.prompter.shown().last().title, QStringLiteral("错误"));
        QVERIFY(shell.prompter.lastText().contains(QStringLiteral("TB_Object")));
        // The index is back although TB_Object failed, so one failure must not keep the other
        // indexes from being created.
        QVERIFY(shell.db->indexExists(QStringLiteral("IX_Source_02")));
    }

    // The pick fails in the middle: the box has already moved to a2 when the handler tries to
    // store it, so the handler has to bring the box back itself.
    void refusedAccountPickIsUndone()
    {
        ShellFixture shell;
        Database &db = *shell.db;
        addAccount(shell, QStringLiteral("a1"));
        addAccount(shell, QStringLiteral("a2"));
        // This also creates the parameter row. The trigger below fires on an update, so it needs a
        // row that exists.
        SetParameter(db, nm::SelectedAccount, QStringLiteral("a1"));
        MainWindow &window = shell.show();
        QComboBox *box = window.accountBox();
        QTRY_COMPARE(box->currentText(), QStringLiteral("a1"));
        // raise(abort) undoes the statement and hands 'disk full' back as the error text. The
        // trigger is created after startup and limited to this one parameter, so other writes
        // still succeed.
        db.exec(QStringLiteral("create trigger refuse_pick before update on _Parameter when new.NM = %1 "
                               "begin select raise(abort, 'disk full'); end")
                    .arg(nm::SelectedAccount));
        shell.prompter.clear();
        const int other = box->findText(QStringLiteral("a2"));
        box->setCurrentIndex(other);
        Q_EMIT box->activated(other);
        // The whole list is compared: exactly one message, with the database's own text unchanged.
        QCOMPARE(shell.prompter.texts(), QStringList{QStringLiteral("disk full")});
        QCOMPARE(shell.prompter.shown().first().title, QStringLiteral("错误"));
        // The box, the configuration and the stored value are checked separately, since each could
        // be left on a2 by itself.
        QCOMPARE(box->currentText(), QStringLiteral("a1"));
        QCOMPARE(apiConfig().accountName, QStringLiteral("a1"));
        QCOMPARE(GetParameter(db, nm::SelectedAccount), QStringLiteral("a1"));
    }

    // Runs after each of the many data rows too, so the account loaded by one window does not
    // carry over to the next.
    void cleanup() { apiConfig() = ApiConfig(); }

    void commandsDoNothingWhileAPanelShows_data()
    {
        // How a command is given: "action" triggers the QAction, "button"
        // clicks the control, "pick" picks the other entry of the combo box.
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("control");
        // Plain C strings are enough, because Qt Test turns a const char * into a QString when it
        // is streamed into a row.
        const struct {
            const char *how;
            const char *control;
        } commands[] = {
            {"action", "actObjectClearAccount"},
            {"action", "actObjectDelete"},
            {"action", "actObjectCheckAll"},
            {"action", "actObjectUncheckAll"},
            {"action", "actObjectCheckSelected"},
            {"action", "actObjectUncheckSelected"},
            {"button", "_SaveFormula"},
            {"button", "_chkEasy"},
            {"pick", "_users"},
            {"pick", "_Uniqid"},
            {"pick", "_UpgradeStock"},
            {"action", "mnuSourceDelete"},
            {"action", "mnuSourceClear"},
            {"action", "mnuPriceClear"},
            {"action", "mnuStockClear"},
            {"button", "btnMergeStock"},
            {"button", "btnZeroStock"},
            {"button", "_Import_Price"},
            {"button", "_ImportStock"},
            {"action", "FromFileColorSize"},
            {"action", "SKU6"},
            // Filters and options: the list stays as loaded, and so do they.
            {"button", "_chkstock2"},
            {"button", "_chkUsePrice"},
            {"button", "_NoShowOnly"},
            {"pick", "cmbShowPrice"},
        };
        // Each command is paired with both panels, so 25 commands give 50 rows. The panel number
        // is part of the row name, as in "_users, panel 2", which keeps the names distinct.
        for (int panel : {1, 2}) {
            for (const auto &c : commands)
                QTest::addRow("%s, panel %d", c.control, panel) << panel << c.how << c.control;
        }
    }

    void commandsDoNothingWhileAPanelShows()
    {
        QFETCH(int, panel);
        QFETCH(QString, how);
        QFETCH(QString, control);

        ShellFixture shell;
        Database &db = *shell.db;
        addAccount(shell, QStringLiteral("a1"));
        addAccount(shell, QStringLiteral("a2"));
        SetParameter(db, nm::SelectedAccount, QStringLiteral("a1"));
        // Every table involved gets rows, because a command that finds nothing to change would
        // pass without being refused. The two stock rows for O1, 红, XL with 7 and 2 give a merge
        // something to join, and a2 has a row of its own besides those of a1.
        db.exec(QStringLiteral(
            "insert into TB_Object (UserID, title, outer_id, color, sku, num, price, num_iid, sku_id, approve_status) "
            "values ('a1', '连衣裙', 'O1', '红', 'XL', 5, 10, '101', '1011', 'onsale'),"
            "       ('a1', '衬衫', 'O2', '白', 'L', 3, 20, '102', '1021', 'onsale'),"
            "       ('a2', '外套', 'O3', '黑', 'M', 1, 30, '103', '1031', 'onsale');"
            "insert into TB_Source (title, outer_id, color, sku, num, price, num_iid, sku_id, approve_status) "
            "values ('连衣裙', 'O1', '红', 'XL', 8, 10, '201', '2011', 'onsale'),"
            "       ('衬衫', 'O2', '白', 'L', 9, 20, '202', '2021', 'onsale');"
            "insert into TB_Source_Price (outer_id, Price) values ('O1', 12);"
            "insert into TB_Source_Stock (outer_id, color, sku, outer_id_sku, num) values ('O1', '红', 'XL', '', 7),"
            "       ('O1', '红', 'XL', '', 2);"
            "insert into TB_URL (Tag, num_iid, outer_id, bCheck) values (0, '201', 'O1', 1), (1, '101', 'O1', 1);"));
        // What an import would read, were it not refused.
        const QString csv = shell.dir.filePath(QStringLiteral("list.csv"));
        {
            // The inner block closes the file, so its content is on disk before any command could
            // read it.
            QFile file(csv);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("O9,红,XL,S9,4,15\r\n");
        }

        MainWindow &window = shell.show();
        MatchedRowsModel &matched = window.matchedView().model();
        // Two rows, because only those of a1 belong to the selected account; 外套 of a2 stays out.
        QTRY_COMPARE(matched.rowCount(), 2);
        QCOMPARE(window.accountBox()->currentText(), QStringLiteral("a1"));
        // The source list is opened and awaited before the panel shows, so that selectAll() has
        // rows to select.
        window.command(QStringLiteral("_ShowSourcePage"))->trigger();
        QTRY_COMPARE(window.sourceList()->model()->rowCount(), 2);
        // With rows selected in both lists, the commands that work on a selection would have a
        // visible effect if they ran.
        window.sourceList()->selectAll();
        window.targetList()->selectAll();
        matched.setChecked(0, false); // so that checking and unchecking both would change a mark

        (panel == 1 ? window.progressPanel1() : window.progressPanel2())->showPanel();
        QVERIFY(window.isProgressShowing());
        // The snapshots are taken after loading, selecting and unchecking, so none of the
        // preparation counts as a change.
        const QStringList before = databaseContents(db);
        const QList<bool> marksBefore = checkMarks(matched);
        shell.prompter.clear();
        // An import that was not refused would receive this file and write its row, which the
        // database comparison would show.
        shell.prompter.answerFile(csv);

        if (how == QLatin1String("action")) {
            QAction *action = window.findChild<QAction *>(control);
            // A name that finds no control must fail here, otherwise the row would prove nothing
            // about the command.
            QVERIFY(action);
            action->trigger();
        } else if (how == QLatin1String("button")) {
            auto *button = window.findChild<QAbstractButton *>(control);
            QVERIFY(button);
            const bool checked = button->isChecked();
            // click() toggles a checkable button before its handler runs, so a refusal has to set
            // the old state again. A button that is not checkable reads false both times.
            button->click();
            QCOMPARE(button->isChecked(), checked); // a refused click leaves the option as it is in force
        } else {
            auto *box = window.findChild<QComboBox *>(control);
            // A second entry is required, since picking the current one again could not show
            // whether the pick was undone.
            QVERIFY(box && box->count() > 1);
            const int shown = box->currentIndex();
            // Some other entry: from 0 it goes to 1, from any other index to 0.
            const int other = shown == 0 ? 1 : 0;
            box->setCurrentIndex(other);
            // The index has already changed when the signal is sent, so the handler has to restore
            // it before returning.
            Q_EMIT box->activated(other);
            QCOMPARE(box->currentIndex(), shown);
        }

        // The comparison covers all tables, so a write to an unrelated one fails the row too.
        QCOMPARE(databaseContents(db), before);
        QCOMPARE(checkMarks(matched), marksBefore);
        QCOMPARE(matched.rowCount(), 2);
        QCOMPARE(window.sourceList()->model()->rowCount(), 2);
        // No text at all may appear: the refusal itself is silent, and no question may come before
        // it.
        QCOMPARE(shell.prompter.texts(), QStringList());
        QCOMPARE(apiConfig().accountName, QStringLiteral("a1"));
        // The refused command must not hide the panel either, since its visibility is what blocks
        // the next command.
        QVERIFY(window.isProgressShowing());
    }
};

YQ_REGISTER_TEST(TestRefusedCommands)
#include "tst_refusedcommands.moc"
