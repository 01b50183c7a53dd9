#include "store/Schema.h"

#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"

#include <QRegularExpression>

namespace yq {

namespace {

// Column type texts, spelled once so every table uses the same forms.
#define YQ_KEY(n) " nvarchar(" #n ") not null default '' collate nocase"
#define YQ_TEXT(n) " nvarchar(" #n ") not null default ''"
#define YQ_INT " int not null default 0"
#define YQ_BIGINT " bigint not null default 0"
#define YQ_BIT " bit not null default 0"
#define YQ_MONEY " money not null default 0"
#define YQ_DATETIME " datetime"
#define YQ_UNIQID " integer primary key autoincrement"

// ------------------------------------------------------------ base tables

// The statements are laid out by column; the formatter cannot break a
// string joined with macros.
// clang-format off
const char *const kCreateParameter =
    "create table _Parameter (NM integer primary key, ParaValue" YQ_TEXT(1024) ", ParaDesc" YQ_TEXT(128) ")";

const char *const kCreateAppKey =
    "create table _AppKey (bCheck" YQ_BIT ", appkey" YQ_TEXT(64) ", AppSecret" YQ_TEXT(128) ")";

const char *const kCreateAccount =
    "create table _Account (Uniqid" YQ_UNIQID ", UserName" YQ_KEY(128) ", Password" YQ_TEXT(256)
    ", remark" YQ_TEXT(256) ")";

const char *const kCreateGroups = "create table TB_Groups (Uniqid" YQ_UNIQID ", GroupName" YQ_KEY(128) ")";

const char *const kCreateUrl =
    "create table TB_URL (Uniqid" YQ_UNIQID ", uGroup" YQ_BIGINT ", num_iid" YQ_KEY(128) ", detail_url" YQ_TEXT(512)
    ", title" YQ_KEY(128) ", nick" YQ_KEY(128) ", approve_status" YQ_TEXT(24) ", outer_id" YQ_KEY(128)
    ", outer_id2" YQ_KEY(128) ", bCheck" YQ_BIT ")";

const char *const kCreateSource =
    "create table TB_Source (Uniqid" YQ_UNIQID ", bCheck" YQ_BIT ", title" YQ_KEY(128) ", outer_id" YQ_KEY(128)
    ", color" YQ_KEY(256) ", sku" YQ_KEY(256) ", num" YQ_INT ", price" YQ_MONEY ", outer_id_sku" YQ_KEY(128)
    ", num_iid" YQ_KEY(128) ", sku_id" YQ_KEY(128) ", approve_status" YQ_TEXT(24) ", nick" YQ_KEY(128) ")";

const char *const kCreateObject =
    "create table TB_Object (Uniqid" YQ_UNIQID ", bcheck" YQ_BIT ", UserID" YQ_KEY(128) ", title" YQ_KEY(128)
    ", outer_id" YQ_KEY(128) ", color" YQ_KEY(256) ", sku" YQ_KEY(256) ", num" YQ_INT ", price" YQ_MONEY
    ", outer_id_sku" YQ_KEY(128) ", num_iid" YQ_KEY(128) ", sku_id" YQ_KEY(128) ", approve_status" YQ_TEXT(24) ")";

// -------------------------------------------------- tables of the migration

const char *const kCreateSourcePrice =
    "create table TB_Source_Price (outer_id" YQ_KEY(128) ", Price" YQ_MONEY ", Uniqid" YQ_UNIQID ")";

const char *const kCreateSourceStock =
    "create table TB_Source_Stock (outer_id" YQ_KEY(128) ", color" YQ_KEY(256) ", sku" YQ_KEY(256)
    ", outer_id_sku" YQ_KEY(128) ", num" YQ_INT ", Uniqid" YQ_UNIQID ")";

const char *const kCreateSourceStockTmp =
    "create table TB_Source_Stock_Tmp (outer_id" YQ_KEY(128) ", color" YQ_KEY(256) ", sku" YQ_KEY(256)
    ", outer_id_sku" YQ_KEY(128) ", num" YQ_INT ", Uniqid" YQ_UNIQID ")";

const char *const kCreateObjectInventory =
    "create table TB_Object_Inventory (bcheck bit not null default 1, title" YQ_KEY(128) ", outer_id" YQ_KEY(128)
    ", color" YQ_KEY(256) ", sku" YQ_KEY(256) ", outer_id_sku" YQ_KEY(128) ", num" YQ_INT ", Price" YQ_MONEY
    ", num_iid" YQ_KEY(128) ", sku_id" YQ_KEY(128) ", approve_status" YQ_TEXT(24) ", nick" YQ_KEY(128)
    ", delist_time" YQ_DATETIME ", has_showcase" YQ_TEXT(128) ", list_time" YQ_DATETIME ", valid_thru" YQ_INT
    ", seller_cids" YQ_TEXT(64) ", Uniqid" YQ_UNIQID ")";

const char *const kCreateObjectTmp = "create table TB_Object_Tmp (PKValue" YQ_KEY(128) ")";
const char *const kCreateSourceTmp = "create table TB_Source_Tmp (PKValue" YQ_KEY(128) ")";

const char *const kCreateSourcePromotion =
    "create table TB_Source_Promotion (start_time" YQ_DATETIME ", end_time" YQ_DATETIME
    ", promotion_id" YQ_KEY(128) ", name" YQ_KEY(128) ", descr" YQ_TEXT(128) ", sku_id" YQ_KEY(128)
    ", Price" YQ_MONEY ", Uniqid" YQ_UNIQID ")";

// One row per accepted change or refused call of an update ("同步记录").
const char *const kCreateSyncLog =
    "create table TB_SyncLog (Uniqid" YQ_UNIQID ", LogTime" YQ_TEXT(19) ", RunTime" YQ_TEXT(19)
    ", UserID" YQ_KEY(128) ", num_iid" YQ_KEY(128) ", sku_id" YQ_KEY(128) ", outer_id" YQ_KEY(128)
    ", outer_id_sku" YQ_KEY(128) ", title" YQ_KEY(128) ", Field" YQ_TEXT(16) ", OldValue" YQ_TEXT(64)
    ", NewValue" YQ_TEXT(64) ", RunMode" YQ_TEXT(8) ", Result" YQ_TEXT(8) ", Error" YQ_TEXT(1024) ")";

// clang-format on

// The column lists follow the association keys of the matched view.
struct IndexDef {
    const char *name;
    const char *table;
    const char *columns;
};

const IndexDef kKeyIndexes[] = {
    {"IX_Source_01", "TB_Source", "outer_id,color,sku"},
    {"IX_Source_02", "TB_Source", "sku"},
    {"IX_Source_03", "TB_Source", "outer_id,color,sku,outer_id_sku"},
    {"IX_Source_04", "TB_Source", "outer_id,outer_id_sku"},
    {"IX_Source_05", "TB_Source", "outer_id,color,outer_id_sku"},
    {"IX_Source_06", "TB_Source", "oldcode,color,sku"},
    {"IX_Source_07", "TB_Source", "oldcode,color"},
    {"IX_Source_08", "TB_Source", "oldcode,sku"},
    {"IX_Object_01", "TB_Object", "outer_id,color,sku"},
    {"IX_Object_02", "TB_Object", "sku"},
    {"IX_Object_03", "TB_Object", "outer_id,color,sku,outer_id_sku"},
    {"IX_Object_04", "TB_Object", "outer_id,outer_id_sku"},
    {"IX_Object_05", "TB_Object", "outer_id,color,outer_id_sku"},
    {"IX_Object_06", "TB_Object", "oldcode,color,sku"},
    {"IX_Object_07", "TB_Object", "oldcode,color"},
    {"IX_Object_08", "TB_Object", "oldcode,sku"},
};

// The last pass of a source download updates an item's rows by item
// number, once per mapped URL entry; without this each update scans the table.
const IndexDef kSourceItemIndex{"IX_Source_num_iid", "TB_Source", "num_iid"};

// Storing a SKU answer looks up the URL entry of each of its items, and
// every pass over the URL lists by item number asks the same.
const IndexDef kUrlItemIndex{"IX_URL_num_iid", "TB_URL", "num_iid"};

const IndexDef kSyncLogIndex = {"IX_SyncLog_01", "TB_SyncLog", "LogTime"};

const IndexDef kTmpIndexes[] = {
    {"IX_Source_Tmp_01", "TB_Source_Tmp", "PKValue"},
    {"IX_Object_Tmp_01", "TB_Object_Tmp", "PKValue"},
};

void createTableIfMissing(Database &db, const char *table, const char *ddl)
{
    if (!db.tableExists(QString::fromLatin1(table)))
        db.exec(QString::fromUtf8(ddl));
}

void addColumnIfMissing(Database &db, const char *table, const char *column, const QString &definition)
{
    if (db.columnExists(QString::fromLatin1(table), QString::fromLatin1(column)))
        return;
    db.exec(QStringLiteral("alter table %1 add column %2%3")
                .arg(QString::fromLatin1(table), QString::fromLatin1(column), definition));
}

void addColumnIfMissing(Database &db, const char *table, const char *column, const char *definition)
{
    addColumnIfMissing(db, table, column, QString::fromLatin1(definition));
}

void createIndexIfMissing(Database &db, const IndexDef &index)
{
    if (db.indexExists(QString::fromLatin1(index.name)))
        return;
    db.exec(QStringLiteral("create index %1 on %2 (%3)")
                .arg(QString::fromLatin1(index.name), QString::fromLatin1(index.table),
                     QString::fromLatin1(index.columns)));
}

// The rows a database comes with before any code seeds its own: time stamps,
// the account and group choices, the dialog texts and the plan settings that
// the code only ever updates.
struct SeedRow {
    int nm;
    const char *value;
    const char *desc;
};

const SeedRow kShippedParameters[] = {
    {nm::LastSourceDownload, "", "源宝贝库存更新时间"},
    {nm::LastTargetRun, "", "目标店铺更新时间"},
    {nm::SelectedAccount, "", "当前店铺账号"},
    {nm::SourceGroup, "默认组", "URL分组1"},
    {nm::SourceShopAddress, "", "添加淘宝店铺地址"},
    {nm::SourceShopKeyword, "", "添加淘宝店铺地址-关键字"},
    {nm::PlanInterval, "10", "同步计划-间隔(分钟)"},
    {nm::PlanDownload, "1", "同步计划-下载源宝贝库存数据"},
    {nm::PlanUpload, "1", "同步计划-上传库存到目标店铺"},
    {nm::StockUpdateMode, "0", "库存更新方式"},
    {nm::AssociationKey, "0", "关联值设定"},
};

} // namespace

QString FallbackRelayAddress()
{
    // The value becomes a literal inside DDL (defaults cannot be bound), so
    // only a plain dotted IPv4 address, with an optional port (a relay on a
    // test machine), is accepted from the settings file.
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,3}(?:\\.\\d{1,3}){3})(?::(\\d{1,5}))?$"));
    const QString configured = Settings::instance().value(kFallbackRelayAddress).trimmed();
    const QRegularExpressionMatch match = dotted.match(configured);
    bool octetsFit = match.hasMatch();
    for (const QString &octet : match.captured(1).split(QLatin1Char('.')))
        octetsFit = octetsFit && octet.toInt() <= 255;
    if (octetsFit
        && (match.captured(2).isEmpty() || (match.captured(2).toInt() >= 1 && match.captured(2).toInt() <= 65535)))
        return configured;
    return QString::fromLatin1(kFallbackRelayAddress.defaultValue);
}

void CreateBaseTables(Database &db)
{
    if (!db.tableExists(QStringLiteral("_Parameter"))) {
        Transaction tx(db);
        db.exec(QString::fromUtf8(kCreateParameter));
        for (const SeedRow &row : kShippedParameters)
            InsertParameter(db, row.nm, QString::fromUtf8(row.value), QString::fromUtf8(row.desc));
        tx.commit();
    }
    if (!db.tableExists(QStringLiteral("_AppKey"))) {
        Transaction tx(db);
        db.exec(QString::fromUtf8(kCreateAppKey));
        db.exec(QStringLiteral("insert into _AppKey (bCheck, appkey, AppSecret) values (0, '', '')"));
        tx.commit();
    }
    createTableIfMissing(db, "_Account", kCreateAccount);
    if (!db.tableExists(QStringLiteral("TB_Groups"))) {
        Transaction tx(db);
        db.exec(QString::fromUtf8(kCreateGroups));
        // The source side's group, named by parameter 4 above; the target
        // side's one comes with the migration step that adds TB_Groups.Tag.
        db.prepare(QStringLiteral("insert into TB_Groups (GroupName) values (?)"))
            .bind(1, QStringLiteral("默认组"))
            .exec();
        tx.commit();
    }
    createTableIfMissing(db, "TB_URL", kCreateUrl);
    createTableIfMissing(db, "TB_Source", kCreateSource);
    createTableIfMissing(db, "TB_Object", kCreateObject);
    // Older files already hold the stock list (the migration adds its
    // oldcode); creating it here keeps a new database complete after its
    // first start instead of gaining that column only at the next one.
    createTableIfMissing(db, "TB_Source_Stock", kCreateSourceStock);
}

int RunMigration(Database &db)
{
    // 1
    createTableIfMissing(db, "TB_Source_Price", kCreateSourcePrice);
    // 2, 3
    addColumnIfMissing(db, "TB_Source", "sku_properties", YQ_KEY(256));
    addColumnIfMissing(db, "TB_Object", "Item_Price", YQ_MONEY);
    // 4: an upgraded database starts with the relay on.
    addColumnIfMissing(db, "_AppKey", "IsTower", " bit not null default 1");
    // 5, 6
    addColumnIfMissing(db, "_AppKey", "SelectKey", YQ_INT);
    addColumnIfMissing(db, "_AppKey", "IsRetry", YQ_BIT);
    // 7
    addColumnIfMissing(db, "_AppKey", "IP",
                       QStringLiteral(" nvarchar(64) not null default '%1'").arg(QuoteSql(FallbackRelayAddress())));
    // 8
    addColumnIfMissing(db, "TB_Source", "oldcode", YQ_KEY(64));
    // 9: a TB_Source_Stock that step 15 creates gets the column at the next start.
    if (db.tableExists(QStringLiteral("TB_Source_Stock")))
        addColumnIfMissing(db, "TB_Source_Stock", "oldcode", YQ_KEY(64));
    // 10, 11, 12
    addColumnIfMissing(db, "TB_Object", "sku_properties", YQ_KEY(256));
    addColumnIfMissing(db, "TB_Object", "oldcode", YQ_KEY(256));
    addColumnIfMissing(db, "TB_URL", "Tag", YQ_INT);

    // 13
    int hideNonUnique = 0;
    {
        Statement st = db.prepare(QStringLiteral("select ParaValue from _Parameter where NM=?"));
        st.bind(1, nm::HideNonUnique);
        if (st.step()) {
            hideNonUnique = st.text(0).trimmed().toInt();
        } else {
            st.reset();
            InsertParameter(db, nm::HideNonUnique, QStringLiteral("0"), QStringLiteral("不显示不是唯一关联值的宝贝"));
        }
    }

    // 14: the column, the target side's default group and its parameter
    // belong together; one transaction keeps a failed start from leaving the
    // column without the group.
    if (!db.columnExists(QStringLiteral("TB_Groups"), QStringLiteral("Tag"))) {
        Transaction tx(db);
        addColumnIfMissing(db, "TB_Groups", "Tag", YQ_INT);
        db.prepare(QStringLiteral("insert into TB_Groups (Tag, GroupName) values (1, ?)"))
            .bind(1, QStringLiteral("默认组"))
            .exec();
        if (!ParameterExists(db, nm::TargetGroup))
            InsertParameter(db, nm::TargetGroup, QStringLiteral("默认组"), QStringLiteral("URL分组2"));
        tx.commit();
    }

    // 15, 16, 17
    createTableIfMissing(db, "TB_Source_Stock", kCreateSourceStock);
    addColumnIfMissing(db, "TB_Source", "is_fenxiao", YQ_INT);
    addColumnIfMissing(db, "TB_Object", "is_fenxiao", YQ_INT);
    // 18
    for (const IndexDef &index : kKeyIndexes)
        createIndexIfMissing(db, index);
    // 19, 20, 21
    createTableIfMissing(db, "TB_Object_Inventory", kCreateObjectInventory);
    createTableIfMissing(db, "TB_Object_Tmp", kCreateObjectTmp);
    createTableIfMissing(db, "TB_Source_Tmp", kCreateSourceTmp);
    for (const IndexDef &index : kTmpIndexes)
        createIndexIfMissing(db, index);
    // 22
    createTableIfMissing(db, "TB_Source_Stock_Tmp", kCreateSourceStockTmp);
    addColumnIfMissing(db, "TB_Source_Stock_Tmp", "oldcode", YQ_KEY(64));
    // 23, 24
    createTableIfMissing(db, "TB_Source_Promotion", kCreateSourcePromotion);
    addColumnIfMissing(db, "TB_Source", "Promo_Price", YQ_MONEY);
    addColumnIfMissing(db, "TB_Object", "Promo_Price", YQ_MONEY);
    // 25: built once on an older file, at the start that adds it.
    createIndexIfMissing(db, kSourceItemIndex);
    // 26
    createTableIfMissing(db, "TB_SyncLog", kCreateSyncLog);
    createIndexIfMissing(db, kSyncLogIndex);
    // 27: built once on an older file, at the start that adds it.
    createIndexIfMissing(db, kUrlItemIndex);

    return hideNonUnique;
}

} // namespace yq
