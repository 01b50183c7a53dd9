#pragma once

// The session key of each account's last login, kept for the runs without a
// desktop (yunque-sync), which cannot log in: that needs the browser. Like a
// password, the key goes into the secret store of the data folder when one
// answers, else enciphered into the database (PasswordCipher.h); the table
// _Session holds the stored form per account. A logout forgets it.

#include <QString>

#include <optional>

namespace yq {

class Database;

// The account's entry in the secret store of the data folder.
QString SessionSecretKey(const QString &account);

// Keeps `key` as the account's last session; an empty key forgets it.
// False when it could not be stored (the reason goes to the diagnostic pane).
bool RememberSessionKey(Database &db, const QString &account, const QString &key);
// The key kept for the account; nullopt when none is kept or it cannot be
// read here (another machine's secret store, another yunque.ini).
std::optional<QString> SavedSessionKey(Database &db, const QString &account);
void ForgetSessionKey(Database &db, const QString &account);

} // namespace yq
