/*
 * Runs the commands behind the matched list, which change a mode, delete rows or clear an account,
 * against a real in-memory database. Each test builds its own fixture, so no rows or answers carry
 * over. The answer is scripted before the command that will ask for it, and the test then compares
 * the recorded messages, the stored values and the rows in memory. Failures of the store are
 * produced by SQL triggers that abort the write, which takes the commands through their real error
 * path.
 */
#include "MatchingFixture.h"

#include "matching/MatchedViewCommands.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"

#include <QTest>

#include "TestMain.h"

using namespace yq;
using namespace yq::test;

class TestMatchedViewCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The first mode passed is the one in force and the second the one wanted. A true result means
    // that the new mode is stored; both a refusal and a choice of the mode already in force give
    // false, so the message record is needed to tell those two apart.
    void keyModeChangeIsConfirmed()
    {
        MatchingFixture f;
        // The confirmed item asks nothing.
        QVERIFY(!ConfirmKeyModeChange(*f.db, f.prompter, KeyMode::OuterId, KeyMode::OuterId));
        QVERIFY(f.prompter.shown().isEmpty());
        f.prompter.answerNo();
        QVERIFY(!ConfirmKeyModeChange(*f.db, f.prompter, KeyMode::OuterColorSku, KeyMode::OuterId));
        QCOMPARE(GetParameter(*f.db, nm::AssociationKey), QStringLiteral("0"));
        QCOMPARE(f.prompter.lastText(),
                 QStringLiteral("是否要更改\"关联值设定\"?\r\n\r\n(提示:关联值是作为同步的唯一识别标志,"
                                "如源与目标不一致,将不能同步到数据)"));
        f.prompter.answerYes();
        QVERIFY(ConfirmKeyModeChange(*f.db, f.prompter, KeyMode::OuterColorSku, KeyMode::OuterId));
        QCOMPARE(LoadKeyMode(*f.db), KeyMode::OuterId);
        f.prompter.answerYes();
        QVERIFY(ConfirmStockUpdateModeChange(*f.db, f.prompter, StockUpdateMode::Full, StockUpdateMode::Increment));
        QCOMPARE(LoadStockUpdateMode(*f.db), StockUpdateMode::Increment);
        QCOMPARE(ModeComboColor(0), QColor(237, 128, 128));
        QCOMPARE(ModeComboColor(1), QColor(252, 247, 186));
    }

    void refusedModeChangeIsNotInForce_data()
    {
        QTest::addColumn<bool>("stockMode");
        QTest::newRow("association key") << false;
        QTest::newRow("stock update mode") << true;
    }

    // The store refuses to keep the new mode: the database's text is shown and
    // the change reports false, so the box goes back to the mode in force.
    void refusedModeChangeIsNotInForce()
    {
        QFETCH(bool, stockMode);
        MatchingFixture f;
        const KeyMode keyBefore = LoadKeyMode(*f.db);
        const StockUpdateMode stockBefore = LoadStockUpdateMode(*f.db);
        // The trigger fires on updates alone, so reading the modes still works and the failure
        // comes at the moment of storing. The wanted mode must differ from the one in force, or
        // there would be no write to fail.
        f.db->exec(QStringLiteral("create trigger refuse before update on _Parameter "
                                  "begin select raise(abort, 'disk full'); end"));
        f.prompter.answerYes();
        QVERIFY(stockMode ? !ConfirmStockUpdateModeChange(*f.db, f.prompter, stockBefore, StockUpdateMode::Increment)
                          : !ConfirmKeyModeChange(*f.db, f.prompter, keyBefore, KeyMode::OuterId));
        // Two messages: the question, answered with Yes, then the error text.
        QCOMPARE(f.prompter.shown().size(), 2);
        QCOMPARE(f.prompter.lastText(), QStringLiteral("disk full"));
        QCOMPARE(LoadStockUpdateMode(*f.db), stockBefore);
        QCOMPARE(LoadKeyMode(*f.db), keyBefore);
    }

    void deleteSelectedRows()
    {
        MatchingFixture f;
        f.settings.account = QStringLiteral("shop1,shop2");
        // A, C and D go to shop1 and B to shop2, so the list spans both accounts. Neither D row
        // has a source, so they stay out of the list and must survive the delete.
        for (const char *outer : {"A", "B", "C", "D"})
            f.addTarget(Sku{QLatin1String(outer), {}, {}, {}, {}, 1, 1},
                        QLatin1String(outer) == QLatin1String("B") ? QStringLiteral("shop2") : QStringLiteral("shop1"));
        f.addTarget(Sku{QStringLiteral("D"), {}, {}, {}, {}, 1, 1}, QStringLiteral("shop1"), false,
                    QStringLiteral("不动"));
        for (const char *outer : {"A", "B", "C"})
            f.addSource(Sku{QLatin1String(outer), {}, {}, {}, {}, 1, 1});
        f.settings.keyMode = KeyMode::OuterId;
        f.reload();
        QCOMPARE(f.rows.rowCount(), 3);

        QVERIFY(!DeleteSelectedRows(*f.db, f.prompter, f.rows, {}));
        QCOMPARE(f.prompter.lastText(), QStringLiteral("请选择要删除的项"));

        f.prompter.answerNo();
        // With a single row the question names its title and account; with several it gives their
        // count.
        QVERIFY(!DeleteSelectedRows(*f.db, f.prompter, f.rows, {0}));
        QCOMPARE(f.prompter.lastText(), QStringLiteral("是否要删除:宝贝.shop1"));

        f.prompter.answerYes();
        // The indexes are out of order on purpose. Removing 2, then 0, then 1 one at a time would
        // shift the list: after the first two only one row is left and index 1 no longer exists.
        QVERIFY(DeleteSelectedRows(*f.db, f.prompter, f.rows, {2, 0, 1}));
        QCOMPARE(f.prompter.lastText(), QStringLiteral("是否要删除选中的 3 条记录"));
        QVERIFY(f.rows.isEmpty());
        QCOMPARE(f.db->scalar(QStringLiteral("select group_concat(outer_id) from TB_Object")).toString(),
                 QStringLiteral("D,D"));
    }

    void clearAccountKeepsOtherAccounts()
    {
        MatchingFixture f;
        f.addTarget(Sku{QStringLiteral("A"), {}, {}, {}, {}, 1, 1}, QStringLiteral("shop1"));
        // This row is outside the listed account, so the database is where its survival has to be
        // checked.
        f.addTarget(Sku{QStringLiteral("B"), {}, {}, {}, {}, 1, 1}, QStringLiteral("shop2"));
        f.addSource(Sku{QStringLiteral("A"), {}, {}, {}, {}, 1, 1});
        f.settings.keyMode = KeyMode::OuterId;
        f.reload();
        f.prompter.answerYes();
        QVERIFY(ClearAccountRows(*f.db, f.prompter, QStringLiteral("shop1"), f.rows));
        QCOMPARE(f.prompter.texts(), (QStringList{QStringLiteral("是否要清空目标店铺所有已下载数据?"),
                                                  QStringLiteral("完成清空目标店铺所有已下载数据，请确认.")}));
        QVERIFY(f.rows.isEmpty());
        QCOMPARE(f.db->scalar(QStringLiteral("select group_concat(UserID) from TB_Object")).toString(),
                 QStringLiteral("shop2"));
    }

    void refusedDeleteChangesNothing_data()
    {
        QTest::addColumn<bool>("clearAccount");
        QTest::addColumn<QString>("question");
        QTest::newRow("delete selected") << false << QStringLiteral("是否要删除选中的 2 条记录");
        QTest::newRow("clear account") << true << QStringLiteral("是否要清空目标店铺所有已下载数据?");
    }

    // The store refuses the second row's delete: the message shows the
    // database's text, the first row's delete is rolled back, the list keeps
    // its rows, and nothing escapes to the application's handler.
    void refusedDeleteChangesNothing()
    {
        QFETCH(bool, clearAccount);
        QFETCH(QString, question);
        MatchingFixture f;
        for (const char *outer : {"A", "B"}) {
            f.addTarget(Sku{QLatin1String(outer), {}, {}, {}, {}, 1, 1}, QStringLiteral("shop1"));
            f.addSource(Sku{QLatin1String(outer), {}, {}, {}, {}, 1, 1});
        }
        f.settings.keyMode = KeyMode::OuterId;
        f.reload();
        QCOMPARE(f.rows.rowCount(), 2);
        // A's delete passes and B's aborts. In SQLite an abort undoes just the failing statement,
        // so when rows are deleted one by one, A comes back only if both deletes share a
        // transaction.
        f.db->exec(QStringLiteral("create trigger refuse before delete on TB_Object when old.outer_id='B' "
                                  "begin select raise(abort, 'disk full'); end"));
        f.prompter.answerYes();
        const bool done = clearAccount ? ClearAccountRows(*f.db, f.prompter, QStringLiteral("shop1"), f.rows)
                                       : DeleteSelectedRows(*f.db, f.prompter, f.rows, {0, 1});
        QVERIFY(!done);
        QCOMPARE(f.prompter.texts(), (QStringList{question, QStringLiteral("disk full")}));
        // The list in memory may drop its rows only after the database has accepted the deletes;
        // otherwise it would show fewer rows than are stored.
        QCOMPARE(f.rows.rowCount(), 2);
        QCOMPARE(f.db->scalar(QStringLiteral("select group_concat(outer_id) from TB_Object")).toString(),
                 QStringLiteral("A,B"));
    }
};

YQ_REGISTER_TEST(TestMatchedViewCommands)
#include "tst_commands.moc"
