/*
 * Keeps one session key per account between runs, as a row in the database that may only point to
 * the secret store. Saving passes the key through StoreSecret and writes the returned form to the
 * row; loading takes that form back through ReadStoredSecret; forgetting clears both places. All
 * three trim the account name and derive the secret-store entry from it, so they must go on
 * agreeing on that form. The table is created by the first save, and the other two treat its
 * absence as nothing kept.
 */
#include "accounts/SessionKeys.h"

#include "accounts/PasswordCipher.h"
#include "store/Database.h"
#include "store/Diagnostics.h"

#include <QDateTime>

namespace yq {

namespace {

const QString kTable = QStringLiteral("_Session");

void ensureTable(Database &db)
{
    if (!db.tableExists(kTable))
        db.exec(QStringLiteral("create table _Session (UserName text collate nocase primary key, "
                               "Session text, SavedAt text)"));
}

} // namespace

QString SessionSecretKey(const QString &account)
{
    return QStringLiteral("session/") + account.trimmed();
}

bool RememberSessionKey(Database &db, const QString &account, const QString &key)
{
    const QString name = account.trimmed();
    if (name.isEmpty())
        return false;
    if (key.isEmpty()) {
        ForgetSessionKey(db, name);
        return true;
    }
    try {
        const QString stored = StoreSecret(key, SessionSecretKey(name), name, nullptr);
        ensureTable(db);
        // The primary key ignores case, so a save for "Shop" replaces the row of "shop".
        db.prepare(QStringLiteral("insert or replace into _Session (UserName, Session, SavedAt) values (?,?,?)"))
            .bindAll(name, stored, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            .exec();
        return true;
    } catch (const DbError &e) {
        Diagnostics::instance().append(e.text());
    } catch (const PasswordCipherError &e) {
        Diagnostics::instance().append(e.text());
    }
    return false;
}

std::optional<QString> SavedSessionKey(Database &db, const QString &account)
{
    const QString name = account.trimmed();
    if (name.isEmpty() || !db.tableExists(kTable))
        return std::nullopt;
    auto st = db.prepare(QStringLiteral("select Session from _Session where UserName = ?"));
    st.bindAll(name);
    if (!st.step())
        return std::nullopt;
    const std::optional<QString> key = ReadStoredSecret(st.text(0), SessionSecretKey(name), name, UnmarkedForm::Cipher);
    // An empty key counts as none, so a returned value is never empty.
    if (!key || key->isEmpty())
        return std::nullopt;
    return key;
}

void ForgetSessionKey(Database &db, const QString &account)
{
    const QString name = account.trimmed();
    try {
        if (name.isEmpty() || !db.tableExists(kTable))
            return;
        // The stored form must be read before the row is deleted, because ForgetStoredSecret needs
        // it. The inner block ends the select statement before the delete runs.
        QString stored;
        {
            auto st = db.prepare(QStringLiteral("select Session from _Session where UserName = ?"));
            st.bindAll(name);
            if (st.step())
                stored = st.text(0);
        }
        ForgetStoredSecret(stored, SessionSecretKey(name));
        db.prepare(QStringLiteral("delete from _Session where UserName = ?")).bindAll(name).exec();
    } catch (const DbError &e) {
        Diagnostics::instance().append(e.text());
    }
}

} // namespace yq
