// The tool bars' main commands carry the bundled icons beside unchanged
// captions, and at 1280 × 800 every tool-bar command is on screen (none
// pushed into the overflow menu).

#include "app/CommandIcons.h"

#include "ShellFixture.h"
#include "TestMain.h"

#include <QAction>
#include <QFile>
#include <QTest>
#include <QToolBar>

using namespace yq;

// Both tests run on a real window: one looks at single commands and their icons, the other at the
// room the bars have for their commands.
class LookTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandsShowIconsBesideTheirCaptions_data()
    {
        // QTest turns the plain literals into QString as UTF-8, which keeps the Chinese captions
        // intact.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("source config") << "_SourceConfig"
                                       << "配置源下载源(对方店铺)";
        QTest::newRow("source download") << "_FromDownload"
                                         << "下载源宝贝库存数据";
        QTest::newRow("login") << "_Login"
                               << "登录";
        QTest::newRow("target download") << "_DownloadGroup"
                                         << "下载目标店铺宝贝数据";
        QTest::newRow("upload") << "_Upload"
                                << "上传库存到目标店铺";
    }
    void commandsShowIconsBesideTheirCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        test::ShellFixture shell;
        MainWindow &window = shell.show();
        QAction *action = window.command(name);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QVERIFY(!action->icon().isNull());
        // A QIcon made from a file name is not null even when the file cannot be loaded, so a
        // pixmap is requested to prove that there is an image.
        QVERIFY(!action->icon().pixmap(16, 16).isNull());
        QCOMPARE(QString::fromLatin1(CommandIconPath(name.toLatin1().constData())).isEmpty(), false);
        // Only bars that hold the action themselves are checked.
        for (QToolBar *bar : window.findChildren<QToolBar *>())
            if (bar->actions().contains(action))
                QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        // The icon set's licence travels with it.
        QFile licence(QStringLiteral(":/icons/LICENSE"));
        // The ":/" path reads from the compiled-in resources, not from disk.
        QVERIFY(licence.open(QIODevice::ReadOnly));
        QVERIFY(licence.readAll().contains("CC-BY-SA-3.0 or LGPL-3"));
    }

    void toolBarsFitA1280WideWindow()
    {
        test::ShellFixture shell;
        MainWindow &window = shell.show();
        window.resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Lets layout events still pending after the resize run before geometry is read.
        QTest::qWait(50);
        for (const char *name : {"_SourceToolbar", "_ObjectToolbar"}) {
            auto *bar = window.findChild<QToolBar *>(QString::fromLatin1(name));
            QVERIFY2(bar, name);
            for (QAction *action : bar->actions()) {
                if (!action->isVisible() || action->isSeparator())
                    continue;
                // A command in the overflow menu has a hidden widget and fails here; the next
                // check catches one that is visible but cut off at the bar's edge.
                QWidget *w = bar->widgetForAction(action);
                QVERIFY2(w && w->isVisible(), qPrintable(action->text()));
                QVERIFY2(bar->rect().contains(w->geometry()), qPrintable(action->text()));
            }
        }
    }
};

YQ_REGISTER_TEST(LookTest)
#include "tst_look.moc"
