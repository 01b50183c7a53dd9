#include "source/FromDownloadDialog.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/ScriptedPrompter.h"
#include "store/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "TestMain.h"

using namespace yq;

namespace {

QAction *action(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

} // namespace

class TestFromDownloadDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Settings::instance().clearOverrides(); }

    void modesAndDelayedLoad_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("searchCaption");
        QTest::addColumn<QString>("filterCaption");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("source") << int(UrlListMode::Source) << "搜索添加宝贝链接(源店铺)"
                                << "显示[配置目标店铺下载源]没有的宝贝-以主商家编码关联判断" << QStringList{"S1"};
        QTest::newRow("target") << int(UrlListMode::Target) << "搜索添加宝贝链接(目标店铺)"
                                << "显示[配置源下载源]没有的宝贝-以主商家编码关联判断" << QStringList{"T1"};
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
        db->exec(QStringLiteral("insert into TB_URL (Tag, uGroup, num_iid, outer_id) values "
                                "(0, (select Uniqid from TB_Groups where Tag=0), '1', 'S1'), "
                                "(1, (select Uniqid from TB_Groups where Tag=1), '2', 'T1')"));
        ScriptedPrompter prompter;
        FromDownloadDialog dialog(*db, prompter);
        const bool source = mode == int(UrlListMode::Source);
        dialog.prepare(UrlListMode(mode), QStringLiteral("配置源下载源(对方店铺)"));
        dialog.show();

        QCOMPARE(dialog.objectName(), QStringLiteral("frmFromDownload"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("配置源下载源(对方店铺)"));
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("_SearchURL"))->text(), searchCaption);
        QCOMPARE(dialog.findChild<QCheckBox *>(QStringLiteral("chkObjectConfig"))->text(), filterCaption);
        QCOMPARE(dialog.findChild<QToolButton *>(QStringLiteral("_DownloadShopList"))->isVisible(), !source);
        QCOMPARE(action(dialog.popupMenu(), QStringLiteral("选中项-批量生成主商家编码"))->isVisible(), source);
        QCOMPARE(action(dialog.popupMenu(), QStringLiteral("选中商家编码设为空"))->isVisible(), !source);

        QTableView *view = dialog.findChild<QTableView *>(QStringLiteral("_RzListView"));
        QTRY_COMPARE(view->model()->rowCount(), 1);
        QCOMPARE(view->model()->index(0, 0).data().toString(), listed.first());
        QVERIFY(view->isColumnHidden(UrlListModel::UniqidColumn));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("_StatusBar"))->text(),
                 QStringLiteral(" 共 1 项  ,  当前显示1 项"));

        // Ticks reach the table only through "保存配置".
        view->model()->setData(view->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        QCOMPARE(db->scalar(QStringLiteral("select sum(bCheck) from TB_URL")).toInt(), 0);
        dialog.findChild<QPushButton *>(QStringLiteral("_StartDownload"))->click();
        QCOMPARE(db->scalar(QStringLiteral("select sum(bCheck) from TB_URL")).toInt(), 1);
    }
};

YQ_REGISTER_TEST(TestFromDownloadDialog)
#include "tst_fromdownloaddialog.moc"
