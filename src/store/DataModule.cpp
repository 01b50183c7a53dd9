#include "store/DataModule.h"

#include "store/AppPaths.h"
#include "store/Prompter.h"
#include "store/Settings.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace yq {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The database and its journal companions hold shop sessions and stored
// passwords: nobody but the owner may read them. False when the folder keeps
// no permissions (a portable folder on a FAT stick): the program still works.
bool restrictToOwner(const QString &path)
{
    bool kept = true;
    for (const QString &suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        if (!MakeOwnerOnly(path + suffix))
            kept = false;
    return kept;
}

// Creates the folder and an empty owner-only file, so SQLite (which gives its
// companion files the database file's permissions) never writes a readable one.
void prepareFile(const QString &path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw DbError(QStringLiteral("无法创建数据库目录: ") + info.absolutePath());
    if (info.exists())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        throw DbError(file.errorString() + QStringLiteral(": ") + path);
    file.close();
}

} // namespace

// With SQLite there is no provider to register; the branch stays for error
// texts that name one. The path is left out of the test so a folder that
// happens to be called "provider" is not taken for a missing driver.
void ReportOpenFailure(const QString &text, const QString &path, Prompter &prompter)
{
    QString reason = text;
    if (!path.isEmpty())
        reason.remove(path);
    if (reason.contains(QLatin1String("OLE DB")) || reason.contains(QLatin1String("provider"))) {
        if (prompter.askYesNo(QStringLiteral("无法正常加载数据,可能SQL CE 驱动未安装，现在是否要处理?\r\n") + text,
                              QStringLiteral("提示"), Prompter::Kind::Warning))
            prompter.inform(NoDatabaseDriverNeededText(), QStringLiteral("提示"));
        return;
    }
    prompter.error(text, QStringLiteral("错误"));
}

QString NoDatabaseDriverNeededText()
{
    return QStringLiteral("云鹊店铺使用内置的 SQLite 数据库,无需安装 SQL CE 驱动.");
}

DataModule &DataModule::instance()
{
    static DataModule module;
    return module;
}

bool DataModule::open(const QString &path, Prompter &prompter)
{
    close();
    std::unique_ptr<Database> db;
    try {
        prepareFile(path);
        db = Database::open(path);
        // Settings files too, written by hand or by an older build.
        if (!restrictToOwner(path) || !Settings::instance().fileOwnerOnly()
            || !MakeOwnerOnly(Settings::instance().filePath()))
            prompter.warn(OwnerOnlyUnavailableMessage(QFileInfo(path).absolutePath()));
    } catch (const DbError &e) {
        ReportOpenFailure(e.text(), path, prompter);
        return false;
    }
    CreateBaseTables(*db);
    m_hideNonUnique = RunMigration(*db);
    m_db = std::move(db);
    return true;
}

Database &DataModule::db()
{
    if (!m_db)
        throw DbError(QStringLiteral("数据库未打开"));
    return *m_db;
}

void DataModule::close()
{
    m_db.reset();
    m_hideNonUnique = 0;
}

bool OpenDatabase(const QString &path, Prompter &prompter)
{
    return DataModule::instance().open(path, prompter);
}

} // namespace yq
