/*
 * Checks the URL list window on an in-memory database, with a scripted prompter in place of
 * message boxes. One test opens it for the source and the target side and follows an entry from
 * the table into the view and a tick back into the table. The other shows the progress panel,
 * fires one command per data row and compares the tables before and after. Both create the base
 * tables, run the migration and insert entries before the window opens, because the list is loaded
 * from the database after show().
 */
#include "source/FromDownloadDialog.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "ScriptedPrompter.h"
#include "store/Settings.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "TestMain.h"

using namespace yq;

namespace {

// Finds a menu entry by its exact text, including mnemonics such as "(&D)" and trailing spaces.
// Submenus are not searched, and the result is null when nothing matches.
QAction *action(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

} // namespace

class TestFromDownloadDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Settings are shared by the whole process, so the load delay set in a test must not reach the
    // next one.
    void cleanup() { Settings::instance().clearOverrides(); }

    // The table gets one entry per side, and each row names the one that may be listed. Seeing S1
    // alone in source mode thus proves that T1 was filtered out.
    void modesAndDelayedLoad_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("searchCaption");
        QTest::addColumn<QString>("filterCaption");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("source") << int(UrlListMode::Source) << "搜索添加宝贝链接(源店铺)"
                                << "显示[配置目标店铺下载源]没有的宝贝-以主商家编码关联判断"
                                << QStringList{QStringLiteral("S1")};
        QTest::newRow("target") << int(UrlListMode::Target) << "搜索添加宝贝链接(目标店铺)"
                                << "显示[配置源下载源]没有的宝贝-以主商家编码关联判断"
                                << QStringList{QStringLiteral("T1")};
    }

    void modesAndDelayedLoad()
    {
        QFETCH(int, mode);
        QFETCH(QString, searchCaption);
        QFETCH(QString, filterCaption);
        QFETCH(QStringList, listed);
        Settings::instance().overrideValue(kUrlListLoadDelayMs, QStringLiteral("0"));
        auto db = Database::openMemory();
        CreateBaseTables(*db);
        RunMigration(*db);
        // The groups come from the two schema calls above, so their ids are looked up by Tag.
        // bCheck is left out, and the window then treats the entry as unticked.
        db->exec(QStringLiteral("insert into TB_URL (Tag, uGroup, num_iid, outer_id) values "
                                "(0, (select Uniqid from TB_Groups where Tag=0), '1', 'S1'), "
                                "(1, (select Uniqid from TB_Groups where Tag=1), '2', 'T1')"));
        ScriptedPrompter prompter;
        // Declared after the database and the prompter it refers to, so it is destroyed before
        // them.
        FromDownloadDialog dialog(*db, prompter);
        const bool source = mode == int(UrlListMode::Source);
        dialog.prepare(UrlListMode(mode), QStringLiteral("配置源下载源(对方店铺)"));
        dialog.show();

        QCOMPARE(dialog.objectName(), QStringLiteral("frmFromDownload"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("配置源下载源(对方店铺)"));
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("_SearchURL"))->text(), searchCaption);
        QCOMPARE(dialog.findChild<QCheckBox *>(QStringLiteral("chkObjectConfig"))->text(), filterCaption);
        // A child widget reports itself visible only while its window is shown, so this check
        // depends on show() above.
        QCOMPARE(dialog.findChild<QToolButton *>(QStringLiteral("_DownloadShopList"))->isVisible(), !source);
        QCOMPARE(action(dialog.popupMenu(), QStringLiteral("选中项-批量生成主商家编码"))->isVisible(), source);
        QCOMPARE(action(dialog.popupMenu(), QStringLiteral("选中商家编码设为空"))->isVisible(), !source);

        QTableView *view = dialog.findChild<QTableView *>(QStringLiteral("_RzListView"));
        // Even with a delay of 0 the rows arrive through the event loop, so the count is polled
        // instead of read once.
        QTRY_COMPARE(view->model()->rowCount(), 1);
        QCOMPARE(view->model()->index(0, 0).data().toString(), listed.first());
        QVERIFY(view->isColumnHidden(UrlListModel::UniqidColumn));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("_StatusBar"))->text(),
                 QStringLiteral(" 共 1 项  ,  当前显示1 项"));

        // An unticked entry is not downloaded: the window says so until it is ticked.
        auto *hint = dialog.findChild<QLabel *>(QStringLiteral("_UncheckedHint"));
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("1 项未勾选: 只下载勾选的宝贝,勾选后请点击\"保存配置\""));

        // Ticks reach the table only through "保存配置".
        view->model()->setData(view->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        // The hint follows the model at once, while the table still sums to 0 until the save
        // button is clicked.
        QVERIFY(!hint->isVisible());
        QCOMPARE(db->scalar(QStringLiteral("select sum(bCheck) from TB_URL")).toInt(), 0);
        dialog.findChild<QPushButton *>(QStringLiteral("_StartDownload"))->click();
        QCOMPARE(db->scalar(QStringLiteral("select sum(bCheck) from TB_URL")).toInt(), 1);
    }

    // While the window's panel shows (a list load, the shop item list
    // download), no command changes the entries, the groups or the options.
    void commandsDoNothingWhileThePanelShows_data()
    {
        QTest::addColumn<QString>("menu"); // "popup", the group menu "_GroupAdmin", or "" for a control
        // The text of a menu entry or, when the menu column is empty, the object name of a button.
        QTest::addColumn<QString>("command");
        for (const char *entry :
             {"选中-勾选 ", "删除选中项(&D)", "清除商家编码", "选中商家编码设为空",
              "选中项-自动截取标题中商家编码(推荐)(&W)", "选中项-将宝贝数字ID设为主商家编码", "自定义商家编码"})
            QTest::newRow(entry) << "popup" << entry;
        for (const char *entry : {"新建分组", "修改组名", "删除分组"})
            QTest::newRow(entry) << "_GroupAdmin" << entry;
        QTest::newRow("tick all") << ""
                                  << "_Select";
        QTest::newRow("save") << ""
                              << "_StartDownload";
    }

    void commandsDoNothingWhileThePanelShows()
    {
        QFETCH(QString, menu);
        QFETCH(QString, command);
        Settings::instance().overrideValue(kUrlListLoadDelayMs, QStringLiteral("0"));
        auto db = Database::openMemory();
        CreateBaseTables(*db);
        RunMigration(*db);
        // The entry starts ticked, with a code to clear and a title containing one, so that a
        // command which got through would have something to change.
        db->exec(QStringLiteral("insert into TB_URL (Tag, uGroup, num_iid, outer_id, title, bCheck) values "
                                "(1, (select Uniqid from TB_Groups where Tag=1), '2', 'T1', 'dress AB-12', 1)"));
        ScriptedPrompter prompter;
        FromDownloadDialog dialog(*db, prompter);
        dialog.prepare(UrlListMode::Target, QStringLiteral("配置目标下载源(我的店铺)"));
        dialog.show();
        QTableView *view = dialog.listView();
        QTRY_COMPARE(view->model()->rowCount(), 1);
        // The commands on selected entries need a selection. Without one they could leave the
        // tables alone for that reason, and the test would prove nothing.
        view->selectAll();
        view->setCurrentIndex(view->model()->index(0, 0));
        // A tick taken off in the window only: saving or ticking would show.
        view->model()->setData(view->model()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);

        // Flattens the entries, groups and parameters into text lines, so one comparison covers
        // whatever a command might write.
        const auto contents = [&db] {
            QStringList rows;
            for (const char *sql :
                 {"select Uniqid, Tag, uGroup, num_iid, outer_id, outer_id2, bCheck from TB_URL",
                  "select Uniqid, Tag, GroupName from TB_Groups", "select NM, ParaValue from _Parameter"})
                for (auto st = db->prepare(QString::fromLatin1(sql)); st.step();) {
                    QStringList cells;
                    for (int c = 0; c < st.columnCount(); ++c)
                        cells << st.text(c);
                    rows << cells.join(QLatin1Char('|'));
                }
            return rows;
        };
        // The shop item list download shows this panel while it adds entries.
        dialog.findChild<QFrame *>(QStringLiteral("_ProcessPanel"))->show();
        const QStringList before = contents();
        // Gives commands that ask for a name or code an answer to go on with, so one that is not
        // blocked would write X1 and show up in the comparison.
        prompter.answerText(QStringLiteral("X1"));

        if (menu.isEmpty()) {
            dialog.findChild<QAbstractButton *>(command)->click();
        } else {
            QMenu *commands =
                menu == QLatin1String("popup") ? dialog.popupMenu() : dialog.findChild<QToolButton *>(menu)->menu();
            QAction *entry = action(commands, command);
            QVERIFY(entry);
            // trigger() does nothing on a disabled action, so the test accepts a command that is
            // disabled as well as one that returns early.
            entry->trigger();
        }

        QCOMPARE(contents(), before);
        // A blocked command must not even ask its question.
        QCOMPARE(prompter.texts(), QStringList());
        QCOMPARE(view->model()->rowCount(), 1);
        // The table holds 1 and the window 0 for this tick. Saving would have put 0 into the
        // table, and ticking all would have set the box in the window again.
        QCOMPARE(view->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }
};

YQ_REGISTER_TEST(TestFromDownloadDialog)
#include "tst_fromdownloaddialog.moc"
