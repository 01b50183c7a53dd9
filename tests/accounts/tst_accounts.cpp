/*
 * Drives the account dialog and the account list window through their named controls, as a user
 * would, then reads the _Account table back to see what was stored. Passwords are enciphered
 * together with the user name, so the checks read them with the name the row has after the change.
 * Messages and questions go to a ScriptedPrompter, which records them and gives the prepared
 * answers. Tests that open the dialog from the window queue a zero timer before triggering the
 * action, because the action does not return until the dialog closes.
 */
#include "accounts/AccountForms.h"
#include "accounts/Accounts.h"
#include "accounts/PasswordCipher.h"
#include "ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "AccountsFixture.h"
#include "TestMain.h"

using namespace yq;

namespace {

// Writes the row directly, past the checks of the dialog. The name must be given exactly as it
// will be stored, since it also goes into the cipher.
void AddAccount(Database &db, const QString &name, const QString &password, const QString &remark = QString())
{
    db.prepare(QStringLiteral("insert into _Account (UserName, Password, remark) values (?1, ?2, ?3)"))
        .bindAll(name, EncipherPassword(password, name), remark)
        .exec();
}

// Compares the name exactly, case included, so a row stored under an untrimmed or differently
// cased name is not found. A miss gives an empty row, which shows up only when the caller compares
// its fields.
AccountRow RowNamed(Database &db, const QString &name)
{
    for (const AccountRow &row : ListAccounts(db))
        if (row.userName == name)
            return row;
    return {};
}

// Fills the dialog's fields by their object names and presses "确认".
void FillAndConfirm(QDialog &dialog, const QString &name, const QString &password, const QString &remark)
{
    // The object names must match those of the dialog, because the pointers are used unchecked.
    dialog.findChild<QLineEdit *>(QStringLiteral("_UserName"))->setText(name);
    dialog.findChild<QLineEdit *>(QStringLiteral("_Password"))->setText(password);
    dialog.findChild<QPlainTextEdit *>(QStringLiteral("_Remark"))->setPlainText(remark);
    // A click on the button, unlike a direct accept(), goes through the dialog's own checks, so
    // the dialog may still be open afterwards.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("_OK")), Qt::LeftButton);
}

} // namespace

class TestAccounts : public QObject
{
    Q_OBJECT
private:
    // Made anew for each test, so row counts and list positions start from an empty table.
    std::unique_ptr<test::AccountsFixture> m_fx;
    ScriptedPrompter m_prompter;

    Database &db() { return *m_fx->db; }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<test::AccountsFixture>();
        // The prompter lives as long as the test object; without this, messages recorded by an
        // earlier test would spoil the exact comparisons with texts() and shown().
        m_prompter.clear();
    }
    void cleanup() { m_fx.reset(); }

    void newAccountIsStoredEnciphered()
    {
        frmAccountModi dialog(db(), m_prompter);
        dialog.setupNew();
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("添加店铺帐号"));
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("_Password"))->echoMode(), QLineEdit::Password);
        // QWidget::focusWidget() tells which child would have the focus, so this holds even if the
        // window system has not activated the dialog.
        QCOMPARE(dialog.focusWidget(), dialog.findChild<QLineEdit *>(QStringLiteral("_UserName")));
        // Spaces round the name have to go, while the inner apostrophe and colon must stay. The
        // apostrophe would end a string literal if the name were pasted into the SQL text.
        FillAndConfirm(dialog, QStringLiteral("  My'Shop:客服 "), QStringLiteral("p@ss 密"), QStringLiteral("备注'1"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(m_prompter.shown().isEmpty());

        // Found under the trimmed name; had the spaces been stored, the row would come back empty
        // and the next check would fail.
        const AccountRow row = RowNamed(db(), QStringLiteral("My'Shop:客服"));
        QCOMPARE(row.remark, QStringLiteral("备注'1"));
        QVERIFY(row.password != QStringLiteral("p@ss 密"));
        // An optional is compared, so an unreadable password differs from one that is read as an
        // empty string.
        QCOMPARE(ReadAccountPassword(row.password, row.userName), std::optional<QString>(QStringLiteral("p@ss 密")));
        // The lower-case spelling still counts the row, which is the rule that makes names unique
        // regardless of case.
        QCOMPARE(CountAccountsNamed(db(), QStringLiteral("my'shop:客服")), 1);
    }

    void enterMovesToNextFieldAndEscCancels()
    {
        frmAccountModi dialog(db(), m_prompter);
        dialog.setupNew();
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // QApplication::focusWidget() is null while no window of the program is active, so the key
        // tests have to wait for activation first.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("_UserName"));
        auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("_Password"));
        auto *remark = dialog.findChild<QPlainTextEdit *>(QStringLiteral("_Remark"));
        name->setText(QStringLiteral("shop"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), password);
        // Key_Enter is the key on the number pad; both it and Key_Return must move on to the next
        // field.
        QTest::keyClick(password, Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), remark);
        // In the last field Return adds no line break and does not confirm either: the text stays
        // empty and the dialog stays open.
        QTest::keyClick(remark, Qt::Key_Return);
        QCOMPARE(remark->toPlainText(), QString());
        QVERIFY(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        // A name had been typed by then, so the empty table shows that Esc stores nothing.
        QVERIFY(ListAccounts(db()).isEmpty());
    }

    void refusedInputKeepsDialogOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        // Two spaces count as no name, since the check is made on the trimmed text.
        QTest::newRow("no name") << "  "
                                 << "pw"
                                 << "请输入淘宝会员名."
                                 << "_UserName";
        QTest::newRow("no password") << "shop2"
                                     << ""
                                     << "请输入密码."
                                     << "_Password";
        QTest::newRow("same name") << "ShopOne"
                                   << "pw"
                                   << "淘宝会员名:\"ShopOne\" 已存在,请重新输入."
                                   << "_UserName";
        // Matches the stored "ShopOne" despite the space and the case, and the message quotes the
        // typed name after trimming, not the stored one.
        QTest::newRow("other case") << " shopone"
                                    << "pw"
                                    << "淘宝会员名:\"shopone\" 已存在,请重新输入."
                                    << "_UserName";
    }

    void refusedInputKeepsDialogOpen()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        AddAccount(db(), QStringLiteral("ShopOne"), QStringLiteral("pw1"));
        frmAccountModi dialog(db(), m_prompter);
        dialog.setupNew();
        dialog.show();
        FillAndConfirm(dialog, name, password, QString());
        QVERIFY(dialog.isVisible());
        // Exactly one message is expected: the first failed check ends the attempt.
        QCOMPARE(m_prompter.texts(), QStringList{message});
        QCOMPARE(m_prompter.shown().first().title, QStringLiteral("提示"));
        QCOMPARE(m_prompter.shown().first().kind, Prompter::Kind::Warning);
        // The focus must land on the field that has to be corrected.
        QCOMPARE(dialog.focusWidget()->objectName(), focused);
        QCOMPARE(ListAccounts(db()).size(), 1);
    }

    void placeholderKeepsPassword_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::newRow("same name") << "ShopOne";
        QTest::newRow("renamed") << "ShopRenamed";
        // The new name equals the row's own name apart from case. The duplicate check must leave
        // out the row being modified, or this change would be refused.
        QTest::newRow("case only") << "SHOPONE";
    }

    void placeholderKeepsPassword()
    {
        QFETCH(QString, newName);
        AddAccount(db(), QStringLiteral("ShopOne"), QStringLiteral("old-pw 旧"), QStringLiteral("r"));
        // A second row, to show that the change touches only the one being modified.
        AddAccount(db(), QStringLiteral("Other"), QStringLiteral("x"));
        const AccountRow before = RowNamed(db(), QStringLiteral("ShopOne"));
        frmAccountModi dialog(db(), m_prompter);
        dialog.setupModify(before);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("修改店铺帐号"));
        // The field holds a fixed filler instead of the stored password. Confirming with the
        // filler untouched means the password is to be kept.
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("_Password"))->text(),
                 QStringLiteral("****71067101****"));
        FillAndConfirm(dialog, newName, QStringLiteral("****71067101****"), QStringLiteral("new remark"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        const AccountRow after = RowNamed(db(), newName);
        // The same uniqid shows that the row was updated in place and not deleted and added again.
        QCOMPARE(after.uniqid, before.uniqid);
        QCOMPARE(after.remark, QStringLiteral("new remark"));
        // The password is read with the new name. As the name is part of the enciphering, the kept
        // password has to fit the name after the rename.
        QCOMPARE(ReadAccountPassword(after.password, newName), std::optional<QString>(QStringLiteral("old-pw 旧")));
        QCOMPARE(ListAccounts(db()).size(), 2);
    }

    void modifyWithTypedPasswordAndRefusedRename()
    {
        AddAccount(db(), QStringLiteral("ShopOne"), QStringLiteral("pw1"));
        AddAccount(db(), QStringLiteral("ShopTwo"), QStringLiteral("pw2"));
        frmAccountModi dialog(db(), m_prompter);
        dialog.setupModify(RowNamed(db(), QStringLiteral("ShopTwo")));
        dialog.show();
        // The filler does not excuse the name from its check: "shopone" belongs to the other row,
        // and the dialog stays open for a second try.
        FillAndConfirm(dialog, QStringLiteral("shopone"), QStringLiteral("****71067101****"), QString());
        QCOMPARE(m_prompter.lastText(), QStringLiteral("淘宝会员名:\"shopone\" 已存在,请重新输入."));
        QVERIFY(dialog.isVisible());
        // The row's own name is accepted, and text other than the filler replaces the old
        // password.
        FillAndConfirm(dialog, QStringLiteral("ShopTwo"), QStringLiteral("new-pw"), QString());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const AccountRow row = RowNamed(db(), QStringLiteral("ShopTwo"));
        QCOMPARE(ReadAccountPassword(row.password, row.userName), std::optional<QString>(QStringLiteral("new-pw")));
    }

    void deleteAsksAndRemovesSelectedRows_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("left");
        // A single selected row is named in the question; with several, only their number is
        // given. Rows 0, 1 and 3 are A, B'b and D, which leaves C.
        QTest::newRow("one") << QList<int>{1} << "是否要删除: B'b"
                             << QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")};
        QTest::newRow("three") << QList<int>{0, 1, 3} << "是否要删除选中的 3 个项?" << QStringList{QStringLiteral("C")};
    }

    void deleteAsksAndRemovesSelectedRows()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QString, question);
        QFETCH(QStringList, left);
        for (const char *name : {"A", "B'b", "C", "D"})
            AddAccount(db(), QString::fromUtf8(name), QStringLiteral("pw"));
        frmAccountAdmin window(db(), m_prompter);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("店铺帐号管理"));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("_Status"))->text(), QStringLiteral(" 共 4 项"));
        QTableView *list = window.listView();
        // Column 1 shows a fixed mask, so the list never displays the password.
        QCOMPARE(list->model()->index(0, 1).data().toString(), QStringLiteral("********"));
        // Select without Clear adds each row to those already selected, and Rows extends the
        // selection from column 0 to the whole row.
        for (int row : rows)
            list->selectionModel()->select(list->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);

        // The answer has to be set before the action, because the question is asked while
        // trigger() runs.
        m_prompter.answerNo();
        window.findChild<QAction *>(QStringLiteral("_DeleteAccount"))->trigger();
        QCOMPARE(ListAccounts(db()).size(), 4);

        m_prompter.answerYes();
        // The popup entry must lead to the same question as the toolbar action. That the question
        // is unchanged also shows that the selection survived the refusal.
        window.findChild<QAction *>(QStringLiteral("_PopDelete"))->trigger();
        QCOMPARE(m_prompter.texts(), (QStringList{question, question}));
        QCOMPARE(m_prompter.shown().last().kind, Prompter::Kind::Question);
        QStringList names;
        for (const AccountRow &row : ListAccounts(db()))
            names << row.userName;
        QCOMPARE(names, left);
        // The list and the status text have to follow the table after the deletion, without the
        // window being reopened.
        QCOMPARE(list->model()->rowCount(), int(left.size()));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("_Status"))->text(),
                 QStringLiteral(" 共 ") + QString::number(left.size()) + QStringLiteral(" 项"));
    }

    void commandsWithoutSelectionWarn()
    {
        AddAccount(db(), QStringLiteral("A"), QStringLiteral("pw"));
        frmAccountAdmin window(db(), m_prompter);
        window.show();
        // trigger() does nothing on an action that is switched off, so the warnings also show that
        // both actions stay enabled with no row selected.
        window.findChild<QAction *>(QStringLiteral("_ModifyAccount"))->trigger();
        window.findChild<QAction *>(QStringLiteral("_DeleteAccount"))->trigger();
        QCOMPARE(m_prompter.texts(),
                 (QStringList{QStringLiteral("请选择要修改的店铺帐号."), QStringLiteral("请选择要删除的项")}));
        QCOMPARE(m_prompter.shown().last().kind, Prompter::Kind::Warning);
        QCOMPARE(ListAccounts(db()).size(), 1);
    }

    // The whole road through the window: add, then modify the new row.
    void windowAddsAndModifiesThroughTheDialog()
    {
        frmAccountAdmin window(db(), m_prompter);
        window.show();
        // Queued before the action, because trigger() blocks in the dialog's event loop; the timer
        // fires there and finds the dialog as the active modal widget.
        QTimer::singleShot(0, this, [] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // On failure this leaves only the lambda, not the test method.
            QVERIFY(dialog);
            FillAndConfirm(*dialog, QStringLiteral("New'One"), QStringLiteral("pw"), QStringLiteral("r1"));
        });
        window.findChild<QAction *>(QStringLiteral("_AddAccount"))->trigger();
        QCOMPARE(window.listView()->model()->rowCount(), 1);
        QCOMPARE(window.listView()->model()->index(0, 0).data().toString(), QStringLiteral("New'One"));

        // The table has one row, so selecting all gives exactly the single selection that
        // modifying needs.
        window.findChild<QAction *>(QStringLiteral("_SelectAll"))->trigger();
        QTimer::singleShot(0, this, [] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("_UserName"))->text(), QStringLiteral("New'One"));
            // The filler again, this time with a rename: "pw" must still be readable under the new
            // name.
            FillAndConfirm(*dialog, QStringLiteral("Renamed"), QStringLiteral("****71067101****"),
                           QStringLiteral("r2"));
        });
        window.findChild<QAction *>(QStringLiteral("_PopModify"))->trigger();
        QCOMPARE(window.listView()->model()->index(0, 0).data().toString(), QStringLiteral("Renamed"));
        QCOMPARE(window.listView()->model()->index(0, 2).data().toString(), QStringLiteral("r2"));
        const AccountRow row = RowNamed(db(), QStringLiteral("Renamed"));
        QCOMPARE(ReadAccountPassword(row.password, row.userName), std::optional<QString>(QStringLiteral("pw")));
        // Adding and modifying succeed without any message.
        QVERIFY(m_prompter.shown().isEmpty());
    }
};

YQ_REGISTER_TEST(TestAccounts)
#include "tst_accounts.moc"
