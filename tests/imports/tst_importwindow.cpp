// The custom lists and imports in the main window: the pages' controls, the
// pop-up menu following the page, loads on a page change and on "刷新", an
// import through its button, and the hidden TB_Source import.

#include "ImportsFixture.h"
#include "TestMain.h"

#include "app/MainWindow.h"
#include "app/ShellSettings.h"
#include "source/CustomListsController.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace yq;
using namespace importstest;

namespace {

// Drives the real main window over a small database and checks what its import pages show. The
// fixture fills the tables, opens the window with its start-up work held off, and goes to the
// source pane; the tests then reach widgets and actions by object name. Page 1 is the price list
// and page 2 the stock list, and a list gets its rows when its page is selected, so a test picks
// the page before it looks. File choices are scripted before the click or trigger that asks for
// them, since the import runs inside that call.
struct WindowFixture : Fixture {
    std::unique_ptr<MainWindow> window;

    // The settings go in before the window is built so that it starts with them: the base address
    // is a local port where normally nothing answers, and the delay of 3600000 ms is one hour,
    // longer than a test runs.
    WindowFixture()
    {
        Settings::instance().overrideValue(kMakerBaseUrl, QStringLiteral("http://127.0.0.1:1"));
        Settings::instance().overrideValue(kTipsDelayMs, QStringLiteral("3600000"));
        addPrice(QStringLiteral("A1"), 12.5);
        addPrice(QStringLiteral("B2"), 30);
        addStock(QStringLiteral("S1"), QStringLiteral("红"), QStringLiteral("M"), {}, {}, 4);
        window = std::make_unique<MainWindow>(*db, prompter);
        window->show();
        auto *timerShow = window->findChild<QTimer *>(QStringLiteral("_TimerShow"));
        QTRY_VERIFY(timerShow && !timerShow->isActive());
        window->command(QStringLiteral("_ShowSourcePage"))->trigger(); // the pane with its tabs
        // Start-up may have recorded messages; without this a later lastText() could report one of
        // them.
        prompter.clear();
    }
    // The window goes first, while the overrides still hold and the base fixture's database and
    // prompter, which it was built on, still exist.
    ~WindowFixture()
    {
        window.reset();
        Settings::instance().clearOverrides();
    }
    template<typename T> T *control(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    QTabWidget *pages() const { return window->sourcePages(); }
    // Reads the action's own visible flag, so the menu need not be open. The name must exist in
    // the menu, as the lookup result is used unchecked.
    bool entryVisible(const char *name) const
    {
        return window->findChild<CustomListsController *>()
            ->popupMenu()
            ->findChild<QAction *>(QString::fromLatin1(name))
            ->isVisible();
    }
};

} // namespace

class TestImportWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pagesLoadAndMenuFollows()
    {
        WindowFixture f;
        auto *priceView = f.control<QTableView>("_RzListViewPrice");
        auto *stockView = f.control<QTableView>("_RzListViewStock");
        QVERIFY(priceView && stockView);
        // Two prices are stored already, yet the list is empty: its rows wait for the page to be
        // selected.
        QCOMPARE(priceView->model()->rowCount(), 0);

        f.pages()->setCurrentIndex(1);
        QCOMPARE(priceView->model()->rowCount(), 2);
        QCOMPARE(priceView->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("主商家编码(或SKU商家编码)"));
        QCOMPARE(f.control<QLabel>("_PanelSource_Total_Price")->text(), QStringLiteral(" 当前显示共 2 项"));
        QVERIFY(f.entryVisible("NEditPrice02") && f.entryVisible("mnuPriceClear"));
        QVERIFY(!f.entryVisible("NEditStock05") && !f.entryVisible("mnuStockExport"));

        f.pages()->setCurrentIndex(2);
        QCOMPARE(stockView->model()->rowCount(), 1);
        QCOMPARE(stockView->model()->index(0, 2).data().toString(), QStringLiteral("红"));
        QVERIFY(f.entryVisible("NEditStock05") && !f.entryVisible("NEditPrice02"));

        // "刷新" of the source area reloads the visible list: the price list with its trimmed keyword.
        f.pages()->setCurrentIndex(1);
        f.control<QLineEdit>("_SourceKeywordPrice")->setText(QStringLiteral(" B2 "));
        f.window->command(QStringLiteral("_RefreshData_Source"))->trigger();
        QCOMPARE(priceView->model()->rowCount(), 1);
        QCOMPARE(priceView->model()->index(0, 1).data().toString(), QStringLiteral("B2"));
    }

    void importButtonReloadsList()
    {
        WindowFixture f;
        f.pages()->setCurrentIndex(2);
        // The one-field title line would stop a six-field stock import, so the count of 2 also
        // shows that the title option is on by default.
        f.prompter.answerFile(f.writeFile(QStringLiteral("stock.csv"), "T\r\nA1,R,S,,H1,3\r\nA2,W,M,,H2,5\r\n"));
        f.control<QPushButton>("_ImportStock")->click();
        QCOMPARE(f.prompter.lastText(), QStringLiteral("导入商品库存数据,请确认. 共 2 项"));
        // Two rows, not three: the fixture's S1 row was replaced, because append is off by
        // default.
        QCOMPARE(f.control<QTableView>("_RzListViewStock")->model()->rowCount(), 2);
        QCOMPARE(f.control<QLabel>("_PanelSource_Total_Stock")->text(), QStringLiteral(" 当前显示共 2 项"));
        QVERIFY(!f.window->isProgressShowing());
    }

    void hiddenSourceImportShowsAll()
    {
        WindowFixture f;
        auto *button = f.control<QToolButton>("_FromFile");
        // isHidden() is true for a widget hidden on its own account, where !isVisible() would also
        // hold for one on an unselected page.
        QVERIFY(button && button->isHidden());
        f.prompter.answerFile(f.writeFile(QStringLiteral("skus.csv"), "A1-S,5\r\nA1-M,6\r\n"));
        button->menu()->findChild<QAction *>(QStringLiteral("SKU6"))->trigger();
        QCOMPARE(f.prompter.lastText(), QStringLiteral("导入源宝贝库存数据完成,请确认. 共 2 项"));
        QVERIFY(f.control<QRadioButton>("_chkouterid1")->isChecked());
        QCOMPARE(f.window->sourceList()->model()->rowCount(), 2);
    }
};

YQ_REGISTER_TEST(TestImportWindow)
#include "tst_importwindow.moc"
