// The source list's row store: cells of every length and Uniqids of every
// size kept through changes, and the bytes of replaced and removed rows given
// back.

#include "source/ChunkedRows.h"
#include "store/Database.h"

#include <QTest>

#include "TestMain.h"

using namespace yq;

namespace {

QByteArray Filled(int length, char ch = 'x')
{
    return QByteArray(length, ch);
}

} // namespace

class TestChunkedRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Replacing cells with ones of other lengths writes rows anew; the store
    // gives the old bytes back, so its size stays near its texts'.
    void replacedRowsAreGivenBack()
    {
        auto db = Database::openMemory();
        db->exec(QStringLiteral("create table s (a, b, c, id)"));
        {
            Transaction tx(*db);
            Statement insert = db->prepare(QStringLiteral("insert into s values (?, '5', ?, ?)"));
            for (int i = 0; i < 4000; ++i) {
                insert.reset();
                insert.bindAll(QStringLiteral("宝贝%1").arg(i).repeated(160), QString::number(i), qint64(i));
                insert.exec();
            }
            tx.commit();
        }
        ChunkedRows rows(3);
        Statement st = db->prepare(QStringLiteral("select a, b, c, id from s order by id"));
        while (st.step())
            rows.append(st.handle(), 0);
        const qint64 held = rows.heldBytes();
        const qint64 texts = rows.textBytes();
        for (int round = 0; round < 4; ++round)
            for (int row = 0; row < rows.rowCount(); ++row)
                rows.setText(row, 1, round % 2 ? QStringLiteral("5") : QStringLiteral("10"));
        QCOMPARE(rows.textBytes(), texts);
        QVERIFY2(rows.heldBytes() < held + held / 4 + (2 << 20),
                 qPrintable(QStringLiteral("%1 bytes held, %2 at first").arg(rows.heldBytes()).arg(held)));
        for (const int row : {0, 1999, 3999}) {
            QCOMPARE(rows.text(row, 0), QStringLiteral("宝贝%1").arg(row).repeated(160));
            QCOMPARE(rows.text(row, 1), QStringLiteral("5"));
            QCOMPARE(rows.text(row, 2), QString::number(row));
            QCOMPARE(rows.uniqid(row), qint64(row));
        }
        // Removing most rows gives their bytes back too.
        QList<int> gone;
        for (int row = 0; row < 3900; ++row)
            gone << row;
        rows.removeRows(gone);
        QCOMPARE(rows.rowCount(), 100);
        QVERIFY(rows.heldBytes() < held / 4);
        QCOMPARE(rows.text(0, 2), QStringLiteral("3900"));
    }

    // The source list's store: Uniqids of every size, tags, cells kept
    // through setText, removeRows and reorder.
    void chunkedRowsKeepTheirCells()
    {
        auto db = Database::openMemory();
        Statement st = db->prepare(QStringLiteral(
            "select 'a', null, 'c', -5 union all select ?, 'B', '', 8589934593 union all select '', '', 'x', 7"));
        st.bindAll(QString::fromLatin1(Filled(300)));
        ChunkedRows rows(3);
        quint32 tag = 1;
        while (st.step())
            rows.append(st.handle(), tag++);
        QCOMPARE(rows.uniqid(0), qint64(-5));
        QCOMPARE(rows.uniqid(1), qint64(8589934593));
        QCOMPARE(rows.tag(2), quint32(3));
        QCOMPARE(rows.text(0, 1), QString());
        QCOMPARE(rows.utf8(1, 0), QByteArrayView(Filled(300)));
        QCOMPARE(rows.text(1, 3), QString()); // outside the cells
        rows.setText(1, 2, QString::fromLatin1(Filled(1000, 'w')));
        rows.setText(0, 0, QStringLiteral("A"));
        rows.setText(0, 5, QStringLiteral("ignored"));
        rows.reorder({2, 0, 1});
        QCOMPARE(rows.uniqid(0), qint64(7));
        QCOMPARE(rows.text(1, 0), QStringLiteral("A"));
        QCOMPARE(rows.text(1, 2), QStringLiteral("c"));
        QCOMPARE(rows.utf8(2, 2), QByteArrayView(Filled(1000, 'w')));
        QCOMPARE(rows.text(2, 1), QStringLiteral("B"));
        rows.removeRows({1, 1, 7});
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.tag(1), quint32(2));
        QCOMPARE(rows.utf8(1, 0), QByteArrayView(Filled(300)));
    }
};

YQ_REGISTER_TEST(TestChunkedRows)
#include "tst_chunkedrows.moc"
