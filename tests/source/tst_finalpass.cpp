// The last pass of a source download runs one update per mapped URL entry;
// each must find the item's rows through an index, so the whole pass costs
// about one pass over TB_Source however many entries are mapped.

#include "TestDb.h"
#include "TestMain.h"

#include "source/SkuRowWriter.h"

#include <QTest>

using namespace yq;
using namespace yq::test;

class TestFinalPass : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyStatementOnTheSourceTableUsesAnIndex()
    {
        auto db = migratedDb();
        db->exec(QStringLiteral(
            "insert into TB_URL (Tag, num_iid, outer_id, outer_id2) values (0, '11', 'A', ' R1 '), (0, '12', 'B', "
            "'null'),"
            " (0, '13', 'C', ''), (1, '11', 'T', 'X');"
            "insert into TB_Source (num_iid, outer_id) values ('11', 'A'), ('11', 'A'), ('12', 'B'), ('13', 'C')"));
        QStringList statements;
        db->setStatementObserver([&](const QString &sql) {
            if (sql.contains(QLatin1String("TB_Source"), Qt::CaseInsensitive) && !statements.contains(sql))
                statements << sql;
        });
        QVERIFY(ApplyOuterIdReplacements(*db, {}));
        db->setStatementObserver({});
        QCOMPARE(rowsOf(*db, QStringLiteral("select num_iid, outer_id from TB_Source order by Uniqid")),
                 (QStringList{QStringLiteral("11|R1"), QStringLiteral("11|R1"), QStringLiteral("12|"),
                              QStringLiteral("13|C")}));

        QVERIFY(!statements.isEmpty());
        for (const QString &sql : std::as_const(statements)) {
            QStringList plan;
            auto st = db->prepare(QStringLiteral("explain query plan ") + sql);
            while (st.step())
                plan << st.text(3);
            const QString text = plan.join(QLatin1String("; "));
            QVERIFY2(!text.contains(QLatin1String("SCAN TB_Source")), qPrintable(sql + QLatin1String(" -> ") + text));
        }
    }
};

YQ_REGISTER_TEST(TestFinalPass)
#include "tst_finalpass.moc"
