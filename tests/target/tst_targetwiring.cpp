// The target download on the main window: its commands, the options it reads
// from the window's controls, the configure command and the simple SKU option.

#include "../gui/ShellFixture.h"
#include "TargetFixture.h"

#include "accounts/Accounts.h"
#include "app/ProgressPanel.h"
#include "source/FromDownloadDialog.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "target/TargetCommands.h"

#include "TestMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>

using namespace yq;
using namespace yq::test;

class TestTargetWiring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { apiConfig() = ApiConfig(); }

    void configureCommandsOpenTheTargetList()
    {
        ShellFixture shell;
        MainWindow &window = shell.show();
        QList<QPair<QString, int>> opened; // caption, mode
        QList<FromDownloadDialog *> dialogs;
        for (const char *name : {"_ObjectConfig", "actObjectConfig"}) {
            QTimer::singleShot(0, &window, [&] {
                auto *dialog = qobject_cast<FromDownloadDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                opened << qMakePair(dialog->windowTitle(), int(dialog->config().mode()));
                dialogs << dialog;
                dialog->reject();
            });
            window.command(QString::fromLatin1(name))->trigger();
        }
        const auto target = qMakePair(QStringLiteral("配置目标下载源(我的店铺)"), int(UrlListMode::Target));
        QCOMPARE(opened, (QList<QPair<QString, int>>{target, target}));
        QCOMPARE(dialogs.at(0), dialogs.at(1)); // kept for later uses

        window.progressPanel2()->showPanel();
        window.command(QStringLiteral("_ObjectConfig"))->trigger(); // refused: nothing opens, nothing blocks
        QVERIFY(!QApplication::activeModalWidget());
    }

    void simpleSkuClicksAreKept()
    {
        ShellFixture shell;
        MainWindow &window = shell.show();
        QCOMPARE(GetParameter(*shell.db, nm::SimpleSku), QStringLiteral("1"));
        window.simpleSkuBox()->click();
        QCOMPARE(GetParameter(*shell.db, nm::SimpleSku), QStringLiteral("0"));
        window.simpleSkuBox()->click();
        QCOMPARE(GetParameter(*shell.db, nm::SimpleSku), QStringLiteral("1"));
    }

    // The menu command downloads for the account in the box, in the mode of
    // _chkEasy, honouring _chkNoOuter_id.
    void downloadCommandReadsTheWindowsControls()
    {
        targettest::TargetFixture f(3);
        ShellFixture shell;
        AccountEditor editor(*shell.db, shell.prompter);
        editor.beginNew();
        QCOMPARE(editor.save(QStringLiteral("myshop"), QStringLiteral("pw"), QString()), AccountEditor::Field::None);
        SetParameter(*shell.db, nm::SelectedAccount, QStringLiteral("myshop"));
        for (const QString &numIid : std::as_const(f.numIids))
            targettest::addTargetEntry(*shell.db, numIid);
        MainWindow &window = shell.show();
        QTRY_COMPARE(window.accountBox()->currentText(), QStringLiteral("myshop"));
        // The window loaded its own configuration; point it at the sandbox.
        ApiConfig &c = apiConfig();
        c.appKey = f.market.appKey();
        c.appSecret = f.market.appSecret();
        c.sessionKey = f.market.issueSession(targettest::TargetFixture::seller());
        c.apiUrl = f.market.gatewayUrl();
        c.apiBase = f.market.baseUrl();
        c.relayOn = false;
        window.simpleSkuBox()->setChecked(false);
        window.findChild<QCheckBox *>(QStringLiteral("_chkNoOuter_id"))->setChecked(true);

        window.command(QStringLiteral("actDownloadObject"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(shell.prompter.lastText(),
                                  QStringLiteral("完成\"使用目标店铺配置下载目标店铺宝贝列表\",请确认."), 20000);

        QCOMPARE(f.batchesReceived(targettest::methodOf(false)), QStringList{f.numIids.join(QLatin1Char(','))});
        QCOMPARE(targettest::rowsOf(*shell.db, QStringLiteral("select UserID, count(*), max(outer_id) from TB_Object "
                                                              "group by UserID")),
                 QStringList{QStringLiteral("myshop|6|")});
        QVERIFY(!window.isProgressShowing());
    }
};

YQ_REGISTER_TEST(TestTargetWiring)
#include "tst_targetwiring.moc"
