/*
 * Runs the index optimizer against a migrated in-memory database and judges it by two traces: the
 * SQL recorded by the observer and the messages shown to the scripted prompter. init rebuilds the
 * database before every test and attaches the observer only after the migration, so recorded
 * creations belong to the test itself. The cases cover a first and a repeated run, dropped
 * indexes, a declined question and a failure halfway.
 */
#include "store/Database.h"
#include "store/DatabaseOptimizer.h"
#include "store/Schema.h"
#include "ScriptedPrompter.h"

#include <QTest>

#include "TestMain.h"

using namespace yq;

namespace {

// Takes the third space-separated word of each create statement: "create index IX_Source_03 on
// ..." gives IX_Source_03. The prefix match is case-sensitive and does not accept "create unique
// index".
QStringList createdIndexes(const QStringList &statements)
{
    QStringList created;
    for (const QString &sql : statements) {
        if (sql.startsWith(QLatin1String("create index")))
            created << sql.section(QLatin1Char(' '), 2, 2);
    }
    return created;
}

} // namespace

class TestOptimizer : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<Database> m_db;
    QStringList m_seen;

private Q_SLOTS:
    void init()
    {
        m_db = Database::openMemory();
        CreateBaseTables(*m_db);
        RunMigration(*m_db);
        m_seen.clear();
        m_db->setStatementObserver([this](const QString &sql) { m_seen << sql; });
    }

    void createsOnlyTheMissingIndexes()
    {
        ScriptedPrompter prompter;
        OptimizeDatabase(*m_db, prompter);
        QCOMPARE(createdIndexes(m_seen), QStringList{QStringLiteral("IX_TB_Source_Price_01")});
        QCOMPARE(prompter.texts(),
                 (QStringList{QStringLiteral("是否对本机数据库进行优化?"), QStringLiteral("完成对本机数据库优化")}));
        QCOMPARE(prompter.shown().first().title, QStringLiteral("提示"));
        QCOMPARE(prompter.shown().last().kind, Prompter::Kind::Information);
        QCOMPARE(prompter.shown().last().title, QStringLiteral("提示"));
        // Same-named indexes of the migration keep their own columns.
        QCOMPARE(
            m_db->scalar(QStringLiteral("select group_concat(name) from pragma_index_info('IX_Object_06')")).toString(),
            QStringLiteral("oldcode,color,sku"));

        // A second run must find everything in place: it still reports completion but creates
        // nothing.
        m_seen.clear();
        prompter.clear();
        OptimizeDatabase(*m_db, prompter);
        QCOMPARE(createdIndexes(m_seen), QStringList());
        QCOMPARE(prompter.lastText(), QStringLiteral("完成对本机数据库优化"));
    }

    void repairsADroppedIndex()
    {
        m_db->exec(QStringLiteral("drop index IX_Source_03; drop index IX_Object_07"));
        m_seen.clear();
        ScriptedPrompter prompter;
        OptimizeDatabase(*m_db, prompter);
        // The list also fixes the order of creation: price index first, then source rows, then
        // objects.
        QCOMPARE(createdIndexes(m_seen), (QStringList{QStringLiteral("IX_TB_Source_Price_01"),
                                                      QStringLiteral("IX_Source_03"), QStringLiteral("IX_Object_07")}));
        QCOMPARE(
            m_db->scalar(QStringLiteral("select group_concat(name) from pragma_index_info('IX_Object_07')")).toString(),
            QStringLiteral("outer_id_sku"));
    }

    void answeringNoDoesNothing()
    {
        ScriptedPrompter prompter;
        prompter.answerNo();
        OptimizeDatabase(*m_db, prompter);
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("是否对本机数据库进行优化?")});
        QVERIFY(!m_db->indexExists(QStringLiteral("IX_TB_Source_Price_01")));
    }

    void errorStopsAndKeepsEarlierIndexes()
    {
        // Without TB_Object the run fails partway, after the price index and IX_Source_02 have
        // been created. Both must survive, so the work cannot sit in one transaction that rolls
        // back, and no completion message may appear.
        m_db->exec(QStringLiteral("drop index IX_Source_02; drop table TB_Object"));
        ScriptedPrompter prompter;
        QVERIFY_THROWS_EXCEPTION(DbError, OptimizeDatabase(*m_db, prompter));
        QVERIFY(m_db->indexExists(QStringLiteral("IX_TB_Source_Price_01")));
        QVERIFY(m_db->indexExists(QStringLiteral("IX_Source_02")));
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("是否对本机数据库进行优化?")});
    }
};

YQ_REGISTER_TEST(TestOptimizer)
#include "tst_optimizer.moc"
