/*
 * Checks the main window from the outside: menus, tool bars, panes, stored modes, dialogs, links,
 * the news line and accessible names. Each test builds its own fixture and puts stored parameters,
 * setting overrides or a tips file in place before the window is shown, because start-up picks
 * them up. It then triggers commands or looks up controls by object name, and compares the window
 * with what the scripted prompter and the recording desktop have caught. Answers to questions are
 * scripted before the command that asks them. Small helpers let the table-driven tests treat
 * actions and widgets alike.
 */
#include "ShellFixture.h"

#include "app/AboutWindow.h"
#include "app/NewsTips.h"
#include "app/PlatformServices.h"
#include "widgets/ProgressPanel.h"
#include "store/AppPaths.h"
#include "store/Diagnostics.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/TextCodec.h"

#include "Marketplace.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QTableView>
#include <QTabBar>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include "TestMain.h"

using namespace yq;
using yq::test::ShellFixture;

namespace {

// Tries the known types in turn. A combo box has no single caption, so its items are joined with
// "|", which lets one string check both the entries and their order: "1.全量|2.增量" stands for two
// items. A combo box without items and a type not handled here both give an empty string.
QString captionOf(const QObject *object)
{
    if (auto *action = qobject_cast<const QAction *>(object))
        return action->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(object))
        return button->text();
    if (auto *label = qobject_cast<const QLabel *>(object))
        return label->text();
    if (auto *box = qobject_cast<const QComboBox *>(object)) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items.join(QLatin1Char('|'));
    }
    return QString();
}

// QAction is not a QWidget, so the two need separate branches. The object must be one or the
// other, as the second cast is used unchecked. For a widget the answer also reflects a disabled
// parent.
bool isEnabled(const QObject *object)
{
    if (auto *action = qobject_cast<const QAction *>(object))
        return action->isEnabled();
    return qobject_cast<const QWidget *>(object)->isEnabled();
}

// An action counts as the bar's own when it sits on the bar or one level down in the menu of one
// of its actions; deeper submenus are not searched. A widget counts at any depth below the bar.
// The const_cast is there only because the action lists hold non-const pointers; nothing is
// modified.
bool belongsTo(const QToolBar *bar, const QObject *object)
{
    if (auto *action = qobject_cast<const QAction *>(object)) {
        if (bar->actions().contains(const_cast<QAction *>(action)))
            return true;
        // An entry of one of the bar's drop-downs.
        for (QAction *own : bar->actions()) {
            if (own->menu() && own->menu()->actions().contains(const_cast<QAction *>(action)))
                return true;
        }
        return false;
    }
    return bar->isAncestorOf(qobject_cast<const QWidget *>(object));
}

// Separators are dropped so that positions and counts cover only entries a user can choose, and
// moving a separator breaks no test. Hidden actions would still be counted.
QList<QAction *> entriesOf(const QMenu *menu)
{
    QList<QAction *> entries;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            entries << action;
    }
    return entries;
}

} // namespace

// The class holds no state of its own. Whatever a run changes lives in its local fixture, whose
// destructor removes the window, the recording desktop and the setting overrides before the next
// row starts.
class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void menuEntries_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        // Rows of one menu must stand together and in their order on screen, because the loop
        // below derives each entry's position from the row order.
        const struct {
            const char *menu;
            const char *caption;
            bool enabled;
        } rows[] = {
            {"文件(&F)", "执行同步计划(&G)", true},
            {"文件(&F)", "设置同步计划(&P)...", true},
            {"文件(&F)", "配置淘宝授权证书(&K)...", true},
            {"文件(&F)", "退出(&X)", true},
            {"视图(&V)", "显示源宝贝表列表(&V)", true},
            {"操作(&O)", "店铺帐号管理(&A)...", true},
            {"操作(&O)", "配置源下载源(对方店铺)...", true},
            {"操作(&O)", "下载源宝贝库存数据", true},
            {"操作(&O)", "配置目标店铺下载源(我的店铺)...", true},
            {"操作(&O)", "下载目标宝贝库存数据", true},
            {"操作(&O)", "上传库存到目标店铺(&U)", false},
            {"工具(&T)", "源与目标宝贝检查统计工具(&C)", true},
            {"工具(&T)", "关联值自动检查工具(&O)", true},
            {"工具(&T)", "计算器(&C)", true},
            {"工具(&T)", "对本机数据库进行优化...", true},
            {"工具(&T)", "安装 SQLCE 动态库(dll) ...  ", true},
            {"帮助(&H)", "联机帮助(&H)", true},
            {"帮助(&H)", "官方网站(&K)", true},
            {"帮助(&H)", "意见反馈(&F)", true},
            {"帮助(&H)", "在线升级(&U)", true},
            {"帮助(&H)", "关于(&A)...", true},
        };
        QString menu;
        int position = 0;
        for (const auto &row : rows) {
            const QString name = QString::fromUtf8(row.menu);
            // Counts up while the menu stays the same and restarts at 0 when it changes: the four
            // "文件(&F)" rows get 0 to 3, then the "视图(&V)" row gets 0. The comparison has to come
            // before menu is overwritten on the next line.
            position = name == menu ? position + 1 : 0;
            menu = name;
            QTest::addRow("%s %s", row.menu, row.caption)
                << menu << position << QString::fromUtf8(row.caption) << row.enabled;
        }
    }

    void menuEntries()
    {
        QFETCH(QString, menu);
        QFETCH(int, position);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        ShellFixture shell;
        MainWindow &window = shell.show();

        QStringList menus;
        for (QAction *top : window.menuBar()->actions())
            menus << top->text();
        // Comparing the complete list first also guards the lookup below: a failed comparison ends
        // the test, so indexOf finds the menu and cannot hand -1 to at().
        QCOMPARE(menus, (QStringList{QStringLiteral("文件(&F)"), QStringLiteral("视图(&V)"), QStringLiteral("操作(&O)"),
                                     QStringLiteral("工具(&T)"), QStringLiteral("帮助(&H)")}));
        const QAction *top = window.menuBar()->actions().at(int(menus.indexOf(menu)));
        const QList<QAction *> entries = entriesOf(top->menu());
        // Ends the test with a plain failure when the menu is too short; at() with a position past
        // the end would abort the program in a debug build.
        QVERIFY(position < entries.size());
        QCOMPARE(entries.at(position)->text(), caption);
        QCOMPARE(entries.at(position)->isEnabled(), enabled);
    }

    void menusHaveNoOtherEntries()
    {
        ShellFixture shell;
        MainWindow &window = shell.show();
        QList<int> counts;
        for (QAction *top : window.menuBar()->actions())
            counts << int(entriesOf(top->menu()).size());
        // The table in menuEntries_data would not notice an additional entry at the end of a menu.
        // These totals do, and they match its 21 rows, so a new menu entry needs both a row there
        // and a higher number here.
        QCOMPARE(counts, (QList<int>{4, 1, 6, 5, 5}));
    }

    void toolBarControls_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        // Controls are looked up by object name, so the row order is free here. The enabled flags
        // describe the state right after the first show on a fresh database. "下载源宝贝库存数据" is
        // expected disabled on the bar but enabled in the menu, so the two are separate actions
        // and a change to one does not carry over to the other.
        const struct {
            const char *bar;
            const char *name;
            const char *caption;
            bool enabled;
        } rows[] = {
            {"_SourceToolbar", "_ShowSourcePage", "显示源宝贝列表", true},
            {"_SourceToolbar", "_SourceConfig", "配置源下载源(对方店铺)", true},
            {"_SourceToolbar", "_FromDownload", "下载源宝贝库存数据", false},
            {"_SourceToolbar", "_RefreshData_Source", "刷新", false},
            {"_SourceToolbar", "_CheckTools", "简易排查工具", true},
            {"_SourceToolbar", "actCheckStatsTool", "源与目标宝贝检查统计工具", true},
            {"_SourceToolbar", "actKeyCheckTool", "关联值自动检查工具", true},
            {"_SourceToolbar", "_UpdateOnline", "在线升级", true},
            {"_ObjectToolbar", "_AccountAdmin", "帐号管理", true},
            {"_ObjectToolbar", "lblUsers", " 帐号:", true},
            {"_ObjectToolbar", "_users", "", true},
            {"_ObjectToolbar", "_Login", "登录", true},
            {"_ObjectToolbar", "_ObjectConfig", "配置目标下载源(我的店铺)", true},
            {"_ObjectToolbar", "_DownloadGroup", "下载目标店铺宝贝数据", false},
            {"_ObjectToolbar", "_Upload", "上传库存到目标店铺", false},
            {"_ObjectToolbar", "_RefeshObject", "刷新", true},
            {"_ObjectToolbar", "_listing", "执行商品上架", false},
            {"_ObjectToolbar", "_delisting", "执行商品下架", false},
            {"_ObjectToolbar", "_OtherFunction", "价格处理功能", false},
            {"_ObjectToolbar", "actShortAuth", "获取短授权(更新价格需先获取短授权)", true},
            {"_ObjectToolbar", "actUploadPrice", "上传更新商品价格", true},
            {"_SourceToolbar", "lblUniqid", "关联值:", true},
            {"_SourceToolbar", "_Uniqid",
             "主商家编码+颜色+SKU(尺码)|SKU商家编码|主商家编码+颜色+SKU(尺码)+SKU商家编码|主商家编码+SKU商家编码|"
             "主商家编码+颜色+SKU商家编码|主商家编码+SKU(尺码)|货号+颜色+SKU(尺码)|货号+颜色|货号+SKU(尺码)|主商家编码",
             true},
            {"_SourceToolbar", "lblUpgradeStock", "库存更新:", true},
            {"_SourceToolbar", "_UpgradeStock", "1.全量|2.增量", true},
            {"_SourceToolbar", "_IgnoreError", "执行失败时,跳过错误", true},
        };
        for (const auto &row : rows)
            QTest::newRow(row.name) << QString::fromLatin1(row.bar) << QString::fromLatin1(row.name)
                                    << QString::fromUtf8(row.caption) << row.enabled;
    }

    void toolBarControls()
    {
        QFETCH(QString, bar);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        ShellFixture shell;
        shell.show();
        auto *toolbar = shell.control<QToolBar>(bar);
        QVERIFY(toolbar);
        // Without a template argument control() searches for a QObject, which finds actions as
        // well as widgets.
        const QObject *control = shell.control(name);
        QVERIFY2(control, qPrintable(name));
        QVERIFY(belongsTo(toolbar, control));
        QCOMPARE(captionOf(control), caption);
        QCOMPARE(isEnabled(control), enabled);
    }

    void ignoreErrorStartsUnticked()
    {
        ShellFixture shell;
        shell.show();
        // The tool-bar table compares caption and enabled state only, so the tick is checked here.
        QVERIFY(!shell.control<QCheckBox>(QStringLiteral("_IgnoreError"))->isChecked());
    }

    void captionAndVersion()
    {
        ShellFixture shell;
        MainWindow &window = shell.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("云鹊店铺 V1.0"));
        QCOMPARE(shell.control<QLabel>(QStringLiteral("_VersionStatus"))->text(), QStringLiteral("版本:1.0.0.1"));
    }

    void panesAndPagesAtStart()
    {
        ShellFixture shell;
        MainWindow &window = shell.show();
        QTabWidget *source = window.sourcePages();
        QCOMPARE(source->count(), 3);
        QCOMPARE(source->tabText(0), QStringLiteral(" 源:宝贝列表(对方的店铺)"));
        QCOMPARE(source->tabText(1), QStringLiteral("自宝义商品价格列表"));
        QCOMPARE(source->tabText(2), QStringLiteral("自宝义商品库存列表"));
        QTabWidget *target = window.targetPages();
        QStringList captions;
        QList<bool> shown;
        // A hidden tab keeps its index and caption, so all five are listed and their visibility is
        // collected separately.
        for (int i = 0; i < target->count(); ++i) {
            captions << target->tabText(i);
            shown << target->isTabVisible(i);
        }
        // The first show puts the full-mode caption on the list's tab.
        QCOMPARE(captions, (QStringList{QStringLiteral("目标-店铺宝贝(我的店铺)"),
                                        QStringLiteral("目标店铺SKU同步管理"), QStringLiteral("自定义公式(未启用)"),
                                        QStringLiteral("目标:店铺宝贝上下架"), QStringLiteral("高级选项")}));
        QCOMPARE(shown, (QList<bool>{true, false, true, false, true}));
        QCOMPARE(source->currentIndex(), 0);
        QCOMPARE(target->currentIndex(), 0);

        // The source pane starts collapsed to its total line.
        QVERIFY(!window.isSourceListShown());
        QCOMPARE(window.sourceTotalLabel()->text(), QStringLiteral("  共 0 项"));
        // The collapsed height only has an upper bound, while the expanded height is compared
        // exactly with the window's own constant.
        QVERIFY(window.sourcePane()->height() < 80);
        window.expandSourcePane();
        QCOMPARE(window.sourcePane()->height(), MainWindow::kExpandedSourceHeight);
        QVERIFY(window.isSourceListShown());
    }

    void floatingPanelsStartHidden()
    {
        ShellFixture shell;
        MainWindow &window = shell.show();
        // isHidden() asks for the panel's own state. Testing for "not visible" would also pass for
        // a panel that is merely inside a hidden parent.
        for (const char *name :
             {"_ProcessPanel1", "_ProcessPanel2", "_PanelWebBrowser1", "_PanelWebBrowser2", "_Debug"})
            QVERIFY2(shell.control<QWidget>(QString::fromLatin1(name))->isHidden(), name);
        QVERIFY(!window.isProgressShowing());
        QCOMPARE(window.progressPanel2()->caption(), QStringLiteral("正在处理中..."));
        QCOMPARE(shell.control<QAbstractButton>(QStringLiteral("_Cancel2"))->text(), QStringLiteral("取消"));
    }

    void sourceTimeStampShownAfterStart()
    {
        ShellFixture shell;
        SetParameter(*shell.db, nm::LastSourceDownload, QStringLiteral("2024/05/06 07:08:09"));
        MainWindow &window = shell.show();
        // QTRY_COMPARE keeps running events until the text matches or time runs out, so the label
        // may be filled after show() has returned.
        QTRY_COMPARE(window.sourceUpdateLabel()->text(), QStringLiteral("更新时间:2024/05/06 07:08:09"));
    }

    void debugPaneTogglesWithCtrlAltI()
    {
        ShellFixture shell;
        MainWindow &window = shell.show();
        // Qt hands shortcuts to the active window only, so the key press has to wait for
        // activation.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QPlainTextEdit *pane = window.debugPane();

        QTest::keyClick(&window, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!pane->isHidden());
        QVERIFY(Diagnostics::instance().active());
        // Text appended while diagnostics are active must reach the pane at once, as the
        // comparison below does not wait. The second key press then has to undo both effects of
        // the first: the pane hides and diagnostics stop.
        Diagnostics::instance().append(QStringLiteral("method=taobao.item.get"));
        QCOMPARE(pane->toPlainText(), QStringLiteral("method=taobao.item.get"));

        QTest::keyClick(&window, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(pane->isHidden());
        QVERIFY(!Diagnostics::instance().active());
    }

    void modeBoxesFollowStoredModes_data()
    {
        QTest::addColumn<int>("nm");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<QColor>("colour");
        // Index 0 is expected in salmon, any other index in yellow. The association box has ten
        // entries, so 9 is the last valid value and a stored 12 falls back to index 0 with its
        // colour.
        const QColor yellow(252, 247, 186);
        const QColor salmon(237, 128, 128);
        QTest::newRow("key 3") << nm::AssociationKey << "_Uniqid"
                               << "3" << 3 << yellow;
        QTest::newRow("key 0") << nm::AssociationKey << "_Uniqid"
                               << "0" << 0 << salmon;
        QTest::newRow("key 9") << nm::AssociationKey << "_Uniqid"
                               << "9" << 9 << yellow;
        QTest::newRow("key out of range") << nm::AssociationKey << "_Uniqid"
                                          << "12" << 0 << salmon;
        QTest::newRow("stock 1") << nm::StockUpdateMode << "_UpgradeStock"
                                 << "1" << 1 << yellow;
        QTest::newRow("stock 0") << nm::StockUpdateMode << "_UpgradeStock"
                                 << "0" << 0 << salmon;
    }

    void modeBoxesFollowStoredModes()
    {
        // QFETCH names the variable after the column, so this int hides the namespace nm in plain
        // use. The nm:: prefix below still works, because a name in front of "::" is looked up
        // among namespaces and types only.
        QFETCH(int, nm);
        QFETCH(QString, box);
        QFETCH(QString, stored);
        QFETCH(int, index);
        QFETCH(QColor, colour);
        ShellFixture shell;
        SetParameter(*shell.db, nm, stored);
        MainWindow &window = shell.show();
        auto *combo = shell.control<QComboBox>(box);
        QCOMPARE(combo->currentIndex(), index);
        const MatchModes &modes = window.matchedView().modes();
        // The matched view keeps the modes as well, so both places are checked: a box showing
        // index 3 while the view still used 0 would fail here.
        QCOMPARE(nm == nm::AssociationKey ? int(modes.keyMode()) : int(modes.stockMode()), index);
        QCOMPARE(combo->palette().color(QPalette::Button), colour);
    }

    void simpleSkuOption_data()
    {
        QTest::addColumn<QString>("stored"); // empty: no row
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("missing row is created") << QString() << "1" << true;
        QTest::newRow("stored on") << "1"
                                   << "1" << true;
        QTest::newRow("stored off") << "0"
                                    << "0" << false;
    }

    void simpleSkuOption()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QFETCH(bool, ticked);
        ShellFixture shell;
        // Clears the row whatever the fixture's schema set-up has put there, so that the insert
        // below cannot meet an existing one. The literal 6 has to stay the same key as
        // nm::SimpleSku, since the test uses both for one row.
        shell.db->exec(QStringLiteral("delete from _Parameter where NM=6"));
        if (!stored.isEmpty())
            InsertParameter(*shell.db, nm::SimpleSku, stored, QStringLiteral("使用简易sku(尺码)"));
        shell.show();
        // Read after show(), because with no row stored it is the window's start that must create
        // it, with the value 1 and the description checked below.
        QCOMPARE(GetParameter(*shell.db, nm::SimpleSku), expected);
        QCOMPARE(shell.db->scalar(QStringLiteral("select ParaDesc from _Parameter where NM=6")).toString(),
                 QStringLiteral("使用简易sku(尺码)"));
        QCOMPARE(shell.control<QCheckBox>(QStringLiteral("_chkEasy"))->isChecked(), ticked);
    }

    void exitAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps the window") << false;
        QTest::newRow("Yes closes it") << true;
    }

    void exitAsksFirst()
    {
        QFETCH(bool, yes);
        ShellFixture shell;
        MainWindow &window = shell.show();
        // The answer has to be in place first, since the question is asked and answered inside
        // trigger().
        yes ? shell.prompter.answerYes() : shell.prompter.answerNo();
        window.command(QStringLiteral("actExit"))->trigger();
        QCOMPARE(shell.prompter.shown().size(), 1);
        QCOMPARE(shell.prompter.shown().first().kind, Prompter::Kind::Question);
        QCOMPARE(shell.prompter.shown().first().title, QStringLiteral("提示"));
        QCOMPARE(shell.prompter.lastText(), QStringLiteral("是否要退出软件?"));
        // Yes must have closed the window by the time trigger() returns; No must leave it on
        // screen.
        QCOMPARE(window.isVisible(), !yes);
    }

    void updateOnline_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("busyPanel"); // 0: none
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("started");
        QTest::newRow("menu, Yes") << "actUpdateOnline" << 0 << true << true << true;
        QTest::newRow("tool bar, Yes") << "_UpdateOnline" << 0 << true << true << true;
        QTest::newRow("No") << "actUpdateOnline" << 0 << false << true << false;
        // The busy rows script a Yes on purpose: with asked and started both false, they show that
        // a running chain stops the command before the question, not because of the answer.
        QTest::newRow("source chain running") << "actUpdateOnline" << 1 << true << false << false;
        QTest::newRow("target chain running") << "_UpdateOnline" << 2 << true << false << false;
    }

    void updateOnline()
    {
        QFETCH(QString, command);
        QFETCH(int, busyPanel);
        QFETCH(bool, yes);
        QFETCH(bool, asked);
        QFETCH(bool, started);
        ShellFixture shell;
        MainWindow &window = shell.show();
        // Showing the panel is enough to make the window count as busy, so no real download has to
        // run.
        if (busyPanel == 1)
            window.progressPanel1()->showPanel();
        if (busyPanel == 2)
            window.progressPanel2()->showPanel();
        yes ? shell.prompter.answerYes() : shell.prompter.answerNo();

        window.command(command)->trigger();

        if (asked) {
            QCOMPARE(shell.prompter.shown().size(), 1);
            QCOMPARE(shell.prompter.shown().first().title, QStringLiteral("在线升级"));
            QCOMPARE(shell.prompter.lastText(), QStringLiteral("是否要执行在线升级?"));
        } else {
            QVERIFY(shell.prompter.shown().isEmpty());
        }
        if (started) {
            QCOMPARE(shell.desktop.quits, 1);
            // The outer list holds the launches, the inner one the program followed by its
            // arguments, as RecordingDesktop stores them. One comparison thus covers the number of
            // launches, the program path and the data folder passed on.
            QCOMPARE(shell.desktop.started, (QList<QStringList>{{AppPaths::executableDir() + UpdaterFileName(),
                                                                 QStringLiteral("--data-dir"), AppPaths::dataDir()}}));
        } else {
            QCOMPARE(shell.desktop.quits, 0);
            QVERIFY(shell.desktop.started.isEmpty());
        }
    }

    void linkCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("url");
        QTest::newRow("help") << "actHelp"
                              << "http://maker.example/helpYQ";
        QTest::newRow("home") << "actHome"
                              << "http://maker.example";
        QTest::newRow("feedback") << "actFeedback"
                                  << "mailto:service@maker.example";
    }

    void linkCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, url);
        ShellFixture shell;
        // This must follow the fixture, whose constructor points the same setting at a dead local
        // port, and comes before show() so that the window starts with it. The help address is
        // this base plus "/helpYQ".
        Settings::instance().overrideValue(kMakerBaseUrl, QStringLiteral("http://maker.example"));
        Settings::instance().overrideValue(kMakerFeedbackMail, QStringLiteral("service@maker.example"));
        MainWindow &window = shell.show();
        window.command(command)->trigger();
        QCOMPARE(shell.desktop.urls, (QList<QUrl>{QUrl(url)}));
    }

    void installProviderSaysNothingIsNeeded()
    {
        ShellFixture shell;
        MainWindow &window = shell.show();
        window.command(QStringLiteral("actInstallProvider"))->trigger();
        // No answer is scripted: a single information box is all the command may show.
        QCOMPARE(shell.prompter.shown().size(), 1);
        QCOMPARE(shell.prompter.shown().first().kind, Prompter::Kind::Information);
        QCOMPARE(shell.prompter.shown().first().title, QStringLiteral("提示"));
        QCOMPARE(shell.prompter.lastText(), QStringLiteral("云鹊店铺使用内置的 SQLite 数据库,无需安装 SQL CE 驱动."));
    }

    void newsLineFromTipsFile()
    {
        ShellFixture shell;
        // The first line becomes the news text, the remaining lines are joined into the tool tip.
        // "<BR>" turns into a line break, while the end of a file line adds none, so "B<BR>C" and
        // "D" give "B\nCD".
        WriteAnsiLines(NewsTipsFilePath(), {QStringLiteral("A"), QStringLiteral("B<BR>C"), QStringLiteral("D")});
        MainWindow &window = shell.show();
        QTRY_COMPARE(window.newsLine()->text(), QStringLiteral("A"));
        QCOMPARE(window.newsLine()->toolTip(), QStringLiteral("B\nCD"));

        shell.control<QAbstractButton>(QStringLiteral("_Status_YQTips_Detail"))->click();
        QCOMPARE(shell.prompter.shown().size(), 1);
        QCOMPARE(shell.prompter.shown().first().kind, Prompter::Kind::Information);
        QCOMPARE(shell.prompter.shown().first().title, QStringLiteral("消息"));
        // The button shows the news text, not the longer tool tip.
        QCOMPARE(shell.prompter.lastText(), QStringLiteral("A"));
    }

    void noTipsFileLeavesNewsEmpty()
    {
        ShellFixture shell;
        MainWindow &window = shell.show();
        bool done = false;
        // Gives the event loop a turn before the label is checked. Checked straight after show(),
        // it would be empty even if a text were set a moment later.
        QTimer::singleShot(0, &window, [&] { done = true; });
        QTRY_VERIFY(done);
        QVERIFY(window.newsLine()->text().isEmpty());
        shell.control<QAbstractButton>(QStringLiteral("_Status_YQTips_Detail"))->click();
        QVERIFY(shell.prompter.shown().isEmpty());
    }

    // The fetch refreshes the cache for the next start; this start shows the
    // copy an earlier one left.
    void tipsFetchRefreshesCacheForNextStart()
    {
        ShellFixture shell;
        sandbox::Marketplace maker;
        QVERIFY(maker.start());
        // Replaces the fixture's dead port with the local test server, so this time the fetch can
        // succeed.
        Settings::instance().overrideValue(kMakerBaseUrl, maker.baseUrl());
        WriteAnsiLines(NewsTipsFilePath(), {QStringLiteral("旧消息")});

        MainWindow &window = shell.show();
        QTRY_COMPARE(window.newsLine()->text(), QStringLiteral("旧消息"));
        // The file is polled because the fetch finishes at some later time. value(0) gives an
        // empty string instead of failing when no line can be read.
        QTRY_VERIFY(ReadAnsiLines(NewsTipsFilePath()).value(0) != QStringLiteral("旧消息"));
        const NewsTips fetched = ParseNewsTips(ReadAnsiLines(NewsTipsFilePath()));
        QCOMPARE(fetched.text, QStringLiteral("云鹊本地测试市场已启动,所有店铺均为示例数据."));
        QCOMPARE(fetched.hint, QStringLiteral("本地测试市场\n不连接真实的淘宝服务器."));
        // Compared again once the cache has changed, which proves that the fetch left the running
        // window's text alone.
        QCOMPARE(window.newsLine()->text(), QStringLiteral("旧消息"));
    }

    // Assistive tools find every control by a name: its caption, or the
    // name given where it shows no text.
    void everyControlHasAnAccessibleName()
    {
        ShellFixture shell;
        MainWindow &window = shell.show();
        // Skips the parts Qt builds into its own widgets, such as the line edit within a spin box.
        // The walk starts at the parent, so the spin box itself is still checked unless it sits
        // inside another of these types.
        const auto isInternal = [](const QWidget *w) {
            if (w->objectName().startsWith(QLatin1String("qt_")))
                return true;
            for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
                if (qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p)
                    || qobject_cast<const QTabBar *>(p) || qobject_cast<const QAbstractItemView *>(p))
                    return true;
            }
            return false;
        };
        int checked = 0;
        for (QWidget *w : window.findChildren<QWidget *>()) {
            const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w)
                                 || qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w)
                                 || qobject_cast<QAbstractItemView *>(w) || qobject_cast<QPlainTextEdit *>(w);
            if (!control || isInternal(w))
                continue;
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
            QVERIFY(face);
            // On failure the message gives object name and class, since the control has no
            // accessible name to report.
            QVERIFY2(!face->text(QAccessible::Name).isEmpty(),
                     qPrintable(QStringLiteral("%1 (%2)").arg(w->objectName(),
                                                              QString::fromLatin1(w->metaObject()->className()))));
            ++checked;
        }
        // Keeps the test from passing on an empty loop: if the filter or the search began to skip
        // controls, the count would fall to 60 or below.
        QVERIFY(checked > 60);
    }

    void aboutWindowShowsVersionAndClosesWithCtrlW()
    {
        ShellFixture shell;
        MainWindow &window = shell.show();
        QString version;
        bool closedByKey = false;
        // The about window is modal, so trigger() returns only after it closes. The steps are
        // therefore queued beforehand and run inside the dialog's own event loop. Results leave
        // through the captured locals, because a failing QVERIFY in here would return from the
        // lambda only, not from the test.
        QTimer::singleShot(0, &window, [&] {
            auto *about = window.findChild<AboutWindow *>(QStringLiteral("frmAbout"));
            if (!about)
                return;
            version = about->versionLabel()->text();
            about->activateWindow();
            (void)QTest::qWaitForWindowActive(about);
            QTest::keyClick(about, Qt::Key_W, Qt::ControlModifier);
            // Recorded before the fallback close() below, which would otherwise hide a shortcut
            // that does not work.
            closedByKey = !about->isVisible();
            about->close(); // never leave the test inside the modal loop
        });
        window.command(QStringLiteral("actAbout"))->trigger();
        QCOMPARE(version, QStringLiteral("版本：1.0.0.1"));
        QVERIFY(closedByKey);
        // Relies on the closed dialog staying alive as a child of the window.
        QCOMPARE(window.findChild<AboutWindow *>()->size(), QSize(469, 309));
    }

    void enableControlCoversPagesAndToolBars()
    {
        ShellFixture shell;
        MainWindow &window = shell.show();
        window.EnableControl(false);
        const QList<QWidget *> controls{window.sourcePages(), window.targetPages(), window.sourceToolBar(),
                                        window.objectToolBar()};
        for (QWidget *w : controls)
            QVERIFY(!w->isEnabled());
        // The menu bar is outside the reach of EnableControl and must stay usable while the rest
        // is locked.
        QVERIFY(window.menuBar()->isEnabled());
        window.EnableControl(true);
        for (QWidget *w : controls)
            QVERIFY(w->isEnabled());
        // Commands disabled on their own stay disabled.
        QVERIFY(!window.command(QStringLiteral("_Upload"))->isEnabled());
    }
};

YQ_REGISTER_TEST(TestMainWindow)
#include "tst_mainwindow.moc"
