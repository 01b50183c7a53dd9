/*
 * Drives the statistics, key check and target data windows as a user would: controls are found by
 * object name and clicked, and results are read back from the list models, the clipboard, the
 * prompter and written files. Each test fills a ToolsFixture, opens a window on its database and
 * hands it callbacks for values such as the key mode and the account. Prompter answers and
 * settings overrides must be in place before the action that uses them. The overrides live in the
 * shared Settings instance, so cleanup() drops them between tests.
 */
#include "store/MarketplaceAddresses.h"
#include "tools/CheckStatsWindow.h"
#include "tools/KeyCheckWindow.h"
#include "tools/TargetDataWindow.h"
#include "tools/ToolList.h"

#include "matching/MatchedViewController.h"
#include "store/TextCodec.h"

#include "ToolsFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "TestMain.h"

using namespace yq;
using namespace yq::test;

namespace {

// By outer id the source has A1 once and B2 three times, the target A1 once, B2 twice and D4 once.
// By article number both sides have H1 once and H2 three times, because D4 also carries H2. The
// statistics tests rely on these counts differing in one view and agreeing in the other.
void fillStats(ToolsFixture &f)
{
    for (const Row &r : {Row{QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("S"), QStringLiteral(""),
                             QStringLiteral("H1")},
                         Row{QStringLiteral("B2"), QStringLiteral("红"), QStringLiteral("M"), QStringLiteral(""),
                             QStringLiteral("H2")},
                         Row{QStringLiteral("B2"), QStringLiteral("红"), QStringLiteral("L"), QStringLiteral(""),
                             QStringLiteral("H2")},
                         Row{QStringLiteral("B2"), QStringLiteral("红"), QStringLiteral("XL"), QStringLiteral(""),
                             QStringLiteral("H2")}})
        f.addSource(r);
    // E5 exists only in the custom stock list, so seeing it proves that the source side was
    // switched.
    f.addStock({QStringLiteral("E5"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")});
    for (const Row &r : {Row{QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("S"), QStringLiteral(""),
                             QStringLiteral("H1")},
                         Row{QStringLiteral("B2"), QStringLiteral("红"), QStringLiteral("M"), QStringLiteral(""),
                             QStringLiteral("H2")},
                         Row{QStringLiteral("B2"), QStringLiteral("红"), QStringLiteral("L"), QStringLiteral(""),
                             QStringLiteral("H2")},
                         Row{QStringLiteral("D4"), QStringLiteral("白"), QStringLiteral("S"), QStringLiteral(""),
                             QStringLiteral("H2")}})
        f.addTarget(r);
}

QStringList column(const ToolListModel &model, int c)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.text(r, c);
    return out;
}

QStringList captions(const ToolListModel &model)
{
    QStringList out;
    for (int c = 0; c < model.columnCount(); ++c)
        out << model.headerData(c, Qt::Horizontal).toString();
    return out;
}

// Only column 0 is asked. Without a foreground value the variant yields a default brush, whose
// colour is black, so the answer is false.
bool isRed(const ToolListModel &model, int row)
{
    return model.data(model.index(row, 0), Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red);
}

// Each select() call adds a row to the selection, so the old selection has to be cleared first.
// The Rows flag widens the single index to the full row.
void selectRows(QTableView *list, const QList<int> &rows)
{
    list->clearSelection();
    for (int row : rows)
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// A missing control ends the run with its name instead of a null pointer being used later. QVERIFY
// would not do here, since it returns without a value and this function has to return one.
template<typename T> T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

} // namespace

class TestToolWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also after a failure, so an
    // override cannot leak into the next one.
    void cleanup() { Settings::instance().clearOverrides(); }

    void statisticsWindow()
    {
        ToolsFixture f;
        fillStats(f);
        // Captured by reference below, so assigning to mode later changes what the window is told
        // the next time it asks.
        KeyMode mode = KeyMode::OuterColorSku;
        CheckStatsWindow w(
            *f.db, f.prompter, [&] { return mode; }, [] { return QStringLiteral("shop1"); });
        QCOMPARE(w.windowTitle(), QStringLiteral("源与目标宝贝检查统计工具"));
        w.show();
        ToolListModel &summary = w.summaryModel();
        QCOMPARE(captions(summary), (QStringList{QStringLiteral("NO"), QStringLiteral("主商家编码"),
                                                 QStringLiteral("源:个数"), QStringLiteral("目标:个数")}));
        QCOMPARE(column(summary, 1), (QStringList{QStringLiteral("A1"), QStringLiteral("B2")}));
        QCOMPARE(column(summary, 2), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
        // A row is red when its two counts differ: A1 has 1 and 1, B2 has 3 and 2.
        QVERIFY(!isRed(summary, 0));
        QVERIFY(isRed(summary, 1));
        QCOMPARE(summary.data(summary.index(1, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 240));

        // Details of B2: the size the target lacks is red.
        selectRows(w.summaryList(), {1});
        w.showDetails();
        QCOMPARE(column(w.targetModel(), 3), (QStringList{QStringLiteral("M"), QStringLiteral("L")}));
        QCOMPARE(column(w.sourceModel(), 0),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(column(w.sourceModel(), 3),
                 (QStringList{QStringLiteral("M"), QStringLiteral("L"), QStringLiteral("XL")}));
        // Column 5 marks source rows without a counterpart in the target: M and L exist there and
        // get 0, XL does not and gets 1.
        QCOMPARE(column(w.sourceModel(), 5),
                 (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")}));
        QVERIFY(isRed(w.sourceModel(), 2) && !isRed(w.sourceModel(), 0));

        // By target code: D4 has no source count and is red.
        child<QRadioButton>(&w, "_optotal2")->click();
        // Changing the side that is counted also empties the detail list, which still held the
        // three B2 rows.
        QCOMPARE(w.sourceModel().rowCount(), 0);
        QCOMPARE(column(summary, 1), (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("D4")}));
        // A code without source rows shows an empty text, not 0.
        QCOMPARE(summary.text(2, 2), QString());
        QVERIFY(isRed(summary, 2));
        // The box keeps only the rows whose counts differ. A1 drops out, and the numbers in column
        // 0 start again at 1.
        child<QCheckBox>(&w, "_chkOnly")->click();
        QCOMPARE(column(summary, 1), (QStringList{QStringLiteral("B2"), QStringLiteral("D4")}));
        QCOMPARE(column(summary, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

        // The custom stock list as source side, and its heading.
        child<QRadioButton>(&w, "_optotal1")->click();
        child<QRadioButton>(&w, "_OP2")->click();
        QCOMPARE(child<QLabel>(&w, "lblSourceHeading")->text(), QStringLiteral("自定义商品库存列表"));
        // The difference filter is still on, and E5 passes it because the target has no such code.
        QCOMPARE(column(summary, 1), (QStringList{QStringLiteral("E5")}));
        child<QRadioButton>(&w, "_OP1")->click();
        QCOMPARE(child<QLabel>(&w, "lblSourceHeading")->text(), QStringLiteral("源宝贝列表(对方店铺)"));

        // An article-number key counts and names by article number.
        mode = KeyMode::OldcodeColor;
        // This click unticks the box and makes the window count again, which is when it picks up
        // the new key mode. With the filter left on, H1 and H2 would be hidden, as their counts
        // agree: 1 and 1, 3 and 3.
        child<QCheckBox>(&w, "_chkOnly")->click();
        QCOMPARE(column(summary, 1), (QStringList{QStringLiteral("H1"), QStringLiteral("H2")}));
        // H2 reaches 3 target rows through B2 in M and L plus D4.
        QCOMPARE(column(summary, 3), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
        // The heading of the code column has to change in all three lists, not just in the
        // summary.
        for (ToolListModel *model : {&w.summaryModel(), &w.sourceModel(), &w.targetModel()})
            QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("货号"));
        QCOMPARE(child<QRadioButton>(&w, "_optotal1")->text(), QStringLiteral("以源货号统计"));
        QCOMPARE(child<QRadioButton>(&w, "_optotal2")->text(), QStringLiteral("以目标货号统计"));
    }

    void statisticsCopies()
    {
        ToolsFixture f;
        fillStats(f);
        // Only B2 gets a stored item link. A1 stays without one, which matters for the link copy
        // below.
        f.addUrl(QStringLiteral("B2"), QStringLiteral("900"), 0);
        Settings::instance().overrideValue(kItemPageHost, QStringLiteral("item.test"));
        CheckStatsWindow w(
            *f.db, f.prompter, [] { return KeyMode::OuterColorSku; }, [] { return QStringLiteral("shop1"); });
        w.show();
        QClipboard *clipboard = QApplication::clipboard();
        clipboard->setText(QStringLiteral("before"));
        // Nothing is selected yet, so neither action may touch the clipboard. The text set
        // beforehand makes an unwanted write visible, even an empty one.
        child<QAction>(&w, "actCopyCodes")->trigger();
        child<QAction>(&w, "actCopyUrls")->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
        selectRows(w.summaryList(), {0, 1});
        child<QAction>(&w, "actCopyCodes")->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("A1\r\nB2"));
        // Two rows are selected but one link comes out, because A1 has none and leaves no blank
        // line behind.
        child<QAction>(&w, "actCopyUrls")->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("http://item.test/item.htm?id=900"));

        selectRows(w.summaryList(), {1});
        w.showDetails();
        // Rows 0 and 2 of the B2 details are M and XL, so L must be missing from the copied sizes.
        selectRows(w.sourceList(), {0, 2});
        // The number at the end of these action names picks the copied value: 0 the code, 1 the
        // colour, 2 the size. Equal values are not merged, so 红 is copied twice.
        child<QAction>(&w, "actSourceCopy1")->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("红\r\n红"));
        child<QAction>(&w, "actSourceCopy2")->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("M\r\nXL"));
        selectRows(w.targetList(), {1});
        child<QAction>(&w, "actObjectCopy0")->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("B2"));
    }

    void exportList_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("written") << "out.csv" << QStringList{QStringLiteral("完成导出列表数据,请确认")};
        QTest::newRow("cancelled") << "" << QStringList{};
        // The folder missing/dir is not created, so opening the file fails. The word error is only
        // a marker for exportList(), which then checks the kind of message and not its text.
        QTest::newRow("unwritable") << "missing/dir/out.csv" << QStringList{QStringLiteral("error")};
    }
    void exportList()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, shown);
        ToolsFixture f;
        fillStats(f);
        f.addTarget({QStringLiteral("A,1"), QStringLiteral("红"), QStringLiteral("S"), QStringLiteral(""),
                     QStringLiteral("")}); // a comma shifts the fields: no quoting
        CheckStatsWindow w(
            *f.db, f.prompter, [] { return KeyMode::OuterColorSku; }, [] { return QStringLiteral("shop1"); });
        // Counting by target code brings A,1 and D4 into the list, which have no source rows.
        child<QRadioButton>(&w, "_optotal2")->setChecked(true);
        w.show();
        const QString path = file.isEmpty() ? QString() : f.dir.filePath(file);
        f.prompter.answerFile(path);
        child<QAction>(&w, "actExportSummary")->trigger();
        // value(0) gives an empty string when no name was proposed, so the pattern fails to match
        // instead of an index running out of range.
        QVERIFY(QRegularExpression(QStringLiteral("^sExport\\d{14}$"))
                    .match(f.prompter.proposedNames().value(0))
                    .hasMatch());
        if (shown == QStringList{QStringLiteral("error")}) {
            QCOMPARE(f.prompter.shown().size(), 1);
            QCOMPARE(f.prompter.shown().first().kind, Prompter::Kind::Error);
            return;
        }
        // A cancelled file choice ends without any message, hence the empty list in that data row.
        QCOMPARE(f.prompter.texts(), shown);
        if (path.isEmpty())
            return;
        QFile out(path);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), EncodeAnsi(QStringLiteral("NO,主商家编码,源:个数,目标:个数\r\n1,A,1,,1\r\n2,A1,1,1\r\n"
                                                          "3,B2,3,2\r\n4,D4,,1\r\n")));
    }

    void keyCheckWindow()
    {
        ToolsFixture f;
        // The two equal source rows give the key O1红M twice. The targets differ in outer id but
        // share H2蓝L, so they collide only under the article number key.
        f.addSource({QStringLiteral("O1"), QStringLiteral("红"), QStringLiteral("M"), QStringLiteral(""),
                     QStringLiteral("H1")});
        f.addSource({QStringLiteral("O1"), QStringLiteral("红"), QStringLiteral("M"), QStringLiteral(""),
                     QStringLiteral("H1")});
        f.addTarget({QStringLiteral("O2"), QStringLiteral("蓝"), QStringLiteral("L"), QStringLiteral(""),
                     QStringLiteral("H2")});
        f.addTarget({QStringLiteral("O3"), QStringLiteral("蓝"), QStringLiteral("L"), QStringLiteral(""),
                     QStringLiteral("H2")});
        KeyMode mode = KeyMode::OuterColorSku;
        QString caption = QStringLiteral("主商家编码+颜色+SKU(尺码)");
        KeyCheckWindow w(
            *f.db, f.prompter, [&] { return mode; }, [&] { return caption; }, [] { return QStringLiteral("shop1"); });
        QCOMPARE(w.windowTitle(), QStringLiteral(" 关联值检查工具"));
        w.show();
        QCOMPARE(w.keyLabel()->text(), caption);
        QCOMPARE(captions(w.sourceModel()), (QStringList{QStringLiteral("序号"), QStringLiteral("主商家编码"),
                                                         QStringLiteral("唯一值"), QStringLiteral("个数")}));
        QCOMPARE(column(w.sourceModel(), 2), QStringList{QStringLiteral("O1红M")});
        QCOMPARE(column(w.sourceModel(), 3), QStringList{QStringLiteral("2")});
        // O2蓝L and O3蓝L each occur once, and the window lists only keys that occur more than once.
        QCOMPARE(w.targetModel().rowCount(), 0);
        QCOMPARE(child<QAction>(&w, "actObjectCopy")->text(), QStringLiteral("复制主商家编码(&C)    "));

        mode = KeyMode::OldcodeColorSku;
        caption = QStringLiteral("货号+颜色+SKU(尺码)");
        // Showing the window again makes it read the mode and the caption anew, so it has to be
        // hidden first.
        w.hide();
        w.show();
        QCOMPARE(w.keyLabel()->text(), caption);
        QCOMPARE(w.targetModel().headerData(1, Qt::Horizontal).toString(), QStringLiteral("货号"));
        // The two target rows now share one key and appear as a single line.
        QCOMPARE(column(w.targetModel(), 1), QStringList{QStringLiteral("H2")});
        QCOMPARE(column(w.targetModel(), 2), QStringList{QStringLiteral("H2蓝L")});
        QCOMPARE(child<QAction>(&w, "actObjectCopy")->text(), QStringLiteral("复制货号(&C)    "));
        QCOMPARE(child<QAction>(&w, "actSourceCopy")->text(), QStringLiteral("复制主商家编码(&C)    "));

        selectRows(w.targetList(), {0});
        child<QAction>(&w, "actObjectCopy")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("H2"));
    }

    void targetDataWindow()
    {
        ToolsFixture f;
        // The first load is started by a timer after the window is shown. A delay of 0 lets it run
        // as soon as events are handled.
        Settings::instance().overrideValue(kTargetDataLoadDelayMs, QStringLiteral("0"));
        Settings::instance().overrideValue(kItemPageHost, QStringLiteral("item.test"));
        f.addTarget(
            {QStringLiteral("B1"), QStringLiteral("红"), QStringLiteral("M"), QStringLiteral(""), QStringLiteral("A1")},
            QStringLiteral("a"), QStringLiteral("t-b1"));
        f.addTarget({QStringLiteral("A2"), QStringLiteral("蓝"), QStringLiteral("L"), QStringLiteral(""),
                     QStringLiteral("A10")},
                    QStringLiteral("a"), QStringLiteral("t-a2"));
        f.addTarget(
            {QStringLiteral("C3"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("A1")},
            QStringLiteral("b"), QStringLiteral("t-c3"));
        // The window hands links to this callback, so the test records them and no browser is
        // started.
        QList<QUrl> opened;
        TargetDataWindow w(
            *f.db, f.prompter, [] { return QStringLiteral("a,b"); }, [&](const QUrl &url) { opened << url; });
        QCOMPARE(w.windowTitle(), QStringLiteral("目标店铺(我的店铺)已下载数据"));
        auto *total = child<QLabel>(&w, "_PanelObject_Total");
        QCOMPARE(total->text(), QStringLiteral("  共 0  项"));
        w.show();
        // The load has not run yet when show() returns. QTRY_COMPARE handles events until the
        // three rows are there.
        QTRY_COMPARE(w.model().rowCount(), 3);
        QCOMPARE(total->text(), QStringLiteral(" 当前显示共 3 项"));
        QVERIFY(!w.isLoading());
        // Thirteen columns are shown. The row id in TargetData::Uniqid, index 13, has no heading.
        QCOMPARE(captions(w.model()).size(), 13);
        QCOMPARE(w.model().data(w.model().index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        // "仅搜索" enables the field box; the search runs on its button.
        auto *fields = child<QComboBox>(&w, "_fields");
        QVERIFY(!fields->isEnabled());
        QCOMPARE(fields->currentText(), QStringLiteral("货号"));
        child<QCheckBox>(&w, "chkSearch")->click();
        QVERIFY(fields->isEnabled());
        // Ticking the box changes the field box but not the list, so all three rows are still
        // there.
        QCOMPARE(w.model().rowCount(), 3);
        child<QLineEdit>(&w, "_ObjectKeyword")->setText(QStringLiteral("A1"));
        child<QPushButton>(&w, "btnSearch")->click();
        // The search compares the whole article number, so A10 is left out although it contains
        // A1.
        QCOMPARE(column(w.model(), 1), (QStringList{QStringLiteral("t-b1"), QStringLiteral("t-c3")}));
        QCOMPARE(total->text(), QStringLiteral(" 当前显示共 2 项"));

        selectRows(w.list(), {0, 1});
        child<QAction>(&w, "actCopy11")->trigger();
        // One line is copied per selected row, also when the values are equal.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("A1\r\nA1"));
        child<QAction>(&w, "actCopyUrl")->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("http://item.test/item.htm?id=100\r\nhttp://item.test/item.htm?id=100"));
        child<QAction>(&w, "actOpenPage")->trigger();
        // Two rows are selected, yet a single page is opened.
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://item.test/item.htm?id=100"))});

        // Deleted here, gone from TB_Object.
        selectRows(w.list(), {1});
        f.prompter.answerYes();
        child<QAction>(&w, "actDelete")->trigger();
        // Row 1 of the filtered list is t-c3 of account b, and the question names it as
        // title.account.
        QCOMPARE(f.prompter.lastText(), QStringLiteral("是否要删除:t-c3.b"));
        QCOMPARE(column(w.model(), 1), QStringList{QStringLiteral("t-b1")});
        QCOMPARE(total->text(), QStringLiteral(" 当前显示共 1 项"));
        // The table still holds t-b1 and t-a2. The latter is hidden by the search and must survive
        // the deletion.
        QCOMPARE(f.targetCount(), qint64(2));

        // The selected rows saved as a file.
        selectRows(w.list(), {0});
        const QString path = f.dir.filePath(QStringLiteral("sel.csv"));
        f.prompter.answerFile(path);
        child<QAction>(&w, "actSaveSelected")->trigger();
        QCOMPARE(f.prompter.lastText(), QStringLiteral("完成选中项另存为,请确认"));
        const QStringList lines = ReadAnsiLines(path);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first(), TargetData::captions().join(QLatin1Char(',')));
        // The 13 fields follow the headings, and the row id is not written. Quantity 1, price 10
        // and the ids 100 and 200 come from the fixture, as the test passes none of them.
        QCOMPARE(lines.last(), QStringLiteral("a,t-b1,B1,红,M,1,10,,100,200,销售中,,A1"));
    }

    void targetDataRefusesWhileLoading()
    {
        ToolsFixture f;
        // The delay is so long that the timed load does not start during the test, so rows can
        // only come from the refresh action.
        Settings::instance().overrideValue(kTargetDataLoadDelayMs, QStringLiteral("100000"));
        f.addTarget(
            {QStringLiteral("B1"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")});
        TargetDataWindow w(*f.db, f.prompter, [] { return QStringLiteral("shop1"); }, {});
        w.show();
        // Showing the panel by hand puts the window into its loading state without a real load, so
        // the refusal can be tested without timing.
        w.progressPanel()->show();
        child<QAction>(&w, "actRefresh")->trigger();
        QCOMPARE(w.model().rowCount(), 0);
        // The cancel button ends the loading state, and the same refresh that was refused before
        // now reads the row.
        child<QPushButton>(&w, "btnCancelLoad")->click();
        QVERIFY(!w.isLoading());
        child<QAction>(&w, "actRefresh")->trigger();
        QCOMPARE(w.model().rowCount(), 1);

        // Nor does a delete run while the panel shows.
        child<QTableView>(&w, "_RzListViewTo")->selectAll();
        w.progressPanel()->show();
        child<QAction>(&w, "actDelete")->trigger();
        // The table, the list and the prompter are all checked: the delete has to stop before it
        // even asks.
        QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_Object")).toInt(), 1);
        QCOMPARE(w.model().rowCount(), 1);
        QCOMPARE(f.prompter.texts(), QStringList());
    }

    void targetDataCancel()
    {
        ToolsFixture f;
        Settings::instance().overrideValue(kTargetDataLoadDelayMs, QStringLiteral("100000"));
        // With 0 the progress step runs before every row, so events are handled often enough for
        // the button press to arrive in the middle of the load.
        Settings::instance().overrideValue(kTargetDataProgressMs, QStringLiteral("0"));
        for (int i = 0; i < 20; ++i)
            f.addTarget({QStringLiteral("O%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral(""), QStringLiteral(""),
                         QStringLiteral(""), QStringLiteral("")});
        TargetDataWindow w(*f.db, f.prompter, [] { return QStringLiteral("shop1"); }, {});
        w.show();
        QString caption;
        // The panel shows first; the button is pressed while the first row is read.
        QTimer::singleShot(0, &w, [&] {
            QTimer::singleShot(0, &w, [&] {
                caption = child<QLabel>(&w, "_lblProcess")->text();
                child<QPushButton>(&w, "btnCancelLoad")->click();
            });
        });
        child<QAction>(&w, "actRefresh")->trigger();
        // The caption counts from 1, so the first of the 20 rows shows as 1/20.
        QCOMPARE(caption, QStringLiteral("读取数据中...(1/20)"));
        QVERIFY(!w.isLoading());
        // The exact number depends on when the press is handled, so the test only asks for fewer
        // than 20 and then compares the total with what was really loaded.
        QVERIFY(w.model().rowCount() < 20);
        QCOMPARE(child<QLabel>(&w, "_PanelObject_Total")->text(),
                 QStringLiteral(" 当前显示共 %1 项").arg(w.model().rowCount()));
        // The flag was used up: the next load reads every row.
        child<QAction>(&w, "actRefresh")->trigger();
        QCOMPARE(w.model().rowCount(), 20);
    }
};

YQ_REGISTER_TEST(TestToolWindows)
#include "tst_toolwindows.moc"
