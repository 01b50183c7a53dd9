// The sync options on "高级选项" in the main window: their captions and
// defaults, each change saved to the parameter store, the history window,
// and the history pruned by its retention at start-up.

#include "WindowFixture.h"
#include "TestMain.h"

#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "updates/SyncHistoryWindow.h"

#include <QCheckBox>
#include <QDateTime>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace yq;

// Drives a real main window from a fixture and checks each result where it lands: in the child
// widgets, in the parameter store or in TB_SyncLog. Widgets are found by object name, so renaming
// one breaks a test even when the page looks the same. The order against showWindow() matters: the
// first test changes options on the page already shown, the second must fill the database before
// the window starts up.
class TestSyncOptions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void optionsOnTheAdvancedPage()
    {
        test::WindowFixture f;
        f.showWindow();
        QWidget *page = f.window->findChild<QWidget *>(QStringLiteral("tabAdvanced"));
        QVERIFY(page);
        const QList<QPair<QString, QString>> checks{
            {QStringLiteral("chkSyncGuard"), QStringLiteral("同步前安全检查")},
            {QStringLiteral("chkSyncHistory"), QStringLiteral("同步记录")},
            {QStringLiteral("chkBatchSkuUpdate"), QStringLiteral("按宝贝批量更新SKU库存")}};
        for (const auto &[name, caption] : checks) {
            auto *box = page->findChild<QCheckBox *>(name);
            QVERIFY2(box, qPrintable(name));
            QCOMPARE(box->text(), caption);
            QVERIFY(box->isChecked());
        }
        QCOMPARE(page->findChild<QSpinBox *>(QStringLiteral("spnGuardZeroShare"))->value(), 30);
        QCOMPARE(page->findChild<QSpinBox *>(QStringLiteral("spnHistoryDays"))->value(), 90);

        // click() toggles, so from the checked state asserted above these two boxes go off and are
        // stored as "0". chkSyncHistory is left alone and must still read "1".
        page->findChild<QCheckBox *>(QStringLiteral("chkSyncGuard"))->click();
        page->findChild<QCheckBox *>(QStringLiteral("chkBatchSkuUpdate"))->click();
        page->findChild<QSpinBox *>(QStringLiteral("spnGuardZeroShare"))->setValue(50);
        page->findChild<QSpinBox *>(QStringLiteral("spnHistoryDays"))->setValue(30);
        // Read straight after the changes, with no save button or closing in between, so an option
        // stored later than its change fails here.
        QCOMPARE(GetParameter(*f.db, nm::SyncGuard), QStringLiteral("0"));
        QCOMPARE(GetParameter(*f.db, nm::GuardZeroShare), QStringLiteral("50"));
        QCOMPARE(GetParameter(*f.db, nm::SyncHistory), QStringLiteral("1"));
        QCOMPARE(GetParameter(*f.db, nm::HistoryRetentionDays), QStringLiteral("30"));
        QCOMPARE(GetParameter(*f.db, nm::BatchSkuUpdate), QStringLiteral("0"));

        page->findChild<QPushButton *>(QStringLiteral("btnSyncHistory"))->click();
        // The lookup starts at the main window, so the history window must be its descendant and
        // carry this object name.
        auto *history = f.window->findChild<SyncHistoryWindow *>(QStringLiteral("SyncHistoryWindow"));
        QVERIFY(history);
        QVERIFY(history->isVisible());
        QCOMPARE(history->windowTitle(), QStringLiteral("同步记录"));
        history->close();
    }

    void startUpPrunesOldHistory()
    {
        test::WindowFixture f;
        // Must be stored before showWindow(), because the retention is applied during start-up.
        StoreParameter(*f.db, nm::HistoryRetentionDays, QStringLiteral("10"), QString());
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        const QDateTime now = QDateTime::currentDateTime();
        // One row on each side of the 10-day limit. num_iid holds the age in days, so the query
        // below names the survivor.
        for (int days : {11, 9})
            f.db->prepare(QStringLiteral("insert into TB_SyncLog (LogTime, num_iid) values (?, ?)"))
                .bindAll(now.addDays(-days).toString(format), QString::number(days))
                .exec();
        f.showWindow();
        // group_concat joins whatever rows are left: with both kept it would hold 11 and 9, with
        // none it would be null.
        QCOMPARE(f.db->scalar(QStringLiteral("select group_concat(num_iid) from TB_SyncLog")).toString(),
                 QStringLiteral("9"));
    }
};

YQ_REGISTER_TEST(TestSyncOptions)
#include "tst_syncoptions.moc"
