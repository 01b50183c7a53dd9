#pragma once

// The association value check: key values that occur more than once among
// the source SKU rows or the current account's target SKU rows, grouped by
// the item code and the key of the chosen mode, so the user can mend them in
// the shop before matching.

#include "matching/AssociationKey.h"

#include <QList>
#include <QString>

namespace yq {

class Database;

struct DuplicateKey {
    QString code;
    QString key;
    qint64 count = 0;
};

class KeyCheck
{
public:
    explicit KeyCheck(Database &db);

    // TB_Source. Throws DbError.
    QList<DuplicateKey> sourceDuplicates(KeyMode mode);
    // The TB_Object rows of one account. Throws DbError.
    QList<DuplicateKey> targetDuplicates(KeyMode mode, const QString &account);

private:
    Database &m_db;
};

} // namespace yq
