/*
 * Checks that the main window's menus and buttons open the right tool windows and that those
 * windows read the main window's account and key mode. Each test builds its own ShellFixture,
 * shows the main window and triggers a command found by object name. The tools open as modal
 * windows that block the caller, so modalOpenedBy() queues a timer first, which names, inspects
 * and closes the window from inside its event loop.
 */
#include "tools/CheckStatsWindow.h"
#include "tools/CheckTools.h"
#include "tools/KeyCheckWindow.h"
#include "tools/TargetDataWindow.h"
#include "tools/ToolList.h"

#include "widgets/ProgressPanel.h"

#include "../gui/ShellFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "TestMain.h"

using namespace yq;
using namespace yq::test;

namespace {

// Runs `open` and answers with the object name of the modal window it
// showed (closing it), or an empty text when none showed.
QString modalOpenedBy(const std::function<void()> &open, const std::function<void(QWidget *)> &inspect = {})
{
    QString name;
    // Queued before open() because a modal window holds open() until it closes, and this timer
    // then runs in its event loop. open() must therefore bring up the window before it handles
    // events itself, or the timer finds nothing to close.
    QTimer::singleShot(0, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            name = modal->objectName();
            if (inspect)
                inspect(modal);
            // Closing ends the modal loop, which lets open() return. Without it the test would
            // hang here.
            modal->close();
        }
    });
    open();
    // When no window was shown, the timer is still pending. It has to fire now, while name and
    // inspect exist, because the lambda holds them by reference.
    QCoreApplication::processEvents();
    return name;
}

} // namespace

class TestToolWiring : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandsOpenTheirWindow_data()
    {
        // Several commands lead to the same window: frmTotalForm is the statistics tool,
        // frmTotalForm1 the key check and frmTB_Object the data viewer.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("window");
        QTest::newRow("tool menu statistics") << "actCheckStats"
                                              << "frmTotalForm";
        QTest::newRow("tool menu key check") << "actKeyCheck"
                                             << "frmTotalForm1";
        QTest::newRow("drop-down statistics") << "actCheckStatsTool"
                                              << "frmTotalForm";
        QTest::newRow("drop-down key check") << "actKeyCheckTool"
                                             << "frmTotalForm1";
        QTest::newRow("target popup statistics") << "actObjectCheckStats"
                                                 << "frmTotalForm";
        QTest::newRow("target popup key check") << "actObjectKeyCheck"
                                                << "frmTotalForm1";
        QTest::newRow("source popup statistics") << "actSourceCheckStats"
                                                 << "frmTotalForm";
        QTest::newRow("source popup key check") << "actSourceKeyCheck"
                                                << "frmTotalForm1";
        QTest::newRow("target popup data viewer") << "actObjectShowData"
                                                  << "frmTB_Object";
    }
    void commandsOpenTheirWindow()
    {
        QFETCH(QString, action);
        QFETCH(QString, window);
        ShellFixture f;
        MainWindow &w = f.show();
        QAction *command = w.findChild<QAction *>(action);
        QVERIFY(command);
        QCOMPARE(modalOpenedBy([&] { command->trigger(); }), window);
        // Created once and kept.
        QCOMPARE(modalOpenedBy([&] { command->trigger(); }), window);
        // Two triggers leave one dialog below the main window, so the second one showed the
        // existing window again.
        QCOMPARE(w.findChildren<QDialog *>(window).size(), 1);
    }

    void sourcePopupSubMenu()
    {
        ShellFixture f;
        MainWindow &w = f.show();
        auto *menu = w.findChild<QMenu *>(QStringLiteral("mnuSourceCheckTools"));
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("简易排查工具"));
        QStringList captions;
        for (QAction *a : menu->actions())
            captions << a->text();
        // The list comparison covers the order and the number of entries as well as their texts.
        QCOMPARE(captions,
                 (QStringList{QStringLiteral("源与目标宝贝检查统计工具"), QStringLiteral("关联值自动检查工具")}));
    }

    void viewerRefusedWhileAPanelShows()
    {
        ShellFixture f;
        MainWindow &w = f.show();
        auto *button = w.findChild<QAbstractButton *>(QStringLiteral("_ShowObjectData"));
        QVERIFY(button);
        // The visible panel blocks the viewer, so the click opens nothing and the name stays
        // empty. Once the panel is hidden, the same button works, which shows that the panel was
        // the reason.
        w.progressPanel2()->showPanel();
        QCOMPARE(modalOpenedBy([&] { button->click(); }), QString());
        w.progressPanel2()->hidePanel();
        QCOMPARE(modalOpenedBy([&] { button->click(); }), QStringLiteral("frmTB_Object"));
    }

    void toolsReadTheMainWindow()
    {
        ShellFixture f;
        MainWindow &w = f.show();
        // The account and the confirmed key mode of the main window.
        f.db->exec(QStringLiteral("insert into TB_Object (UserID, outer_id, oldcode, color) values "
                                  "('acc', 'O1', 'H1', '红'), ('acc', 'O2', 'H1', '红'), ('other', 'O3', 'H1', '红')"));
        w.accountBox()->addItem(QStringLiteral("acc"));
        w.accountBox()->setCurrentText(QStringLiteral("acc"));
        w.matchedView().modes().setKeyMode(KeyMode::OldcodeColor);
        // The key box has to follow the mode set through the view, here to index 7.
        QCOMPARE(w.associationKeyBox()->currentIndex(), 7);

        QStringList seen;
        modalOpenedBy([&] { w.command(QStringLiteral("actKeyCheck"))->trigger(); },
                      [&](QWidget *modal) {
                          // The cast is unchecked and relies on actKeyCheck opening this type of
                          // window. If no window opens, this code does not run, and the empty list
                          // fails the comparison below.
                          auto *check = static_cast<KeyCheckWindow *>(modal);
                          seen << check->keyLabel()->text() << check->targetModel().text(0, 1)
                               << check->targetModel().text(0, 3);
                      });
        QCOMPARE(seen, (QStringList{QStringLiteral("货号+颜色"), QStringLiteral("H1"), QStringLiteral("2")}));

        seen.clear();
        modalOpenedBy([&] { w.command(QStringLiteral("actCheckStats"))->trigger(); },
                      [&](QWidget *modal) {
                          auto *stats = static_cast<CheckStatsWindow *>(modal);
                          // Only target rows were inserted, so the window is switched to counting
                          // by target code before the summary is read.
                          stats->findChild<QAbstractButton *>(QStringLiteral("_optotal2"))->click();
                          seen << stats->summaryModel().text(0, 1) << stats->summaryModel().text(0, 3);
                      });
        // O1 and O2 are counted together under H1, which shows that the statistics window uses the
        // article number key too.
        QCOMPARE(seen, (QStringList{QStringLiteral("H1"), QStringLiteral("2")}));
    }
};

YQ_REGISTER_TEST(TestToolWiring)
#include "tst_toolwiring.moc"
