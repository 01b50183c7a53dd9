// Column widths of a list: grown to their contents after a reload, nearly
// hidden columns left narrow with elided headers, and the user's widths kept
// per list across windows and runs.

#include "widgets/ColumnWidths.h"

#include "TempDataDir.h"
#include "TestMain.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace yq;

namespace {

const QString kItem = QStringLiteral("5200000000001");
const QString kUrl = QStringLiteral("http://item.taobao.com/item.htm?id=5200000000001");

struct List {
    QStandardItemModel model{0, 4};
    QTableView view;
    explicit List(const QString &name)
    {
        model.setHorizontalHeaderLabels({QStringLiteral("宝贝数字ID"), QStringLiteral("宝贝链接地址(URL)"),
                                         QStringLiteral("商品数字ID"), QStringLiteral("卖家昵称")});
        view.setModel(&model);
        for (int c = 0; c < 4; ++c)
            view.setColumnWidth(c, 60);
        view.setColumnWidth(2, 4); // nearly hidden
        view.resize(1000, 300);
        view.show();
        ColumnWidths::attach(&view, name);
    }
    void load()
    {
        model.removeRows(0, model.rowCount());
        model.appendRow(
            {new QStandardItem(kItem), new QStandardItem(kUrl), new QStandardItem(kItem), new QStandardItem});
    }
    int width(int column) const { return view.columnWidth(column); }
};

} // namespace

class TestColumnWidths : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void columnsGrowToWhatTheyHold()
    {
        test::TempDataDir dir;
        List list(QStringLiteral("a"));
        QVERIFY(QTest::qWaitForWindowExposed(&list.view));
        const int narrow = list.width(2); // the header's smallest width
        QVERIFY(narrow < ColumnWidths::kNarrowColumn);
        list.load();
        const QFontMetrics fm = list.view.fontMetrics();
        QTRY_VERIFY(list.width(0) > fm.horizontalAdvance(kItem));
        QVERIFY(list.width(1) > fm.horizontalAdvance(kUrl));
        QVERIFY(list.width(1) <= ColumnWidths::kWidestFit);
        // Header text fits too; the nearly hidden column stays narrow and elides.
        QVERIFY(list.width(3) > fm.horizontalAdvance(QStringLiteral("卖家昵称")));
        QCOMPARE(list.width(2), narrow);
        QCOMPARE(list.view.horizontalHeader()->textElideMode(), Qt::ElideRight);
    }

    void theUsersWidthsAreKeptPerList()
    {
        test::TempDataDir dir;
        {
            List list(QStringLiteral("a"));
            list.load();
            QTRY_VERIFY(list.width(1) > 60);
            list.view.setColumnWidth(1, 90); // as the user drags the divider
            QTRY_COMPARE(Settings::instance().value(SettingKey{"ui/columns/a", ""}).section(QLatin1Char(','), 1, 1),
                         QStringLiteral("90"));
            list.load();
            QTest::qWait(20);
            QCOMPARE(list.width(1), 90); // not grown back
        }
        Settings::instance().load(dir.path());
        List again(QStringLiteral("a"));
        QCOMPARE(again.width(1), 90);
        again.load();
        QTest::qWait(20);
        QCOMPARE(again.width(1), 90);
        List other(QStringLiteral("b"));
        other.load();
        QTRY_VERIFY(other.width(1) > 90);
    }
};

YQ_REGISTER_TEST(TestColumnWidths)
#include "tst_columnwidths.moc"
