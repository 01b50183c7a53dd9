/*
 * Checks how values are stored in and read from the _Parameter table, and how text is quoted for
 * SQL literals. init gives every test a new database with the base tables only, without the
 * migration, so the quantity formula row is absent at first. Updating and inserting are separate
 * calls: SetParameter changes a row that exists, InsertParameter adds one.
 */
#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Schema.h"

#include <QTest>

#include "TestMain.h"

using namespace yq;

class TestParameters : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<Database> m_db;

private Q_SLOTS:
    void init()
    {
        m_db = Database::openMemory();
        CreateBaseTables(*m_db);
    }

    void missingRowReadsAsEmptyText()
    {
        // A missing row and a stored empty text both read as empty, so ParameterExists is what
        // tells them apart.
        m_db->exec(QStringLiteral("delete from _Parameter where NM=9999"));
        QVERIFY(!ParameterExists(*m_db, nm::AssociationKey));
        QCOMPARE(GetParameter(*m_db, nm::AssociationKey), QString());
    }

    void valueRoundTripsUnchanged_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << "it's";
        QTest::newRow("injection") << "x' where 1=1; delete from _Parameter; --";
        QTest::newRow("chinese") << "默认组,分组'二";
        QTest::newRow("empty") << "";
    }

    void valueRoundTripsUnchanged()
    {
        QFETCH(QString, value);
        // The row count taken beforehand shows that a value containing a delete statement was
        // stored as text and not run.
        const int rows = m_db->scalar(QStringLiteral("select count(*) from _Parameter")).toInt();
        QVERIFY(SetParameter(*m_db, nm::SourceGroup, value));
        QCOMPARE(GetParameter(*m_db, nm::SourceGroup), value);
        QCOMPARE(GetParameter(*m_db, nm::SelectedAccount), QString()); // other rows untouched
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from _Parameter")).toInt(), rows);
    }

    void setOnMissingRowInsertsNothing()
    {
        QVERIFY(!ParameterExists(*m_db, nm::QuantityFormula));
        // True does not mean that a row was changed: the row is absent before and after this call,
        // so callers that need it must insert it first.
        QVERIFY(SetParameter(*m_db, nm::QuantityFormula, QStringLiteral("1;2;0;1;0")));
        QVERIFY(!ParameterExists(*m_db, nm::QuantityFormula));
        InsertParameter(*m_db, nm::QuantityFormula, QStringLiteral("0;1;0;1;0"),
                        QStringLiteral("源数量启用;乘数;加数;取整;抹零"));
        QVERIFY(SetParameter(*m_db, nm::QuantityFormula, QStringLiteral("1;2;0;1;0")));
        QCOMPARE(GetParameter(*m_db, nm::QuantityFormula), QStringLiteral("1;2;0;1;0"));
        // Only the value is replaced; the description given at insertion stays.
        QCOMPARE(m_db->scalar(QStringLiteral("select ParaDesc from _Parameter where NM=30")).toString(),
                 QStringLiteral("源数量启用;乘数;加数;取整;抹零"));
    }

    void quoteSqlDoublesSingleQuotes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("one") << "a'b"
                             << "a''b";
        QTest::newRow("adjacent") << "''"
                                  << "''''";
        QTest::newRow("none") << "颜色\"x"
                              << "颜色\"x";
        QTest::newRow("empty") << ""
                               << "";
    }

    void quoteSqlDoublesSingleQuotes()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        // Every single quote is doubled on its own, so two adjacent quotes become four, while
        // double quotes pass unchanged.
        QCOMPARE(QuoteSql(text), quoted);
        // The quoted text inside a literal reads back as the original.
        QCOMPARE(m_db->scalar(QStringLiteral("select '") + QuoteSql(text) + QStringLiteral("'")).toString(), text);
    }
};

YQ_REGISTER_TEST(TestParameters)
#include "tst_parameters.moc"
