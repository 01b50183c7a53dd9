/*
 * Checks the database layout and start-up: what CreateBaseTables followed by RunMigration builds,
 * how older files are brought up to date, and how OpenDatabase reports problems. Layout tests turn
 * the live catalogue into text lines and compare them with expected lists, so a changed type,
 * default, collation or column order shows up as a text difference. Start-up tests work on files
 * and pass through the DataModule and Settings singletons, which cleanup resets after each test.
 * Statement observers record the SQL that runs, which shows that an up-to-date database is only
 * read.
 */
#include "store/AppPaths.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Schema.h"
#include "ScriptedPrompter.h"
#include "store/Settings.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "TempDataDir.h"
#include "TestMain.h"

using namespace yq;

namespace {

// Expected column texts: "name type[ not null][ default X][ nocase][ pk]".
QString key(const char *name, int n)
{
    // Text column that compares without regard to case: key("title", 128) gives "title
    // nvarchar(128) not null default '' nocase". The word order must match what actualColumns
    // builds, since the comparison is plain string equality.
    return QStringLiteral("%1 nvarchar(%2) not null default '' nocase").arg(QLatin1String(name)).arg(n);
}
// Same as key but without nocase, so the choice of helper also records which columns compare
// case-sensitively.
QString text(const char *name, int n)
{
    return QStringLiteral("%1 nvarchar(%2) not null default ''").arg(QLatin1String(name)).arg(n);
}
QString integer(const char *name)
{
    return QLatin1String(name) + QStringLiteral(" int not null default 0");
}
QString bit(const char *name, int def = 0)
{
    return QStringLiteral("%1 bit not null default %2").arg(QLatin1String(name)).arg(def);
}
QString money(const char *name)
{
    return QLatin1String(name) + QStringLiteral(" money not null default 0");
}
QString datetime(const char *name)
{
    return QLatin1String(name) + QStringLiteral(" datetime");
}
// SQLite reports not null only where it is declared, so a plain integer primary key has just the
// pk mark.
const QString uniqid = QStringLiteral("Uniqid integer pk");

// Describes each column of a table in the format above, in catalogue order, so that comparing
// lists also checks the column order. An unknown table gives no rows and thus an empty list, not
// an error.
QStringList actualColumns(Database &db, const QString &table)
{
    QStringList columns;
    auto st = db.prepare(QStringLiteral("select name, type, \"notnull\", dflt_value, pk from pragma_table_info(?1)"));
    st.bind(1, table);
    while (st.step()) {
        const QString name = st.text(0);
        // The catalogue upper-cases the type names it knows.
        QString line = name + QLatin1Char(' ') + st.text(1).toLower();
        if (st.integer(2))
            line += QStringLiteral(" not null");
        // The default comes back as SQL source text, quotes included: an empty string default
        // reads as '' and a numeric one as 0. NULL here means that no default was declared.
        if (!st.isNull(3))
            line += QStringLiteral(" default ") + st.text(3);
        const char *type = nullptr, *collation = nullptr;
        int notNull = 0, pk = 0, autoinc = 0;
        sqlite3_table_column_metadata(db.handle(), nullptr, table.toUtf8().constData(), name.toUtf8().constData(),
                                      &type, &collation, &notNull, &pk, &autoinc);
        if (collation && qstricmp(collation, "nocase") == 0)
            line += QStringLiteral(" nocase");
        if (st.integer(4))
            line += QStringLiteral(" pk");
        columns << line;
    }
    return columns;
}

// Keeps each statement that is not recognised as an expected read and returns its original text.
// Anything unknown counts as a write, even a plain select, so a new kind of read in the migration
// makes these tests fail until it is listed here.
QStringList statementsWriting(const QStringList &statements)
{
    QStringList writes;
    for (const QString &sql : statements) {
        const QString s = sql.trimmed().toLower();
        // The table-valued pragma shows up as its own inner statement too.
        const bool catalogue =
            s.startsWith(QLatin1String("pragma table_info="))
            || (s.startsWith(QLatin1String("select"))
                && (s.contains(QLatin1String("sqlite_master")) || s.contains(QLatin1String("pragma_table_info"))));
        // The stored hide option is the one parameter read let through. Equality is exact after
        // trimming and lower-casing, so the same query with ?1 as its placeholder would be
        // reported as a write.
        const bool hideOptionRead = s == QLatin1String("select paravalue from _parameter where nm=?");
        if (!catalogue && !hideOptionRead)
            writes << sql;
    }
    return writes;
}

// Both steps are needed for the finished layout, base tables first because the migration works on
// them. The database lives in memory, so each caller starts from nothing.
std::unique_ptr<Database> migratedMemoryDb()
{
    auto db = Database::openMemory();
    CreateBaseTables(*db);
    RunMigration(*db);
    return db;
}

int count(Database &db, const QString &sql)
{
    return db.scalar(sql).toInt();
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each test, also after a failed one. The singletons outlive a single
    // test, so an open database or an overridden relay address would otherwise carry over into the
    // next.
    void cleanup()
    {
        DataModule::instance().close();
        Settings::instance().clearOverrides();
    }

    // One row per table, with its columns in the order the catalogue lists them. A column added to
    // one of these tables in the schema has to be added here at the same position.
    void freshDatabaseHasEveryColumn_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("_Parameter") << "_Parameter"
                                    << QStringList{QStringLiteral("NM integer pk"), text("ParaValue", 1024),
                                                   text("ParaDesc", 128)};
        QTest::newRow("_AppKey") << "_AppKey"
                                 << QStringList{bit("bCheck"),
                                                text("appkey", 64),
                                                text("AppSecret", 128),
                                                bit("IsTower", 1),
                                                integer("SelectKey"),
                                                bit("IsRetry"),
                                                QStringLiteral("IP nvarchar(64) not null default '127.0.0.1'")};
        QTest::newRow("_Account") << "_Account"
                                  << QStringList{uniqid, key("UserName", 128), text("Password", 256),
                                                 text("remark", 256)};
        QTest::newRow("TB_Groups") << "TB_Groups" << QStringList{uniqid, key("GroupName", 128), integer("Tag")};
        QTest::newRow("TB_URL") << "TB_URL"
                                << QStringList{uniqid,
                                               QStringLiteral("uGroup bigint not null default 0"),
                                               key("num_iid", 128),
                                               text("detail_url", 512),
                                               key("title", 128),
                                               key("nick", 128),
                                               text("approve_status", 24),
                                               key("outer_id", 128),
                                               key("outer_id2", 128),
                                               bit("bCheck"),
                                               integer("Tag")};
        QTest::newRow("TB_Source") << "TB_Source"
                                   << QStringList{uniqid,
                                                  bit("bCheck"),
                                                  key("title", 128),
                                                  key("outer_id", 128),
                                                  key("color", 256),
                                                  key("sku", 256),
                                                  integer("num"),
                                                  money("price"),
                                                  key("outer_id_sku", 128),
                                                  key("num_iid", 128),
                                                  key("sku_id", 128),
                                                  text("approve_status", 24),
                                                  key("nick", 128),
                                                  key("sku_properties", 256),
                                                  key("oldcode", 64),
                                                  integer("is_fenxiao"),
                                                  money("Promo_Price")};
        // Close to TB_Source but not the same: UserID and Item_Price are extra, nick is absent and
        // oldcode is 256 wide instead of 64, so the two lists stay separate.
        QTest::newRow("TB_Object") << "TB_Object"
                                   << QStringList{uniqid,
                                                  bit("bcheck"),
                                                  key("UserID", 128),
                                                  key("title", 128),
                                                  key("outer_id", 128),
                                                  key("color", 256),
                                                  key("sku", 256),
                                                  integer("num"),
                                                  money("price"),
                                                  key("outer_id_sku", 128),
                                                  key("num_iid", 128),
                                                  key("sku_id", 128),
                                                  text("approve_status", 24),
                                                  money("Item_Price"),
                                                  key("sku_properties", 256),
                                                  key("oldcode", 256),
                                                  integer("is_fenxiao"),
                                                  money("Promo_Price")};
        QTest::newRow("TB_Source_Price") << "TB_Source_Price"
                                         << QStringList{key("outer_id", 128), money("Price"), uniqid};
        // The stock table and its Tmp twin must have identical columns. oldcode stands last,
        // behind Uniqid, which is where SQLite puts a column added to an existing table.
        const QStringList stock{key("outer_id", 128),     key("color", 256), key("sku", 256),
                                key("outer_id_sku", 128), integer("num"),    uniqid,
                                key("oldcode", 64)};
        QTest::newRow("TB_Source_Stock") << "TB_Source_Stock" << stock;
        QTest::newRow("TB_Source_Stock_Tmp") << "TB_Source_Stock_Tmp" << stock;
        QTest::newRow("TB_Object_Inventory") << "TB_Object_Inventory"
                                             << QStringList{bit("bcheck", 1),
                                                            key("title", 128),
                                                            key("outer_id", 128),
                                                            key("color", 256),
                                                            key("sku", 256),
                                                            key("outer_id_sku", 128),
                                                            integer("num"),
                                                            money("Price"),
                                                            key("num_iid", 128),
                                                            key("sku_id", 128),
                                                            text("approve_status", 24),
                                                            key("nick", 128),
                                                            datetime("delist_time"),
                                                            text("has_showcase", 128),
                                                            datetime("list_time"),
                                                            integer("valid_thru"),
                                                            text("seller_cids", 64),
                                                            uniqid};
        QTest::newRow("TB_Object_Tmp") << "TB_Object_Tmp" << QStringList{key("PKValue", 128)};
        QTest::newRow("TB_Source_Tmp") << "TB_Source_Tmp" << QStringList{key("PKValue", 128)};
        QTest::newRow("TB_Source_Promotion")
            << "TB_Source_Promotion"
            << QStringList{datetime("start_time"), datetime("end_time"), key("promotion_id", 128), key("name", 128),
                           text("descr", 128),     key("sku_id", 128),   money("Price"),           uniqid};
    }

    void freshDatabaseHasEveryColumn()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        auto db = migratedMemoryDb();
        QCOMPARE(actualColumns(*db, table), columns);
    }

    void freshDatabaseHasExactlyTheTablesAndIndexes()
    {
        auto db = migratedMemoryDb();
        QStringList tables;
        // sqlite_sequence is SQLite's own table for autoincrement counters. Ordering is by byte
        // value, so capital T sorts before the underscore and the TB_ names come ahead of
        // _Account; the expected list follows that order.
        auto t = db->prepare(QStringLiteral(
            "select name from sqlite_master where type='table' and name<>'sqlite_sequence' order by name"));
        while (t.step())
            tables << t.text(0);
        QCOMPARE(tables,
                 (QStringList{QStringLiteral("TB_Groups"), QStringLiteral("TB_Object"),
                              QStringLiteral("TB_Object_Inventory"), QStringLiteral("TB_Object_Tmp"),
                              QStringLiteral("TB_Source"), QStringLiteral("TB_Source_Price"),
                              QStringLiteral("TB_Source_Promotion"), QStringLiteral("TB_Source_Stock"),
                              QStringLiteral("TB_Source_Stock_Tmp"), QStringLiteral("TB_Source_Tmp"),
                              QStringLiteral("TB_SyncLog"), QStringLiteral("TB_URL"), QStringLiteral("_Account"),
                              QStringLiteral("_AppKey"), QStringLiteral("_Parameter")}));

        QStringList indexes;
        // One row per index: name, table, its columns joined in key order, and the unique flag
        // looked up in the index list of the same table. The inner select sorts by seqno before
        // group_concat joins the names. Names starting with sqlite_ belong to indexes SQLite makes
        // itself, for example for a unique constraint, and are left out.
        auto i = db->prepare(QStringLiteral(
            "select m.name, m.tbl_name, (select group_concat(name, ',') from (select name from "
            "pragma_index_info(m.name) order by seqno)),"
            " (select \"unique\" from pragma_index_list(m.tbl_name) l where l.name = m.name)"
            " from sqlite_master m where m.type='index' and m.name not like 'sqlite_%' order by m.name"));
        // Builds lines such as "IX_Object_01 TB_Object(outer_id,color,sku)". No expected line ends
        // in unique, so an index that became unique fails the comparison.
        while (i.step())
            indexes << QStringLiteral("%1 %2(%3)%4")
                           .arg(i.text(0), i.text(1), i.text(2), i.integer(3) ? QStringLiteral(" unique") : QString());
        // TB_Object and TB_Source carry the same eight column lists. Position n becomes number n +
        // 1 in the index name, so the order here matters.
        const QStringList eight{QStringLiteral("outer_id,color,sku"),
                                QStringLiteral("sku"),
                                QStringLiteral("outer_id,color,sku,outer_id_sku"),
                                QStringLiteral("outer_id,outer_id_sku"),
                                QStringLiteral("outer_id,color,outer_id_sku"),
                                QStringLiteral("oldcode,color,sku"),
                                QStringLiteral("oldcode,color"),
                                QStringLiteral("oldcode,sku")};
        QStringList expected;
        for (int n = 0; n < eight.size(); ++n)
            expected << QStringLiteral("IX_Object_0%1 TB_Object(%2)").arg(n + 1).arg(eight[n]);
        // Expected lines are appended in sorted order: 0 sorts before T, and capital T before
        // small n, which places IX_Source_08, IX_Source_Tmp_01 and IX_Source_num_iid in that
        // sequence.
        expected << QStringLiteral("IX_Object_Tmp_01 TB_Object_Tmp(PKValue)");
        for (int n = 0; n < eight.size(); ++n)
            expected << QStringLiteral("IX_Source_0%1 TB_Source(%2)").arg(n + 1).arg(eight[n]);
        expected << QStringLiteral("IX_Source_Tmp_01 TB_Source_Tmp(PKValue)");
        expected << QStringLiteral("IX_Source_num_iid TB_Source(num_iid)");
        expected << QStringLiteral("IX_SyncLog_01 TB_SyncLog(LogTime)");
        expected << QStringLiteral("IX_URL_num_iid TB_URL(num_iid)");
        QCOMPARE(indexes, expected);
    }

    void freshDatabaseHasSeededRows()
    {
        auto db = migratedMemoryDb();
        // Joins value and description with a bar. An absent row gives a marker text, while a row
        // with two empty texts would give a lone bar, so the two cases cannot be confused.
        auto row = [&](int nm) {
            auto st = db->prepare(QStringLiteral("select ParaValue, ParaDesc from _Parameter where NM=?1"));
            st.bind(1, nm);
            return st.step() ? st.text(0) + QLatin1Char('|') + st.text(1) : QStringLiteral("<missing>");
        };
        QCOMPARE(row(nm::HideNonUnique), QStringLiteral("0|不显示不是唯一关联值的宝贝"));
        QCOMPARE(row(nm::TargetGroup), QStringLiteral("默认组|URL分组2"));
        // Rows older files come with, which the code only ever updates.
        for (int nm : {nm::LastSourceDownload, nm::LastTargetRun, nm::SelectedAccount, nm::SourceGroup,
                       nm::SourceShopAddress, nm::SourceShopKeyword, nm::PlanInterval, nm::PlanDownload, nm::PlanUpload,
                       nm::StockUpdateMode, nm::AssociationKey})
            QVERIFY2(ParameterExists(*db, nm), qPrintable(QString::number(nm)));
        QCOMPARE(GetParameter(*db, nm::PlanInterval), QStringLiteral("10"));
        QCOMPARE(GetParameter(*db, nm::AssociationKey), QStringLiteral("0"));
        QCOMPARE(count(*db, QStringLiteral("select count(*) from TB_Groups where GroupName='默认组' and Tag=1")), 1);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from _AppKey")), 1);
        QCOMPARE(db->scalar(QStringLiteral("select IsTower || IsRetry || SelectKey || bCheck || IP from _AppKey"))
                     .toString(),
                 QStringLiteral("1000127.0.0.1"));
        // Key columns compare without regard to case, as matching expects.
        db->exec(QStringLiteral("insert into TB_Source (outer_id, color) values ('AB-1', 'Red')"));
        QCOMPARE(count(*db, QStringLiteral("select count(*) from TB_Source where outer_id='ab-1' and color='RED'")), 1);
    }

    void currentDatabaseIsOnlyRead()
    {
        test::TempDataDir dir;
        const QString path = dir.filePath(QStringLiteral("TBData/TBData.db"));
        ScriptedPrompter prompter;
        // The first open creates and fills the file. It is closed again so that the next
        // connection can have its observer attached before the schema steps run.
        QVERIFY(OpenDatabase(path, prompter));
        DataModule::instance().close();

        auto db = Database::open(path);
        QStringList seen;
        db->setStatementObserver([&](const QString &sql) { seen << sql; });
        CreateBaseTables(*db);
        QCOMPARE(RunMigration(*db), 0);
        // Guards the next check: if the observer had recorded nothing, an empty list of writes
        // would prove nothing.
        QVERIFY(!seen.isEmpty());
        QCOMPARE(statementsWriting(seen), QStringList());
        QVERIFY(prompter.shown().isEmpty());
    }

    void groupTagAddedWithDefaultTargetGroupOnce()
    {
        auto db = Database::openMemory();
        CreateBaseTables(*db);
        // A group from before the migration, inserted by name alone. It must end up with Tag 0,
        // while the default group is present once with Tag 1 and becomes the target group.
        db->exec(QStringLiteral("insert into TB_Groups (GroupName) values ('分组A')"));
        RunMigration(*db);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from TB_Groups where Tag=1")), 1);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from TB_Groups where Tag=1 and GroupName='默认组'")), 1);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from TB_Groups where GroupName='分组A' and Tag=0")), 1);
        QCOMPARE(GetParameter(*db, nm::TargetGroup), QStringLiteral("默认组"));
        // The second run must recognise its earlier work; otherwise each start would add another
        // default group.
        const int groups = count(*db, QStringLiteral("select count(*) from TB_Groups"));
        RunMigration(*db);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from TB_Groups")), groups);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from _Parameter where NM=5")), 1);
    }

    void appKeyGainsRelayOnForExistingRows_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("ip");
        QTest::newRow("built-in") << QString() << "127.0.0.1";
        QTest::newRow("configured") << "10.1.2.3"
                                    << "10.1.2.3";
        QTest::newRow("not an address") << "1.2.3.4' ; drop table _AppKey; --"
                                        << "127.0.0.1";
        QTest::newRow("out of range") << "300.1.1.1"
                                      << "127.0.0.1";
        QTest::newRow("with port") << "127.0.0.1:18086"
                                   << "127.0.0.1:18086";
        QTest::newRow("port out of range") << "127.0.0.1:70000"
                                           << "127.0.0.1";
    }

    void appKeyGainsRelayOnForExistingRows()
    {
        QFETCH(QString, setting);
        QFETCH(QString, ip);
        test::TempDataDir dir;
        // The override has to be in place before RunMigration, which writes the address into the
        // rows. cleanup removes it again.
        if (!setting.isEmpty())
            Settings::instance().overrideValue(kFallbackRelayAddress, setting);
        auto db = Database::openMemory();
        CreateBaseTables(*db);
        // Two rows, one checked and with a key, one empty, make sure the relay fields are filled
        // for each existing row and not just the first, while appkey and bCheck keep their values.
        db->exec(QStringLiteral("update _AppKey set bCheck=1, appkey='12345'"));
        db->exec(QStringLiteral("insert into _AppKey (bCheck, appkey) values (0, '')"));
        RunMigration(*db);
        QCOMPARE(
            count(*db, QStringLiteral("select count(*) from _AppKey where IsTower=1 and IsRetry=0 and SelectKey=0")),
            2);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from _AppKey where appkey='12345' and bCheck=1")), 1);
        auto st = db->prepare(QStringLiteral("select count(*) from _AppKey where IP=?1"));
        st.bind(1, ip);
        QVERIFY(st.step());
        QCOMPARE(st.integer(0), 2);
    }

    void storedHideOptionIsReadWithoutWriting()
    {
        test::TempDataDir dir;
        const QString path = dir.filePath(QStringLiteral("TBData.db"));
        ScriptedPrompter prompter;
        QVERIFY(OpenDatabase(path, prompter));
        QCOMPARE(DataModule::instance().hideNonUniqueOption(), 0);
        SetParameter(DataModule::instance().db(), nm::HideNonUnique, QStringLiteral("1"));
        DataModule::instance().close();

        QVERIFY(OpenDatabase(path, prompter));
        QCOMPARE(DataModule::instance().hideNonUniqueOption(), 1);
        QStringList seen;
        Database &db = DataModule::instance().db();
        db.setStatementObserver([&](const QString &sql) { seen << sql; });
        // RunMigration returns the stored option, here 1. The next two checks show that it got
        // there by reading: no write was recorded and the row still holds 1.
        QCOMPARE(RunMigration(db), 1);
        QCOMPARE(statementsWriting(seen), QStringList());
        QCOMPARE(GetParameter(db, nm::HideNonUnique), QStringLiteral("1"));
    }

    void olderFileGainsTheItemIndexAndKeepsItsRows_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("table");
        QTest::newRow("source rows") << QStringLiteral("IX_Source_num_iid") << QStringLiteral("TB_Source");
        QTest::newRow("URL entries") << QStringLiteral("IX_URL_num_iid") << QStringLiteral("TB_URL");
    }

    void olderFileGainsTheItemIndexAndKeepsItsRows()
    {
        QFETCH(QString, index);
        QFETCH(QString, table);
        test::TempDataDir dir;
        const QString path = dir.filePath(QStringLiteral("TBData.db"));
        {
            // Builds the older file: a complete database with the item index dropped and two rows
            // present. The inner block closes this connection before the file is opened again as
            // at the next start.
            auto db = Database::open(path);
            CreateBaseTables(*db);
            RunMigration(*db);
            db->exec(QStringLiteral("drop index if exists %1;"
                                    "insert into %2 (num_iid, outer_id) values ('11', 'A'), ('12', 'B')")
                         .arg(index, table));
        }
        auto db = Database::open(path);
        CreateBaseTables(*db);
        RunMigration(*db);
        QVERIFY(db->indexExists(index));
        // "indexed by" makes SQLite fail the statement unless it can use the named index, so this
        // checks that the index serves a lookup by num_iid and not just that its name exists.
        QCOMPARE(count(*db, QStringLiteral("select count(*) from %1 indexed by %2 where num_iid='12' and outer_id='B'")
                                .arg(table, index)),
                 1);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from %1").arg(table)), 2);
    }

    void stockListCreatedByMigrationGainsOldcodeNextStart()
    {
        auto db = migratedMemoryDb();
        db->exec(QStringLiteral("drop table TB_Source_Stock"));
        RunMigration(*db);
        QVERIFY(db->tableExists(QStringLiteral("TB_Source_Stock")));
        // A stock table created by the migration itself still lacks oldcode after that run; the
        // next run finds the table and adds the column. Code that needs oldcode therefore cannot
        // count on it right after the table was recreated.
        QVERIFY(!db->columnExists(QStringLiteral("TB_Source_Stock"), QStringLiteral("oldcode")));
        RunMigration(*db);
        QVERIFY(db->columnExists(QStringLiteral("TB_Source_Stock"), QStringLiteral("oldcode")));
    }

    void opensPathWithSpacesAndChineseOwnerOnly()
    {
        test::TempDataDir dir;
        // Neither folder is created here, so opening has to make both, with spaces and Chinese
        // characters in the names.
        const QString path = dir.filePath(QStringLiteral("云鹊 店铺/TB Data/TBData.db"));
        ScriptedPrompter prompter;
        QVERIFY(OpenDatabase(path, prompter));
        QVERIFY(DataModule::instance().isOpen());
        QVERIFY(DataModule::instance().db().tableExists(QStringLiteral("TB_Source_Promotion")));
        DataModule::instance().db().exec(QStringLiteral("insert into TB_URL (num_iid) values ('1')"));

        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const auto others =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        // In WAL mode SQLite keeps recent changes in -wal and shared state in -shm, so stored data
        // can be in them as well as in the main file. They must be checked while the database is
        // open, because the last clean close normally removes them.
        QStringList files{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
        for (const QString &file : files) {
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            // Masking keeps just the read and write bits of owner, group and others. QFileInfo can
            // also report bits for the current user, which would upset an exact comparison.
            QCOMPARE(QFileInfo(file).permissions() & (ownerOnly | others), ownerOnly);
        }
        DataModule::instance().close();

        // An existing file readable by others is narrowed on the next start.
        QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        QVERIFY(OpenDatabase(path, prompter));
        QCOMPARE(QFileInfo(path).permissions() & (ownerOnly | others), ownerOnly);
        QCOMPARE(count(DataModule::instance().db(), QStringLiteral("select count(*) from TB_URL")), 1);
        QVERIFY(prompter.shown().isEmpty());
    }

    // A yunque.ini the user wrote (0644) is owner-only from the next start on,
    // and again when it was opened up while the program ran.
    void settingsFileIsOwnerOnlyAtEveryStart()
    {
        test::TempDataDir dir;
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const auto all = ownerOnly | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                         | QFileDevice::WriteOther;
        const auto readable = ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        const QString ini = dir.filePath(QStringLiteral("yunque.ini"));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[accounts]\nkey_part1=AbCd\n");
        }
        // Set explicitly, because the mode of a new file depends on the umask.
        QVERIFY(QFile::setPermissions(ini, readable));
        Settings::instance().load(dir.path());
        QCOMPARE(QFileInfo(ini).permissions() & all, ownerOnly);
        QVERIFY(Settings::instance().fileOwnerOnly());
        QCOMPARE(Settings::instance().value(SettingKey{"accounts/key_part1", ""}), QStringLiteral("AbCd"));

        // Settings is already loaded at this point, so it is OpenDatabase that has to narrow the
        // file again.
        QVERIFY(QFile::setPermissions(ini, readable));
        ScriptedPrompter prompter;
        QVERIFY(OpenDatabase(dir.filePath(QStringLiteral("TBData.db")), prompter));
        QCOMPARE(QFileInfo(ini).permissions() & all, ownerOnly);
        QVERIFY(prompter.shown().isEmpty());
        DataModule::instance().close();
    }

    // A data folder that keeps no permissions (a FAT stick; here a FUSE
    // mirror that takes every chmod and keeps none): the program starts and
    // warns once.
    void folderWithoutPermissionsStartsAndWarnsOnce()
    {
        QTemporaryDir backing;
        QTemporaryDir mount;
        QProcess bindfs;
        // bindfs goes into the background once the mount stands, so a finished process with exit
        // code 0 means the folder is ready. A missing program, ten seconds without an end or a
        // failed mount all lead to a skip, not a failure. --perms=a+r keeps files readable by
        // everybody whatever chmod was asked for.
        bindfs.start(QStringLiteral("bindfs"),
                     {QStringLiteral("--chmod-ignore"), QStringLiteral("--perms=a+r"), backing.path(), mount.path()});
        if (!bindfs.waitForFinished(10000) || bindfs.exitStatus() != QProcess::NormalExit || bindfs.exitCode() != 0)
            QSKIP("bindfs cannot mount a folder here (no FUSE)");
        // Declared after both folders, so it runs before they are removed, also when a check
        // returns early. The database must be closed first, since a mount with open files cannot
        // normally be released.
        const auto unmount = qScopeGuard([&mount] {
            DataModule::instance().close();
            QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), mount.path()});
        });
        {
            QFile ini(mount.filePath(QStringLiteral("yunque.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[maker]\nbase_url=http://127.0.0.1:1\n");
        }
        Settings::instance().load(mount.path());
        QVERIFY(!Settings::instance().fileOwnerOnly());

        ScriptedPrompter prompter;
        QVERIFY(OpenDatabase(mount.filePath(QStringLiteral("TBData.db")), prompter));
        // Comparing the whole list checks the number too: the settings file and the database file
        // both lie in this folder, yet there is one warning.
        QCOMPARE(prompter.texts(), QStringList{OwnerOnlyUnavailableMessage(mount.path())});
        QCOMPARE(prompter.shown().first().kind, Prompter::Kind::Warning);
        DataModule::instance().db().exec(QStringLiteral("insert into TB_URL (num_iid) values ('1')"));
        QCOMPARE(count(DataModule::instance().db(), QStringLiteral("select count(*) from TB_URL")), 1);
    }

    void openFailureShowsTheErrorAndReturnsFalse()
    {
        test::TempDataDir dir;
        // SQLite cannot open a folder as a database. The path also contains the word provider, as
        // does the error text that leads to the install question in the last test, yet the plain
        // error message is expected here.
        const QString path = dir.filePath(QStringLiteral("provider/TBData.db"));
        QVERIFY(QDir().mkpath(path)); // a folder where the file belongs
        ScriptedPrompter prompter;
        QVERIFY(!OpenDatabase(path, prompter));
        QVERIFY(!DataModule::instance().isOpen());
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, Prompter::Kind::Error);
        QCOMPARE(prompter.shown().first().title, QStringLiteral("错误"));
        QVERIFY(!prompter.shown().first().text.isEmpty());
    }

    // messages counts all that is shown: the question alone after no, the question and an
    // explanation after yes.
    void providerErrorAsksToInstall_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("messages");
        QTest::newRow("yes") << true << 2;
        QTest::newRow("no") << false << 1;
    }

    void providerErrorAsksToInstall()
    {
        QFETCH(bool, yes);
        QFETCH(int, messages);
        ScriptedPrompter prompter;
        yes ? prompter.answerYes() : prompter.answerNo();
        // Handing in the error text directly tests the question without an actual failed open. The
        // text must reappear unchanged after the line break in the question.
        ReportOpenFailure(QStringLiteral("OLE DB provider not registered"), QStringLiteral("/x/TBData.db"), prompter);
        QCOMPARE(prompter.shown().size(), messages);
        const auto &question = prompter.shown().first();
        QCOMPARE(question.kind, Prompter::Kind::Warning);
        QCOMPARE(question.title, QStringLiteral("提示"));
        QCOMPARE(question.text,
                 QStringLiteral(
                     "无法正常加载数据,可能SQL CE 驱动未安装，现在是否要处理?\r\nOLE DB provider not registered"));
        if (yes) {
            QCOMPARE(prompter.shown().last().kind, Prompter::Kind::Information);
            QCOMPARE(prompter.shown().last().text,
                     QStringLiteral("云鹊店铺使用内置的 SQLite 数据库,无需安装 SQL CE 驱动."));
        }
    }
};

YQ_REGISTER_TEST(TestSchema)
#include "tst_schema.moc"
