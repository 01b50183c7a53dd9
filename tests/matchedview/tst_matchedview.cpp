// The matched target list in the main window: the reload with its panel and
// totals, the mode boxes, filters, search, the popup menu's commands, the
// formula tab's question, copy and sort.

#include "../gui/ShellFixture.h"
#include "ItemMarks.h"
#include "TestMain.h"

#include "accounts/Accounts.h"
#include "widgets/ProgressPanel.h"
#include "matching/ListSort.h"
#include "matching/MatchedRowsModel.h"
#include "matching/MatchedViewController.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/TextCodec.h"
#include "store/TextHelpers.h"
#include "target/TargetCommands.h"
#include "target/TargetDownload.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QToolBar>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

#include <cmath>
#include <QTest>

using namespace yq;
using namespace yq::test;

namespace {

// Serves both tables: source() leaves `user` and `title` unused, so its callers pass "" for them.
// The pointers are read as UTF-8 and need to live only until the insert returns.
struct Row {
    const char *user;
    const char *title;
    const char *outerId;
    const char *color;
    const char *sku;
    qint64 num;
    double price;
};

// Prepares the account and lets each test add its rows before the window opens, since the first
// load reads what is there then. Rows added after showLoaded() stay out of the list until the next
// reload.
class ViewFixture : public ShellFixture
{
public:
    ViewFixture()
    {
        AccountEditor editor(*db, prompter);
        editor.beginNew();
        editor.save(QStringLiteral("shop1"), QStringLiteral("pw"), QString());
        SetParameter(*db, nm::SelectedAccount, QStringLiteral("shop1"));
        // The time the update label shows after a load.
        SetParameter(*db, nm::LastTargetRun, QStringLiteral("2026/12/18 09:30:00"));
    }

    // `bcheck` is the pending flag that decides the marks in increment mode. Every row gets the
    // item number 1001, so the addresses copied or opened from different rows are the same.
    void target(const Row &r, bool bcheck = false)
    {
        db->prepare(QStringLiteral("insert into TB_Object (UserID, title, outer_id, color, sku, num, price, bcheck, "
                                   "approve_status, num_iid, sku_id) values (?,?,?,?,?,?,?,?,'onsale','1001','2002')"))
            .bindAll(QString::fromUtf8(r.user), QString::fromUtf8(r.title), QString::fromUtf8(r.outerId),
                     QString::fromUtf8(r.color), QString::fromUtf8(r.sku), r.num, r.price, bcheck ? 1 : 0)
            .exec();
    }
    void source(const Row &r)
    {
        db->prepare(QStringLiteral("insert into TB_Source (outer_id, color, sku, num, price, approve_status) "
                                   "values (?,?,?,?,?,'onsale')"))
            .bindAll(QString::fromUtf8(r.outerId), QString::fromUtf8(r.color), QString::fromUtf8(r.sku), r.num, r.price)
            .exec();
    }

    // Three matched rows of shop1 (A and C differ), one unmatched, one of
    // another account.
    void standardRows()
    {
        target({"shop1", "宝贝A", "A", "红", "XL", 5, 10});
        target({"shop1", "宝贝B", "B", "蓝", "L", 3, 20});
        // The quote in the title is there for the search test, where it must not end an SQL
        // string.
        target({"shop1", "it's C", "C", "白", "M", 9, 30});
        target({"shop1", "宝贝D", "D", "黑", "S", 1, 40});
        // The same item as shop1's first row except for the account: a load, delete or clear that
        // forgot the account would show or remove it too.
        target({"shop2", "宝贝A", "A", "红", "XL", 5, 10});
        // Source quantities 8, 3 and 10 stand against 5, 3 and 9 in the target. D gets no source
        // row and so never enters the list in the default key mode.
        source({"", "", "A", "红", "XL", 8, 10});
        source({"", "", "B", "蓝", "L", 3, 20});
        source({"", "", "C", "白", "M", 10, 30});
    }

    // Opens the window and waits until its first load has written `totals`, so a test starts from
    // a filled list.
    MainWindow &showLoaded(const QString &totals)
    {
        MainWindow &w = show();
        // QTRY_COMPARE leaves its function with a plain return, which a function returning a
        // reference cannot have; the lambda gives it a void one. After a failed wait the window is
        // still returned.
        [&] { QTRY_COMPARE(w.targetTotalLabel()->text(), totals); }();
        return w;
    }

    MatchedRowsModel &model() const { return window->matchedView().model(); }
    QTableView *list() const { return window->targetList(); }
    QStringList column(int c) const
    {
        QStringList texts;
        for (int r = 0; r < model().rowCount(); ++r)
            texts << model().text(r, c);
        return texts;
    }
    void trigger(const char *action) const
    {
        QAction *a = window->matchedView().popupMenu()->findChild<QAction *>(QString::fromLatin1(action));
        // For an unknown name this records a failure and returns from trigger() alone; the calling
        // test runs on.
        QVERIFY2(a, action);
        a->trigger();
    }
    // Replaces the selection with whole rows. Each row is added to the ones before it, so the list
    // may name rows that are not neighbours.
    void selectRows(const QList<int> &rows) const
    {
        list()->clearSelection();
        for (int r : rows)
            list()->selectionModel()->select(model().index(r, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    int count(const QString &sql) const { return db->scalar(sql).toInt(); }
};

// The totals of standardRows(): D has no source row and shop2's row is another account's, which
// leaves three. A and C differ in stock, B does not.
const QString kAllTotals = QStringLiteral(" 共 3 项,其中有库存差异宝贝 2 项,无库存差异宝贝 1 项");

} // namespace

class TestMatchedView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reloadFillsRowsMarksAndTotals()
    {
        ViewFixture f;
        f.standardRows();
        MainWindow &w = f.showLoaded(kAllTotals);
        MatchedRowsModel &m = f.model();
        QCOMPARE(m.columnCount(), 17);
        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("淘宝会员号"));
        QCOMPARE(m.headerData(16, Qt::Horizontal).toString(), QStringLiteral("源状态"));
        QCOMPARE(f.column(MatchedRows::OuterId),
                 (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        QCOMPARE(f.column(MatchedRows::Owner),
                 (QStringList{QStringLiteral("shop1"), QStringLiteral("shop1"), QStringLiteral("shop1")}));
        // With no formula set, the new quantity is the source's own number.
        QCOMPARE(f.column(MatchedRows::NewQuantity),
                 (QStringList{QStringLiteral("8"), QStringLiteral("3"), QStringLiteral("10")}));
        QCOMPARE(f.column(MatchedRows::SourceState),
                 (QStringList{QStringLiteral("销售中"), QStringLiteral("销售中"), QStringLiteral("销售中")}));
        // In the full update mode a load ticks the rows whose stock differs: 5 against 8 and 9
        // against 10, but not 3 against 3.
        const QList<bool> checked{true, false, true};
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(m.data(m.index(r, 0), Qt::CheckStateRole).toInt(),
                     checked[r] ? int(Qt::Checked) : int(Qt::Unchecked));
            // Compared as a yes or no because a row without a difference returns no brush; the
            // value then converts to a default brush, which is black.
            QCOMPARE(m.data(m.index(r, 3), Qt::ForegroundRole).value<QBrush>().color() == QColor(255, 0, 0),
                     checked[r]);
            // The background goes by the position in the list, not by the row's content.
            QCOMPARE(m.data(m.index(r, 3), Qt::BackgroundRole).value<QBrush>().color(), ListRowTint(r));
        }
        QCOMPARE(m.firstChecked(), 0);
        QCOMPARE(w.targetUpdateLabel()->text(), QStringLiteral("目标店铺更新时间:2026/12/18 09:30:00"));
        QVERIFY(!w.progressPanel2()->isPanelVisible());
        QVERIFY(w.targetPages()->isEnabled() && w.sourceToolBar()->isEnabled());
        // The load itself stores this option; the fixture never sets it.
        QCOMPARE(GetParameter(*f.db, nm::HideNonUnique), QStringLiteral("0"));

        // The user's tick goes into the store the update chains read.
        QVERIFY(m.setData(m.index(1, 0), Qt::Checked, Qt::CheckStateRole));
        // A and C were ticked by the load, B by the line above.
        QCOMPARE(m.checkedCount(), 3);
        // Written back by identity, as an upload does.
        const qint64 id = m.uniqid(2);
        m.setText(m.rowOfUniqid(id), MatchedRows::Quantity, QStringLiteral("10"));
        m.setChecked(m.rowOfUniqid(id), false);
        // C now has 10 on both sides, so neither the difference nor the red text may remain.
        QVERIFY(!m.rows().quantityDiffers(2));
        QCOMPARE(m.data(m.index(2, 3), Qt::ForegroundRole), QVariant());
    }

    void itemMarkByDistributionFlag()
    {
        ViewFixture f;
        f.standardRows();
        // Set before the window opens so that the first load reads it. A and C keep the column's
        // own default and count as ordinary items.
        f.db->exec(QStringLiteral("update TB_Object set is_fenxiao=1 where outer_id='B'"));
        f.showLoaded(kAllTotals);
        const MatchedRowsModel &m = f.model();
        QCOMPARE(f.column(MatchedRows::OuterId),
                 (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        QCOMPARE(shownItemMark(m, 0), QStringLiteral("0 普通宝贝(非分销)"));
        QCOMPARE(shownItemMark(m, 1), QStringLiteral("1 分销宝贝"));
        QCOMPARE(shownItemMark(m, 1, 1), QString());
        // The mark sits beside the check mark.
        QCOMPARE(m.data(m.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }

    // Mode 0 is in force at the start. Only a real change is asked about, and only a "yes" lets it
    // stand; choosing the mode already set passes in silence.
    void keyModeChange_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("mode");
        QTest::newRow("yes") << 9 << true << true << 9;
        QTest::newRow("no") << 9 << false << true << 0;
        QTest::newRow("same item") << 0 << true << false << 0;
    }

    void keyModeChange()
    {
        QFETCH(int, chosen);
        QFETCH(bool, yes);
        QFETCH(bool, asked);
        QFETCH(int, mode);
        ViewFixture f;
        f.standardRows();
        // Mode 9 (outer id alone) also pairs the colourless source row.
        f.source({"", "", "D", "", "", 7, 40});
        MainWindow &w = f.showLoaded(kAllTotals);
        // Drops whatever was told during the opening, so the count below covers this change alone.
        f.prompter.clear();
        yes ? f.prompter.answerYes() : f.prompter.answerNo();
        QComboBox *box = w.associationKeyBox();
        box->setCurrentIndex(chosen);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user; the
        // test has to send it itself.
        Q_EMIT box->activated(chosen);
        QCOMPARE(f.prompter.shown().size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(f.prompter.lastText(),
                     QStringLiteral("是否要更改\"关联值设定\"?\r\n\r\n(提示:关联值是作为同步的唯一识别标志,"
                                    "如源与目标不一致,将不能同步到数据)"));
        // After a "no" the box must go back to the old entry; otherwise it would show a mode the
        // list does not use.
        QCOMPARE(box->currentIndex(), mode);
        QCOMPARE(int(w.matchedView().modes().keyMode()), mode);
        // The parameter is empty as long as no mode was ever saved, which counts as mode 0.
        QCOMPARE(GetParameter(*f.db, nm::AssociationKey).isEmpty() ? 0
                                                                   : GetParameter(*f.db, nm::AssociationKey).toInt(),
                 mode);
        // Mode 9 adds the pair of D to A, B and C. In the two other cases the list keeps its three
        // rows.
        QCOMPARE(f.model().rowCount(), mode == 9 ? 4 : 3);
        // The colour of the box follows the mode in force, so a refused choice must leave the
        // colour of mode 0.
        QCOMPARE(box->palette().color(QPalette::Button), mode == 9 ? QColor(252, 247, 186) : QColor(237, 128, 128));
    }

    // The rows are chosen so that the two modes mark them the opposite way: A is pending with
    // equal stock (5 and 5), B is not pending but differs (3 and 8). Marks left over from the full
    // mode would therefore show.
    void stockModeChangeToIncrement()
    {
        ViewFixture f;
        f.target({"shop1", "宝贝A", "A", "红", "XL", 5, 10}, true);
        f.target({"shop1", "宝贝B", "B", "蓝", "L", 3, 20}, false);
        f.source({"", "", "A", "红", "XL", 5, 10});
        f.source({"", "", "B", "蓝", "L", 8, 20});
        MainWindow &w = f.showLoaded(QStringLiteral(" 共 2 项,其中有库存差异宝贝 1 项,无库存差异宝贝 1 项"));
        f.prompter.clear();
        f.prompter.answerYes();
        QComboBox *box = w.stockModeBox();
        box->setCurrentIndex(1);
        Q_EMIT box->activated(1);
        QCOMPARE(
            f.prompter.lastText(),
            QStringLiteral("是否要更改 \"库存更新方式\"?\r\n\r\n(提示:1.全量:是指源库存数量直接覆盖更新目标库存数量\r\n"
                           "      2.增量:是指源库存数量累加到目标库存数量并更新\r\n"
                           "             (如果减少库存,源库存数量填负数)"));
        QCOMPARE(GetParameter(*f.db, nm::StockUpdateMode), QStringLiteral("1"));
        // The same two filter buttons get captions about uploaded increments, because a stock
        // difference is no longer what the mode goes by.
        QCOMPARE(f.control<QRadioButton>(QStringLiteral("_chkstock2"))->text(),
                 QStringLiteral("仅显示未上传增量更新过宝贝"));
        QCOMPARE(f.control<QRadioButton>(QStringLiteral("_chkstock3"))->text(),
                 QStringLiteral("仅显示已上传增量更新过的宝贝"));
        QCOMPARE(w.targetPages()->tabText(0), QStringLiteral("目标-店铺宝贝(我的店铺):增量更新"));
        // Marks follow the target rows' pending flag, red follows the mark.
        MatchedRowsModel &m = f.model();
        // The mode changes the marks, not which rows are listed.
        QCOMPARE(m.rowCount(), 2);
        QVERIFY(m.isChecked(0) && !m.isChecked(1));
        QCOMPARE(m.data(m.index(0, 1), Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
        QCOMPARE(m.data(m.index(1, 1), Qt::ForegroundRole), QVariant());
    }

    void filterEnablesSubFiltersAndFormulaTab()
    {
        ViewFixture f;
        f.standardRows();
        MainWindow &w = f.showLoaded(kAllTotals);
        // This filter turns on its own sub-filter box, leaves the price one off and locks the
        // formula tab.
        f.control<QRadioButton>(QStringLiteral("_chkUseStock"))->click();
        QVERIFY(f.control<QComboBox>(QStringLiteral("cmbShowDigit"))->isEnabled());
        QVERIFY(!f.control<QComboBox>(QStringLiteral("cmbShowPrice"))->isEnabled());
        QVERIFY(!w.targetPages()->isTabEnabled(2));
        QCOMPARE(f.model().rowCount(), 0); // no custom stock list yet
        // Under a filter the line gives just the number of rows shown; the split by stock
        // difference returns with _chkstock1.
        QCOMPARE(w.targetTotalLabel()->text(), QStringLiteral(" 当前显示共 0 项"));
        f.control<QRadioButton>(QStringLiteral("_chkstock1"))->click();
        QVERIFY(w.targetPages()->isTabEnabled(2));
        QCOMPARE(w.targetTotalLabel()->text(), kAllTotals);
    }

    void searchWithAQuote()
    {
        ViewFixture f;
        f.standardRows();
        f.showLoaded(kAllTotals);
        // The spaces must be cut and the quote must reach the query as part of the text.
        f.control<QLineEdit>(QStringLiteral("_ObjectKeyword"))->setText(QStringLiteral("  it's "));
        f.control<QPushButton>(QStringLiteral("_ObjectSearch"))->click();
        QCOMPARE(f.column(MatchedRows::Title), QStringList{QStringLiteral("it's C")});
        // The totals count the rows found, not the whole account: C alone, with 9 against 10.
        QCOMPARE(f.window->targetTotalLabel()->text(),
                 QStringLiteral(" 共 1 项,其中有库存差异宝贝 1 项,无库存差异宝贝 0 项"));
        // Four rows of shop1 and one of shop2: the search changed nothing in the table.
        QCOMPARE(f.count(QStringLiteral("select count(*) from TB_Object")), 5);
    }

    void checkAndUncheck()
    {
        ViewFixture f;
        f.standardRows();
        f.showLoaded(kAllTotals);
        f.trigger("actObjectCheckAll");
        QCOMPARE(f.model().checkedCount(), 3);
        f.trigger("actObjectUncheckAll");
        QCOMPARE(f.model().checkedCount(), 0);
        // With no tick left, the first ticked row is -1.
        QCOMPARE(f.model().firstChecked(), -1);
        f.selectRows({1, 2});
        f.trigger("actObjectCheckSelected");
        // Row 0 stays without a tick, so the command touched nothing outside the selection.
        QCOMPARE(f.model().firstChecked(), 1);
        QCOMPARE(f.model().checkedCount(), 2);
        f.selectRows({2});
        f.trigger("actObjectUncheckSelected");
        QCOMPARE(f.model().checkedCount(), 1);
        // Selecting and ticking are separate: this changes the selection, while the tick on row 1
        // alone was counted just before.
        f.trigger("actObjectSelectAll");
        QCOMPARE(f.window->matchedView().selectedRows(), (QList<int>{0, 1, 2}));
    }

    void deleteSelected()
    {
        ViewFixture f;
        f.standardRows();
        f.showLoaded(kAllTotals);
        // With nothing selected the command only tells the user so.
        f.trigger("actObjectDelete");
        QCOMPARE(f.prompter.lastText(), QStringLiteral("请选择要删除的项"));
        f.selectRows({0});
        f.prompter.answerNo();
        f.trigger("actObjectDelete");
        // For a single row the question names it by title and account; for several it gives their
        // number.
        QCOMPARE(f.prompter.lastText(), QStringLiteral("是否要删除:宝贝A.shop1"));
        QCOMPARE(f.model().rowCount(), 3);
        // The "no" above served one question: with no new answer set, this deletion goes through.
        f.selectRows({0, 2});
        f.trigger("actObjectDelete");
        QCOMPARE(f.prompter.lastText(), QStringLiteral("是否要删除选中的 2 条记录"));
        // Both rows go although they are not neighbours. Removing row 0 moves the later ones up,
        // so this also shows that the second removal hit C and not another row.
        QCOMPARE(f.column(MatchedRows::OuterId), QStringList{QStringLiteral("B")});
        QCOMPARE(f.window->targetTotalLabel()->text(), QStringLiteral(" 当前显示共 1 项"));
        // B and D are left. D has no source row and was never in the list.
        QCOMPARE(f.count(QStringLiteral("select count(*) from TB_Object where UserID='shop1'")), 2);
        // shop2's row has the same outer id, colour and size as the deleted A and must survive.
        QCOMPARE(f.count(QStringLiteral("select count(*) from TB_Object where UserID='shop2'")), 1);
    }

    void clearAccountData()
    {
        ViewFixture f;
        f.standardRows();
        f.showLoaded(kAllTotals);
        f.trigger("actObjectClearAccount");
        // Earlier messages may come first, so only the last two are looked at: the question and
        // the report that it is done.
        QCOMPARE(f.prompter.texts().mid(f.prompter.texts().size() - 2),
                 (QStringList{QStringLiteral("是否要清空目标店铺所有已下载数据?"),
                              QStringLiteral("完成清空目标店铺所有已下载数据，请确认.")}));
        QCOMPARE(f.model().rowCount(), 0);
        QCOMPARE(f.window->targetTotalLabel()->text(), QStringLiteral(" 当前显示共 0 项"));
        // One of five rows remains. D went as well, so the command clears the account in the table
        // and not just the rows in the list.
        QCOMPARE(f.count(QStringLiteral("select count(*) from TB_Object")), 1);
        QCOMPARE(f.count(QStringLiteral("select count(*) from TB_Object where UserID='shop2'")), 1);
    }

    // The source quantities 8, 3 and 10 become 16, 6 and 20 with the multiplier 2; when the
    // formula is discarded they show unchanged.
    void formulaTabAsksWhenLeftDirty_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QStringList>("newQuantities");
        QTest::newRow("yes saves and applies")
            << true << QStringList{QStringLiteral("16"), QStringLiteral("6"), QStringLiteral("20")};
        QTest::newRow("no restores the stored formula")
            << false << QStringList{QStringLiteral("8"), QStringLiteral("3"), QStringLiteral("10")};
    }

    void formulaTabAsksWhenLeftDirty()
    {
        QFETCH(bool, save);
        QFETCH(QStringList, newQuantities);
        ViewFixture f;
        f.standardRows();
        MainWindow &w = f.showLoaded(kAllTotals);
        w.targetPages()->setCurrentIndex(2);
        f.control<QCheckBox>(QStringLiteral("chkDigit"))->setChecked(true);
        // The caption follows the check box at once, before anything is saved.
        QCOMPARE(w.targetPages()->tabText(2), QStringLiteral("自定义公式(已启用)"));
        f.control<QDoubleSpinBox>(QStringLiteral("_Digit_MValue"))->setValue(2);
        f.prompter.clear();
        save ? f.prompter.answerYes() : f.prompter.answerNo();
        // Leaving the tab with unsaved changes is what brings the question, so the answer has to
        // be set before this line.
        w.targetPages()->setCurrentIndex(0);
        QCOMPARE(f.prompter.texts(), QStringList{QStringLiteral("是否保存自定义公式?")});
        QCOMPARE(f.column(MatchedRows::NewQuantity), newQuantities);
        // Fields in order: switch on, multiplier 2.00, addend 0, then the two rounding settings.
        // After a "no" the parameter stays empty because nothing was ever written.
        QCOMPARE(GetParameter(*f.db, nm::QuantityFormula), save ? QStringLiteral("1;2.00;0;1;0") : QString());
        // A "no" also puts the controls back, or the tab would show a formula the list does not
        // use.
        QCOMPARE(f.control<QCheckBox>(QStringLiteral("chkDigit"))->isChecked(), save);
        QCOMPARE(w.targetPages()->tabText(2),
                 save ? QStringLiteral("自定义公式(已启用)") : QStringLiteral("自定义公式(未启用)"));
        // Saved or discarded, the next tab change asks nothing.
        w.targetPages()->setCurrentIndex(2);
        w.targetPages()->setCurrentIndex(0);
        QCOMPARE(f.prompter.texts().size(), 1);
    }

    // A stored multiplier no box can show (an older file, a damaged row):
    // told once at start-up, not used, and box, switch and list agree.
    void storedFormulaTheBoxCannotHoldIsNotUsed()
    {
        ViewFixture f;
        f.standardRows();
        // Stored M 1e20 with S 1: the box would stop at 999999.99.
        InsertParameter(*f.db, nm::QuantityFormula, QStringLiteral("1;1e20;1;1;0"),
                        QStringLiteral("源数量启用;乘数;加数;取整;抹零"));
        // Only the bad multiplier is replaced by 1; the addend 1 stays in force. A gets 9 against
        // 5, B 4 against 3 and C 11 against 9, so B counts as a difference too.
        MainWindow &w = f.showLoaded(QStringLiteral(" 共 3 项,其中有库存差异宝贝 3 项,无库存差异宝贝 0 项"));
        // The message names the rejected text, the range allowed and the value used instead.
        QCOMPARE(f.prompter.texts(),
                 QStringList{QStringLiteral(
                     "保存的自定义公式有误,以下设置未被使用:\r\n源数量乘数 \"1e20\" 无效,应为 -999999.99 到 "
                     "999999.99 之间、最多两位小数的数字,已改用 1.\r\n"
                     "请在\"自定义公式\"中检查后点击\"保存设置\".")});
        QVERIFY(f.control<QCheckBox>(QStringLiteral("chkDigit"))->isChecked());
        QCOMPARE(f.control<QDoubleSpinBox>(QStringLiteral("_Digit_MValue"))->value(), 1.0);
        QCOMPARE(f.control<QSpinBox>(QStringLiteral("_Digit_SValue"))->value(), 1);
        QCOMPARE(w.targetPages()->tabText(2), QStringLiteral("自定义公式(已启用)"));
        // What the boxes show is what the list computes: source × 1 + 1.
        QCOMPARE(f.column(MatchedRows::NewQuantity),
                 (QStringList{QStringLiteral("9"), QStringLiteral("4"), QStringLiteral("11")}));
        // Reloads tell nothing more.
        w.command(QStringLiteral("_RefeshObject"))->trigger();
        // Still the one message from the opening.
        QCOMPARE(f.prompter.texts().size(), 1);
    }

    void priceCommandsRestOffTheListTab_data()
    {
        QTest::addColumn<bool>("enabledBefore");
        QTest::newRow("after a login") << true;
        QTest::newRow("without a session") << false;
    }

    // The command's state is set by hand in place of a login. Coming back to the list has to
    // restore the state from before, not switch the command on in every case.
    void priceCommandsRestOffTheListTab()
    {
        QFETCH(bool, enabledBefore);
        ViewFixture f;
        MainWindow &w = f.showLoaded(QStringLiteral(" 共 0 项,其中有库存差异宝贝 0 项,无库存差异宝贝 0 项"));
        QAction *other = w.command(QStringLiteral("_OtherFunction"));
        other->setEnabled(enabledBefore);
        // Any state the command had, it is off on this tab.
        w.targetPages()->setCurrentIndex(4);
        QVERIFY(!other->isEnabled());
        w.targetPages()->setCurrentIndex(0);
        QCOMPARE(other->isEnabled(), enabledBefore);
    }

    void reloadRefusedWhilePanelShows()
    {
        ViewFixture f;
        f.standardRows();
        MainWindow &w = f.showLoaded(kAllTotals);
        // This pair is in the tables but not yet in the list: three rows later on mean that
        // nothing was read, four that a reload took place.
        f.target({"shop1", "宝贝E", "E", "红", "XL", 1, 1});
        f.source({"", "", "E", "红", "XL", 2, 1});
        w.progressPanel2()->showPanel();
        // Both ways to a reload are tried under the panel, the direct call and the refresh
        // command; neither may read or touch the totals.
        QVERIFY(!w.matchedView().reload());
        w.command(QStringLiteral("_RefeshObject"))->trigger();
        QCOMPARE(f.model().rowCount(), 3);
        QCOMPARE(w.targetTotalLabel()->text(), kAllTotals);
        w.progressPanel2()->hidePanel();
        // The same command works again once the panel is hidden, so the refusal leaves nothing
        // locked.
        w.command(QStringLiteral("_RefeshObject"))->trigger();
        QCOMPARE(f.model().rowCount(), 4);
    }

    void reloadStoppedEarlyEmptiesTheTotalsLine()
    {
        ViewFixture f;
        f.standardRows();
        MainWindow &w = f.showLoaded(kAllTotals);
        // Eleven key values held twice: the view is refused.
        for (int i = 0; i < 11; ++i) {
            // Kept in a variable because target() gets a bare pointer into its bytes.
            const QByteArray outer = "K" + QByteArray::number(i);
            for (int n = 0; n < 2; ++n)
                f.target({"shop1", "宝贝", outer.constData(), "红", "XL", 1, 1});
        }
        w.command(QStringLiteral("_RefeshObject"))->trigger();
        QVERIFY(f.prompter.lastText().startsWith(QStringLiteral("检查到目标店铺过多关联值不是唯一的")));
        // The three rows shown before go as well: a refused load does not leave the old list
        // standing.
        QCOMPARE(f.model().rowCount(), 0);
        // The long form with zeros, so the old counts do not stay beside an empty list.
        QCOMPARE(w.targetTotalLabel()->text(), QStringLiteral(" 共 0 项,其中有库存差异宝贝 0 项,无库存差异宝贝 0 项"));
        QVERIFY(!w.progressPanel2()->isPanelVisible());
        // The early stop must hide the panel and release the controls just as a completed load
        // does.
        QVERIFY(w.targetPages()->isEnabled() && w.objectToolBar()->isEnabled());
    }

    void copyNewQuantities()
    {
        ViewFixture f;
        f.standardRows();
        f.showLoaded(kAllTotals);
        // A known text in the clipboard shows that copying without a selection leaves it alone.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        f.trigger("actObjectCopy5");
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before")); // nothing selected
        // Selected from the bottom up, yet copied as 8 and then 10: the order of the list counts,
        // not that of the selection.
        f.selectRows({2, 0});
        f.trigger("actObjectCopy5");
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("8\r\n10"));
        f.trigger("actObjectCopyUrl");
        // One address for each selected row, without dropping repeats; both rows carry the item
        // number 1001.
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("http://item.taobao.com/item.htm?id=1001\r\nhttp://item.taobao.com/item.htm?id=1001"));
        f.trigger("actObjectOpenPage");
        // Two rows are selected, but one page is opened.
        QCOMPARE(f.desktop.urls, QList<QUrl>{QUrl(QStringLiteral("http://item.taobao.com/item.htm?id=1001"))});
    }

    void exportWritesEveryColumn()
    {
        ViewFixture f;
        f.standardRows();
        f.showLoaded(kAllTotals);
        const QString path = f.dir.filePath(QStringLiteral("out.csv"));
        // The path has to be waiting before the trigger, because the command asks for a file while
        // it runs.
        f.prompter.answerFile(path);
        f.trigger("actObjectExportList");
        QVERIFY(f.prompter.proposedNames().last().startsWith(QStringLiteral("tExport")));
        QCOMPARE(f.prompter.lastText(), QStringLiteral("完成导出列表数据,请确认."));
        const QStringList lines = ReadAnsiLines(path);
        // The captions and one line for each of the three rows.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], MatchedRowsModel::captions().join(QLatin1Char(',')));
        // Seventeen fields, as many as the list has columns. Empty cells keep their commas, so a
        // value stays under its caption.
        QCOMPARE(lines[1], QStringLiteral("shop1,宝贝A,A,红,XL,5,8,10,10,,1001,2002,销售中,,,,销售中"));
    }

    void targetDownloadEmptiesTheList()
    {
        ViewFixture f;
        f.standardRows();
        MainWindow &w = f.showLoaded(kAllTotals);
        // The download shows panel 2 first, so a reload would be refused.
        w.progressPanel2()->showPanel();
        // Stands in for the start of a download. With panel 2 up, the handler has to empty the
        // list directly and cannot go through a reload.
        Q_EMIT w.targetCommands().download().viewClearRequested();
        QCOMPARE(f.model().rowCount(), 0);
        w.progressPanel2()->hidePanel();
    }

    // Two texts that both count as numbers are compared after rounding to whole numbers; in other
    // cases the texts decide. With `caption` set, they are compared as text whatever they hold.
    void sortComparison_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("caption");
        QTest::addColumn<int>("result");
        // As text "10" would come before "9".
        QTest::newRow("numbers by value") << "9"
                                          << "10" << false << -1;
        QTest::newRow("both round to 12") << "12.4"
                                          << "12.3" << false << 0;
        // Half goes to the even neighbour: 12.5 becomes 12 and equals it, while 13.5 in the next
        // row becomes 14 and is greater than 13.
        QTest::newRow("ties to even") << "12.5"
                                      << "12" << false << 0;
        QTest::newRow("13.5 rounds up") << "13.5"
                                        << "13" << false << 1;
        // Above 2147483647 a number has no usable value, and the comparison gives "equal" whatever
        // the other number is.
        QTest::newRow("11-digit item numbers") << "52000000001"
                                               << "12" << false << 0;
        QTest::newRow("empty falls back to text") << ""
                                                  << "9" << false << -1;
        QTest::newRow("text ignores case") << "abc"
                                           << "ABD" << false << -1;
        QTest::newRow("caption is text") << "9"
                                         << "10" << true << 1;
        QTest::newRow("negative is text") << "-1"
                                          << "0" << false << -1;
    }

    void sortComparison()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, caption);
        QFETCH(int, result);
        QCOMPARE(CompareSortKeys(MakeSortKey(a, caption), MakeSortKey(b, caption)), result);
        // The swapped call must give the opposite sign, which a sort relies on.
        QCOMPARE(CompareSortKeys(MakeSortKey(b, caption), MakeSortKey(a, caption)), -result);
    }

    // The keys the lists sort by compare every pair exactly as the texts did:
    // the matched list's rule (CompareSortKeys) and the source list's
    // (rounded numbers, otherwise QString's case-insensitive comparison).
    void sortKeysCompareAsTheTexts_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // Chosen where keys and texts could part: leading zeros and bare points, numbers around
        // 2147483647, 400 digits that overflow a double, letters whose case folding leaves their
        // block (the Kelvin sign and k, the long s and s), and embedded zero characters. U+1F600
        // lies above U+FFFD as a code point but below it by UTF-16 units (D83D against FFFD), and
        // the keys are built from UTF-8.
        const QStringList cells = {
            QString(),
            QStringLiteral("0"),
            QStringLiteral("9"),
            QStringLiteral("10"),
            QStringLiteral("007"),
            QStringLiteral("12.4"),
            QStringLiteral("12.5"),
            QStringLiteral("13.5"),
            QStringLiteral("1.50"),
            QStringLiteral("00.5"),
            QStringLiteral("1."),
            QStringLiteral(".5"),
            QStringLiteral("1.2.3"),
            QStringLiteral("-1"),
            QStringLiteral("2147483647"),
            QStringLiteral("2147483647.5"),
            QStringLiteral("2147483648"),
            QStringLiteral("52000000001"),
            QStringLiteral("12345678901234567890.5"),
            QString(400, QLatin1Char('9')),
            QStringLiteral("abc"),
            QStringLiteral("ABD"),
            QStringLiteral("ab"),
            QStringLiteral("Ab"),
            QStringLiteral("9a"),
            QString::fromUtf8("é"),
            QString::fromUtf8("É"),
            QString::fromUtf8("Straße"),
            QStringLiteral("STRASSE"),
            QString::fromUtf8("ß"),
            QString::fromUtf8("\u1E9E"),
            QString::fromUtf8("\u212A"),
            QStringLiteral("k"),
            QString::fromUtf8("\u017F"),
            QStringLiteral("s"),
            QString::fromUtf8("宝贝"),
            QString::fromUtf8("宝贝A"),
            QString::fromUtf8("宝贝a"),
            QString::fromUtf8("宝贝名称"),
            QString::fromUtf8("\U0001F600"),
            QString::fromUtf8("\uFFFD"),
            QString::fromUtf8("\uE000"),
            QString::fromUtf8("\U00010400"),
            QString::fromUtf8("\U00010428"),
            QString::fromUtf8("x\U0001F600y"),
            QString::fromUtf8("x\uFFFDy"),
            QString(QChar(0)),
            QStringLiteral("a") + QChar(0),
            QStringLiteral("a"),
        };
        // 49 cells give 2401 pairs, each text against itself and every two in both orders. The tag
        // holds the two positions in the list, so a failing pair can be looked up.
        for (qsizetype i = 0; i < cells.size(); ++i)
            for (qsizetype j = 0; j < cells.size(); ++j)
                QTest::addRow("%d-%d", int(i), int(j)) << cells[i] << cells[j];
    }

    void sortKeysCompareAsTheTexts()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // QString::compare promises only the sign of its result, while the key comparison is
        // checked for exactly -1, 0 or 1.
        const auto sign = [](int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); };
        // The source list's rule as it was written on the texts.
        const auto sourceRule = [&sign](const QString &x, const QString &y, bool caption) {
            // Returns whether the text counts as a number at all; `invalid` tells separately that
            // it is one but too large to compare.
            const auto number = [caption](const QString &t, bool *invalid) {
                if (caption || !IsDecimalText(t))
                    return false;
                bool ok = false;
                // Rounds halves to even in the default mode: 2147483647.5 becomes 2147483648 and
                // is invalid, while 2147483647 is still good.
                const double rounded = std::nearbyint(t.toDouble(&ok));
                *invalid = !ok || !std::isfinite(rounded) || rounded > 2147483647.0;
                return true;
            };
            bool xInvalid = false, yInvalid = false;
            // One text that is no number is enough to send both to the text comparison, so "9"
            // against "9a" is decided by letters.
            if (number(x, &xInvalid) && number(y, &yInvalid)) {
                // An invalid number equals every other number: "2147483648" against "9" gives 0.
                if (xInvalid || yInvalid)
                    return 0;
                const double p = std::nearbyint(x.toDouble()), q = std::nearbyint(y.toDouble());
                return p < q ? -1 : (p > q ? 1 : 0);
            }
            return sign(QString::compare(x, y, Qt::CaseInsensitive));
        };
        for (const bool caption : {false, true}) {
            // One column for each list's text rule. Both get the same two cells, a as row 0 and b
            // as row 1, which compare(0, 1) then sets side by side.
            ColumnSortKeys folded(ColumnSortKeys::TextRule::Folded, 2);
            ColumnSortKeys insensitive(ColumnSortKeys::TextRule::CaseInsensitive, 2);
            for (const QString &cell : {a, b}) {
                // The flag lets a cell count as a number; captions are added without it and stay
                // text.
                folded.append(cell.toUtf8(), !caption);
                insensitive.append(cell.toUtf8(), !caption);
            }
            QCOMPARE(folded.compare(0, 1), CompareSortKeys(MakeSortKey(a, caption), MakeSortKey(b, caption)));
            QCOMPARE(insensitive.compare(0, 1), sourceRule(a, b, caption));
        }
    }

    void twoSortsGiveOppositeOrders()
    {
        ViewFixture f;
        // 9, 10 and 100 tell the two orders apart: falling by value is 100, 10, 9, falling by text
        // would be 9, 100, 10.
        f.target({"shop1", "t", "A", "", "", 9, 1});
        f.target({"shop1", "t", "B", "", "", 10, 1});
        f.target({"shop1", "t", "C", "", "", 100, 1});
        for (const char *outer : {"A", "B", "C"})
            f.source({"", "", outer, "", "", 1, 1});
        // Set before the window opens, so its first load already pairs by outer id alone.
        SetParameter(*f.db, nm::AssociationKey, QStringLiteral("9"));
        f.showLoaded(QStringLiteral(" 共 3 项,其中有库存差异宝贝 3 项,无库存差异宝贝 0 项"));
        QHeaderView *header = f.list()->horizontalHeader();
        // Sent as a click on the caption would send it. The first click on this column sorts
        // downwards, the second turns the order round.
        Q_EMIT header->sectionClicked(MatchedRows::Quantity);
        QCOMPARE(f.column(MatchedRows::Quantity),
                 (QStringList{QStringLiteral("100"), QStringLiteral("10"), QStringLiteral("9")}));
        Q_EMIT header->sectionClicked(MatchedRows::Quantity);
        QCOMPARE(f.column(MatchedRows::Quantity),
                 (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("100")}));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below for its slots
// to be found.
YQ_REGISTER_TEST(TestMatchedView)
#include "tst_matchedview.moc"
