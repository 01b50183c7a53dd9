// The source download end to end against the local marketplace, through the
// main window's commands, and the source list's window commands.

#include "SourceWindowFixture.h"
#include "TestMain.h"

#include "widgets/ProgressPanel.h"
#include "source/SourceDownload.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>

using namespace yq;
using sourcetest::SourceWindowFixture;

namespace {

// Gives each TB_Source row as one string with '|' between its cells, so a whole table compares in
// a single QCOMPARE and a mismatch shows the row. The sort by num_iid and sku_id makes the result
// independent of the order in which answers were stored.
QStringList sourceRows(Database &db)
{
    QStringList rows;
    // The price goes through printf, so the comparison sees a number without trailing zeros: a
    // supplier price of "59.50" reads back as 59.5 and "60.00" as 60.
    Statement st = db.prepare(QStringLiteral(
        "select title, outer_id, oldcode, color, sku, num, printf('%.15g', price), outer_id_sku, num_iid, sku_id, "
        "approve_status, nick, sku_properties from TB_Source order by num_iid, sku_id"));
    while (st.step()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i)
            cells << st.text(i);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Runs the event loop until the spy holds exactly one emission, for up to 20 seconds. The spy must
// be created before the command is triggered, or an early end would be missed. A second run on the
// same spy cannot use this helper, since its count is then 2.
void waitForEnd(QSignalSpy &ended)
{
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
}

} // namespace

// Each test builds its own SourceWindowFixture, so database, marketplace and recorded prompts
// start fresh and the tests do not depend on one another's order. They drive the download through
// window commands and judge it by the requests received, the stored rows and what the window
// shows.
class TestSourceDownload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void downloadsTickedItemsInBatchesOfTwenty();
    void unsavedSkusAreReportedInTheCompletionMessage();
    void totalLineTellsWhatTheFilterHidesAfterADownload();
    void figuresRecordedForTheSafetyCheck();
    void noTickedEntryWarnsAndKeepsRows();
    void cancelEndsAfterTheAnswerInFlight();
    void showingAndHidingTheList();
    void copiesAndOpensItemPages();
};

// Follows one complete run: how ticked entries are cut into requests, what each SKU becomes in
// TB_Source, and what the prompt, progress panel, tray hint and shown list say afterwards.
void TestSourceDownload::downloadsTickedItemsInBatchesOfTwenty()
{
    SourceWindowFixture f;
    // 41 entries need two full batches of 20 and a last one of a single item, so both the full and
    // the partial batch are exercised.
    const QStringList numIids = f.addSupplierItems(41);
    // Gives item 3 a second outer id with blanks around it. The rows expected below carry "OVR-3",
    // so the second id must win over "A3" and be trimmed first.
    f.db->prepare(QStringLiteral("update TB_URL set outer_id2=' OVR-3 ' where num_iid=?")).bind(1, numIids[3]).exec();
    // An unticked entry and an entry of the other side are not requested.
    f.market.shop(f.supplier()).addItem(QStringLiteral("5299999999999"), QStringLiteral("未勾选"), QStringLiteral("1"));
    // The shop does have this item, so a request for it would be answered and would show up both
    // in the ids sent and as additional rows.
    f.addEntry(QStringLiteral("5299999999999"), QStringLiteral("未勾选"), QStringLiteral("X"), QString(), false);
    // An old time is planted so that the check of the recorded time further down can only pass if
    // the download overwrote it.
    SetParameter(*f.db, nm::LastSourceDownload, QStringLiteral("2000/01/01 00:00:00"));

    // The list is opened before the download, because the last checks are about a list already on
    // screen being reloaded when the run completes.
    f.window->command(QStringLiteral("_ShowSourcePage"))->trigger();
    QVERIFY(f.source().isListShown());

    SourceDownload &download = f.source().download();
    QStringList captions;
    // Takes the caption at the moment a request goes out, before its answer counts. With three
    // requests that gives 0 of 3, 1 of 3 and 2 of 3 done: 0%, 33% and 67%.
    connect(&download, &CallChain::requestSent, this, [&] { captions << f.window->progressPanel1()->caption(); });
    QSignalSpy ended(&download, &CallChain::ended);
    // Qt ignores trigger() on an action that was explicitly disabled, so the command is enabled
    // first, whatever state the window left it in.
    f.window->command(QStringLiteral("_FromDownload"))->setEnabled(true);
    f.window->command(QStringLiteral("_FromDownload"))->trigger();
    waitForEnd(ended);
    QCOMPARE(ended.first().first().value<CallChain::EndReason>(), CallChain::EndReason::Completed);

    const auto requests = f.skuRequests();
    QCOMPARE(requests.size(), 3);
    QStringList sent;
    QList<int> sizes;
    for (const auto &r : requests) {
        const QStringList ids = r.param(QStringLiteral("num_iids")).split(QLatin1Char(','));
        sizes << int(ids.size());
        sent << ids;
        QCOMPARE(r.param(QStringLiteral("fields")),
                 QStringLiteral("sku_id,num_iid,properties,quantity,price,properties_name,barcode,change_prop"));
    }
    QCOMPARE(sizes, (QList<int>{20, 20, 1}));
    // Comparing the joined batches with the original list proves three things at once: the order
    // of the entries is kept, no id is sent twice, and the unticked one is absent.
    QCOMPARE(sent, numIids);
    QCOMPARE(captions, (QStringList{QStringLiteral("正在下载源宝贝库存数据...(0%)"),
                                    QStringLiteral("正在下载源宝贝库存数据...(33%)"),
                                    QStringLiteral("正在下载源宝贝库存数据...(67%)")}));

    // Built in the order sourceRows() sorts by: the item numbers rise with i and have equal
    // length, and the SKU ids end in 1 for black and 2 for white.
    QStringList expected;
    for (int i = 0; i < 41; ++i) {
        const QString outer = i == 3 ? QStringLiteral("OVR-3") : QStringLiteral("A%1").arg(i);
        // The title comes from the TB_URL entry, not from the supplier's item, which the fixture
        // names differently.
        const QString title = QStringLiteral("源标题%1").arg(i);
        expected << QStringList{title,
                                outer,
                                outer,
                                QStringLiteral("黑色"),
                                QStringLiteral("S"),
                                QString::number(i),
                                QStringLiteral("59.5"),
                                QStringLiteral("BC%1-S").arg(i),
                                numIids[i],
                                numIids[i] + QLatin1Char('1'),
                                QStringLiteral("onsale"),
                                QString(),
                                QString()}
                        .join(QLatin1Char('|'));
        expected << QStringList{title,
                                outer,
                                outer,
                                QStringLiteral("白色"),
                                QStringLiteral("M"),
                                QString::number(100 + i),
                                QStringLiteral("60"),
                                QStringLiteral("BC%1-M").arg(i),
                                numIids[i],
                                numIids[i] + QLatin1Char('2'),
                                QStringLiteral("onsale"),
                                QString(),
                                QString()}
                        .join(QLatin1Char('|'));
    }
    QCOMPARE(sourceRows(*f.db), expected);

    const QString started = GetParameter(*f.db, nm::LastSourceDownload);
    // The recorded time is that of the run's start, not of its end, so it must equal what the
    // download object reports.
    QCOMPARE(started, download.startTime());
    QVERIFY(
        QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(started).hasMatch());
    QCOMPARE(f.prompter.texts(), QStringList{QStringLiteral("完成\"下载源宝贝库存数据\",请确认.")});
    QCOMPARE(f.prompter.shown().last().kind, Prompter::Kind::Information);
    QVERIFY(!f.window->progressPanel1()->isPanelVisible());
    // The hint still holds the caption of the last request sent after the run has ended, which is
    // why 67% is expected here and not 100%.
    QCOMPARE(download.trayHint(), QStringLiteral("同步计划状态: 执行中...(") + f.window->accountBox()->currentText()
                                      + QStringLiteral(")\r\n正在下载源宝贝库存数据...(67%)"));

    // The shown list was reloaded with the new rows.
    const SourceViewModel &model = f.source().view().model();
    // 41 items with two SKUs each. Their outer ids are not empty, so the preselected filter hides
    // none of the 82.
    QCOMPARE(model.rowCount(), 82);
    QCOMPARE(f.window->sourceTotalLabel()->text(), QStringLiteral(" 当前显示共 82 项"));
    QCOMPARE(f.window->sourceUpdateLabel()->text(), QStringLiteral("源宝贝库存更新时间:") + started);
    QStringList shownOuterIds;
    for (int row = 0; row < model.rowCount(); ++row)
        shownOuterIds << model.cellText(row, SourceViewRows::OuterId);
    // Item 3 has two SKUs, and both rows show the second outer id; the next check makes sure that
    // the first one is gone from the list.
    QCOMPARE(shownOuterIds.count(QStringLiteral("OVR-3")), 2);
    QCOMPARE(shownOuterIds.count(QStringLiteral("A3")), 0);
}

void TestSourceDownload::totalLineTellsWhatTheFilterHidesAfterADownload()
{
    // A supplier whose entries carry no outer id: "仅显有商家编码" shows none
    // of the downloaded rows.
    SourceWindowFixture f;
    const QStringList numIids = f.addSupplierItems(2);
    // Clears the outer ids after the entries were added. Their second outer id was left empty too,
    // so the download has nothing to fill in.
    f.db->exec(QStringLiteral("update TB_URL set outer_id=''"));
    f.window->command(QStringLiteral("_ShowSourcePage"))->trigger();
    // A precondition of the test: the zero rows expected below only mean something while this
    // filter is the selected one.
    QVERIFY(f.window->findChild<QRadioButton *>(QStringLiteral("_chkouterid2"))->isChecked());

    SourceDownload &download = f.source().download();
    QSignalSpy ended(&download, &CallChain::ended);
    f.window->command(QStringLiteral("_FromDownload"))->setEnabled(true);
    f.window->command(QStringLiteral("_FromDownload"))->trigger();
    waitForEnd(ended);
    QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_Source where outer_id=''")).toInt(), 4);
    QCOMPARE(f.source().view().model().rowCount(), 0);
    // Two items with two SKUs give four stored rows, none of which passes the filter. The line
    // must tell the hidden number, so that an empty list is not taken for a failed download.
    QCOMPARE(f.window->sourceTotalLabel()->text(), QStringLiteral(" 当前显示共 0 项(当前筛选隐藏了 4 项)"));

    // "显示所有" shows them, and the line is the totals form again.
    f.window->findChild<QRadioButton *>(QStringLiteral("_chkouterid1"))->click();
    QTRY_COMPARE(f.source().view().model().rowCount(), 4);
    QCOMPARE(f.window->sourceTotalLabel()->text(), QStringLiteral(" 共 4 项,其中有商家编码 0 项,无商家编码 4 项"));
}

void TestSourceDownload::unsavedSkusAreReportedInTheCompletionMessage()
{
    SourceWindowFixture f;
    const QStringList numIids = f.addSupplierItems(3);
    // Three items fit into one request, so their six SKUs arrive in one answer. The unreadable
    // price is on the third SKU: the two before it are stored, and 6 - 2 = 4 are lost.
    f.market.shop(f.supplier()).item(numIids[1])->skus[0].price = QStringLiteral("abc");
    f.window->setDebugPaneShown(true);
    QSignalSpy ended(&f.source().download(), &CallChain::ended);
    f.window->command(QStringLiteral("actFromDownload"))->trigger();
    waitForEnd(ended);

    // The bad SKU ends its answer: it and the three after it are lost.
    QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_Source")).toInt(), 2);
    QCOMPARE(f.source().download().unsavedRows(), 4);
    QCOMPARE(f.prompter.texts(), QStringList{QStringLiteral("完成\"下载源宝贝库存数据\",请确认.\r\n"
                                                            "(有 4 个SKU数据未能保存,详情见调试信息.)")});
    // The debug text must quote the price as received, so that the user can find the SKU that the
    // prompt only counts.
    QVERIFY(f.window->debugPane()->toPlainText().contains(QStringLiteral("'abc'")));
}

// Stored and lost SKUs of the latest download, read by the check before an
// upload; "-1" while the download runs.
void TestSourceDownload::figuresRecordedForTheSafetyCheck()
{
    SourceWindowFixture f;
    const QStringList numIids = f.addSupplierItems(3);
    f.market.shop(f.supplier()).item(numIids[1])->skus[0].price = QStringLiteral("abc");
    QStringList storedAtSend;
    // Reads the parameter while the request is under way. The "-1" seen then keeps figures of an
    // earlier run from passing for those of the current one.
    connect(&f.source().download(), &CallChain::requestSent, this,
            [&] { storedAtSend << GetParameter(*f.db, nm::SourceStoredRows); });
    QSignalSpy ended(&f.source().download(), &CallChain::ended);
    f.window->command(QStringLiteral("actFromDownload"))->trigger();
    waitForEnd(ended);

    QCOMPARE(storedAtSend, QStringList{QStringLiteral("-1")});
    QCOMPARE(GetParameter(*f.db, nm::SourceStoredRows), QStringLiteral("2"));
    QCOMPARE(GetParameter(*f.db, nm::SourceLostRows), QStringLiteral("4"));
    // Lost SKUs are counted apart from unread items: the answer itself arrived, so this figure
    // stays 0 although four SKUs were not stored.
    QCOMPARE(GetParameter(*f.db, nm::SourceUnreadItems), QStringLiteral("0"));
}

void TestSourceDownload::noTickedEntryWarnsAndKeepsRows()
{
    SourceWindowFixture f;
    f.addEntry(QStringLiteral("5200000000001"), QStringLiteral("未勾选"), QStringLiteral("A1"), QString(), false);
    // This entry is ticked, but its item number is only blanks. It must count as no entry, or the
    // run would start with nothing to ask for.
    f.addEntry(QStringLiteral("  "), QStringLiteral("无编号"), QStringLiteral("A2"));
    // A row from before, which must survive: the refusal has to come before the table is emptied.
    f.db->exec(QStringLiteral("insert into TB_Source (title, outer_id) values ('旧', 'OLD')"));
    f.window->command(QStringLiteral("actFromDownload"))->trigger();

    // Checked without waiting, as the warning has to be given before trigger() returns.
    QCOMPARE(f.prompter.texts(), QStringList{QStringLiteral("没有配置源下载源,请进入<配置源下载源>进行配置勾选")});
    QCOMPARE(f.prompter.shown().first().kind, Prompter::Kind::Warning);
    QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_Source")).toInt(), 1);
    QVERIFY(f.skuRequests().isEmpty());
    QVERIFY(!f.window->isProgressShowing());
}

void TestSourceDownload::cancelEndsAfterTheAnswerInFlight()
{
    SourceWindowFixture f;
    f.addSupplierItems(41);
    SetParameter(*f.db, nm::LastSourceDownload, QStringLiteral("2000/01/01 00:00:00"));
    SourceDownload &download = f.source().download();
    // Cancels as soon as the first request is out. The connection fires once only; otherwise it
    // would also cancel the second run started at the end of this test.
    connect(
        &download, &CallChain::requestSent, this, [&] { f.window->progressPanel1()->cancelButton()->click(); },
        Qt::SingleShotConnection);
    QSignalSpy ended(&download, &CallChain::ended);
    f.window->command(QStringLiteral("actFromDownload"))->trigger();
    // Checked before the wait, so the panel must be gone without the run having ended.
    QVERIFY(!f.window->progressPanel1()->isPanelVisible());
    waitForEnd(ended);

    QCOMPARE(ended.first().first().value<CallChain::EndReason>(), CallChain::EndReason::Cancelled);
    QCOMPARE(f.skuRequests().size(), 1);
    // The answer already under way is still stored: 20 items with two SKUs each. The time of the
    // last download stays as it was, since the run did not complete.
    QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_Source")).toInt(), 40);
    QCOMPARE(GetParameter(*f.db, nm::LastSourceDownload), QStringLiteral("2000/01/01 00:00:00"));
    QVERIFY(f.prompter.texts().isEmpty());
    // A later start is not refused by the cancelled run.
    f.window->command(QStringLiteral("actFromDownload"))->trigger();
    // The spy still holds the end of the cancelled run, so the second end makes the count 2.
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 20000);
    // 82 and not 122: the new run replaces the 40 rows left by the cancelled one instead of adding
    // to them.
    QCOMPARE(f.db->scalar(QStringLiteral("select count(*) from TB_Source")).toInt(), 82);
}

void TestSourceDownload::showingAndHidingTheList()
{
    SourceWindowFixture f;
    f.db->exec(QStringLiteral("insert into TB_Source (title, outer_id) values ('甲', 'A1'), ('乙', ''), ('丙', 'A3')"));
    SetParameter(*f.db, nm::LastSourceDownload, QStringLiteral("2024/05/06 07:08:09"));
    QAction *toggle = f.window->command(QStringLiteral("_ShowSourcePage"));
    QAction *refresh = f.window->command(QStringLiteral("_RefreshData_Source"));
    QVERIFY(!f.source().isListShown());
    QVERIFY(!refresh->isEnabled());

    toggle->trigger();
    QVERIFY(f.source().isListShown());
    QCOMPARE(toggle->text(), QStringLiteral("隐藏源宝贝列表"));
    // Two commands toggle the list, and both texts must change together whichever one was used.
    QCOMPARE(f.window->command(QStringLiteral("actShowSourceList"))->text(), QStringLiteral("隐藏源宝贝列表"));
    QCOMPARE(f.window->sourcePane()->height(), MainWindow::kExpandedSourceHeight);
    QVERIFY(refresh->isEnabled());
    QVERIFY(f.window->findChild<QWidget *>(QStringLiteral("_SourcePanelTop"))->isVisible());
    // The preselected filter shows the rows with an outer id.
    QCOMPARE(f.source().view().model().rowCount(), 2);
    QCOMPARE(f.window->sourceTotalLabel()->text(), QStringLiteral(" 当前显示共 2 项"));

    // This filter is the opposite of the preselected one and leaves just the row whose outer id is
    // empty.
    f.window->findChild<QRadioButton *>(QStringLiteral("_chkouterid3"))->click();
    QCOMPARE(f.source().view().model().rowCount(), 1);

    toggle->trigger();
    QVERIFY(!f.source().isListShown());
    QCOMPARE(toggle->text(), QStringLiteral("显示源宝贝列表"));
    QVERIFY(!refresh->isEnabled());
    QVERIFY(f.window->sourcePane()->height() < MainWindow::kExpandedSourceHeight);
    // Totals over every row, not over the filtered ones.
    QCOMPARE(f.window->sourceTotalLabel()->text(), QStringLiteral(" 共 3 项,其中有商家编码 2 项,无商家编码 1 项"));
    QCOMPARE(f.window->sourceUpdateLabel()->text(), QStringLiteral("更新时间:2024/05/06 07:08:09"));
}

void TestSourceDownload::copiesAndOpensItemPages()
{
    SourceWindowFixture f;
    // Fixes the host used for item pages, so the addresses expected below do not depend on the
    // machine's settings.
    Settings::instance().overrideValue(kItemPageHost, QStringLiteral("item.example.test"));
    f.db->exec(QStringLiteral("insert into TB_Source (title, outer_id, num_iid, oldcode) values "
                              "('甲', 'A1', '111', 'H1'), ('乙', 'A2', '222', 'H2'), ('丙', 'A3', '333', 'H3')"));
    f.window->command(QStringLiteral("_ShowSourcePage"))->trigger();
    QTableView *list = f.window->sourceList();
    QCOMPARE(list->model()->rowCount(), 3);
    // Selects the first and third rows and leaves the second out, so a copy of the whole list or
    // of one row alone would be noticed.
    list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Makes the third row current without touching the selection. Copying takes both selected
    // rows, joined by CR LF in list order, while opening yields a single page, 333.
    list->selectionModel()->setCurrentIndex(list->model()->index(2, 0), QItemSelectionModel::NoUpdate);

    QMenu *menu = f.source().popupMenu();
    menu->findChild<QAction *>(QStringLiteral("mnuSourceCopyUrl"))->trigger();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("http://item.example.test/item.htm?id=111\r\nhttp://item.example.test/item.htm?id=333"));
    QAction *copyOldCode = menu->findChild<QAction *>(QStringLiteral("mnuSourceCopyOldCode"));
    QCOMPARE(copyOldCode->data().toInt(), 11);
    copyOldCode->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("H1\r\nH3"));
    menu->findChild<QAction *>(QStringLiteral("mnuSourceOpenUrl"))->trigger();
    QCOMPARE(f.desktop.urls, QList<QUrl>{QUrl(QStringLiteral("http://item.example.test/item.htm?id=333"))});

    // Nothing selected: the clipboard keeps its text.
    list->clearSelection();
    menu->findChild<QAction *>(QStringLiteral("mnuSourceCopyTitle"))->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("H1\r\nH3"));
}

YQ_REGISTER_TEST(TestSourceDownload)
#include "tst_sourcedownload.moc"
