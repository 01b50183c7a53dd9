// The main window plugs the item page reader into both URL list windows and
// the shop item list download into the target one.

#include "../gui/ShellFixture.h"
#include "TestMain.h"

#include "source/AddUrlDialog.h"
#include "source/FromDownloadDialog.h"
#include "source/ShopItemList.h"
#include "source/SourceViewController.h"
#include "target/TargetCommands.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace yq;

class ShopListWiringTest : public QObject
{
    Q_OBJECT

    // Runs `step` on the next modal window that opens, then closes that window.
    static void onNextModal(std::function<void(QWidget *)> step, QString *seen)
    {
        QTimer::singleShot(0, qApp, [step, seen] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal) {
                onNextModal(step, seen);
                return;
            }
            *seen = modal->objectName() + QLatin1Char('|') + modal->windowTitle();
            step(modal);
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        });
    }

private Q_SLOTS:
    void urlListWindowsOpenTheReader()
    {
        test::ShellFixture shell;
        shell.db->exec(QStringLiteral("insert into TB_Groups (GroupName, Tag) values ('默认组', 0)"));
        MainWindow &window = shell.show();

        // Source side: "搜索添加宝贝链接(源店铺)" opens the reader for the first ticked group.
        FromDownloadDialog &source = window.sourceView().urlListDialog();
        source.prepare(UrlListMode::Source, QStringLiteral("配置源下载源(对方店铺)"));
        QString seen;
        onNextModal([](QWidget *) {}, &seen);
        source.findChild<QPushButton *>(QStringLiteral("_SearchURL"))->click();
        QCOMPARE(seen, QStringLiteral("frmFormAddURL|搜索添加宝贝链接(URL)-默认组"));
        QVERIFY(source.findChild<AddUrlDialog *>());

        // Target side: no shop is logged in (the account box is enabled), so the list download is off.
        bool shopListEnabled = true;
        QString reader;
        onNextModal(
            [&](QWidget *list) {
                shopListEnabled = list->findChild<QToolButton *>(QStringLiteral("_DownloadShopList"))->isEnabled();
                onNextModal([](QWidget *) {}, &reader);
                list->findChild<QPushButton *>(QStringLiteral("_SearchURL"))->click();
            },
            &seen);
        window.targetCommands().configureSource();
        QCOMPARE(seen, QStringLiteral("frmFromDownload|配置目标下载源(我的店铺)"));
        QVERIFY(!shopListEnabled);
        QCOMPARE(reader, QStringLiteral("frmFormAddURL|搜索添加宝贝链接(URL)-默认组"));
        QVERIFY(window.targetCommands().sourceDialog()->findChild<ShopItemListDownload *>());
    }
};

YQ_REGISTER_TEST(ShopListWiringTest)
#include "tst_shoplistwiring.moc"
