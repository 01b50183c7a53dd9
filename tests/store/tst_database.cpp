/*
 * Runs the SQLite wrapper through real statements and checks what comes back: bound values, error
 * text, transaction outcome and catalogue probes. Each test opens its own database, so none
 * depends on rows or observers left by another. Values go in through prepared statements or exec,
 * and a row is read only after step has returned true.
 */
#include "store/Database.h"

#include <QTemporaryDir>
#include <QTest>

#include "TestMain.h"

using namespace yq;

class TestDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bindsAndReadsEveryType()
    {
        auto db = Database::openMemory();
        db->exec(QStringLiteral("create table t(a text collate nocase, b integer, c real, d text)"));
        auto ins = db->prepare(QStringLiteral("insert into t values(?1, ?2, ?3, ?4)"));
        // The quote would end a literal if the text were spliced into SQL, 1 << 40 (1099511627776)
        // does not fit 32 bits, and the invalid QVariant must arrive as NULL.
        ins.bindAll(QStringLiteral("颜色'黑"), qint64(1) << 40, 12.5, QVariant()).exec();
        auto sel = db->prepare(QStringLiteral("select a, b, c, d from t where a = ?1"));
        sel.bind(1, QStringLiteral("颜色'黑"));
        QVERIFY(sel.step());
        QCOMPARE(sel.text(0), QStringLiteral("颜色'黑"));
        QCOMPARE(sel.int64(1), qint64(1) << 40);
        QCOMPARE(sel.real(2), 12.5);
        QVERIFY(sel.isNull(3));
        // Column indexes count from 0 while parameters count from 1, and the name lookup ignores
        // case: C finds c, the third column.
        QCOMPARE(sel.columnIndex(QStringLiteral("C")), 2);
        QVERIFY(!sel.step());
    }

    void errorsCarrySqliteText()
    {
        auto db = Database::openMemory();
        try {
            db->exec(QStringLiteral("select * from missing_table"));
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY(e.text().contains(QStringLiteral("missing_table")));
        }
    }

    void transactionRollsBackUnlessCommitted()
    {
        auto db = Database::openMemory();
        db->exec(QStringLiteral("create table t(a)"));
        {
            // Leaving the block without commit() undoes the insert, so the count below is 0; the
            // second block commits and leaves 1.
            Transaction tx(*db);
            db->exec(QStringLiteral("insert into t values(1)"));
        }
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from t")).toInt(), 0);
        {
            Transaction tx(*db);
            db->exec(QStringLiteral("insert into t values(1)"));
            tx.commit();
        }
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from t")).toInt(), 1);
    }

    void catalogueProbesAndObserver()
    {
        QTemporaryDir dir;
        // The slash becomes an underscore, giving one file name with spaces and Chinese characters
        // directly in the temporary folder.
        auto db =
            Database::open(dir.filePath(QStringLiteral("a b 数据/x.db").replace(QLatin1Char('/'), QLatin1Char('_'))));
        db->exec(QStringLiteral("create table TB_X(Col1 text); create index IX_1 on TB_X(Col1)"));
        QStringList seen;
        db->setStatementObserver([&](const QString &sql) { seen << sql; });
        QVERIFY(db->tableExists(QStringLiteral("tb_x")));
        QVERIFY(db->columnExists(QStringLiteral("TB_X"), QStringLiteral("col1")));
        QVERIFY(!db->columnExists(QStringLiteral("TB_X"), QStringLiteral("col2")));
        QVERIFY(db->indexExists(QStringLiteral("IX_1")));
        QVERIFY(!db->indexExists(QStringLiteral("IX_2")));
        // Every probe reads the catalogue and nothing else.
        QVERIFY(!seen.isEmpty());
        for (const QString &sql : seen)
            QVERIFY2(sql.contains(QStringLiteral("sqlite_master")) || sql.contains(QStringLiteral("table_info")),
                     qPrintable(sql));
    }
};

YQ_REGISTER_TEST(TestDatabase)
#include "tst_database.moc"
