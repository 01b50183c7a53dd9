#include "tools/KeyCheck.h"

#include "store/Database.h"
#include "tools/CheckStats.h"

namespace yq {

namespace {

// Keys compare without regard to letter case, as the matching compares them,
// so what this check reports is what would make a match ambiguous.
QString duplicatesSql(KeyMode mode, const QString &table, const QString &where)
{
    return QStringLiteral("select a.%1, %2, count(*) from %3 a %4 group by a.%1, (%2) COLLATE NOCASE "
                          "having count(*) > 1")
        .arg(CheckCodeColumn(mode), KeyExpression(mode, QStringLiteral("a")), table, where);
}

QList<DuplicateKey> read(Statement &st)
{
    QList<DuplicateKey> rows;
    while (st.step())
        rows << DuplicateKey{st.text(0), st.text(1), st.int64(2)};
    return rows;
}

} // namespace

KeyCheck::KeyCheck(Database &db)
    : m_db(db)
{
}

QList<DuplicateKey> KeyCheck::sourceDuplicates(KeyMode mode)
{
    Statement st = m_db.prepare(duplicatesSql(mode, QStringLiteral("TB_Source"), QString()));
    return read(st);
}

QList<DuplicateKey> KeyCheck::targetDuplicates(KeyMode mode, const QString &account)
{
    Statement st = m_db.prepare(duplicatesSql(mode, QStringLiteral("TB_Object"), QStringLiteral("where a.UserID=?")));
    st.bind(1, account);
    return read(st);
}

} // namespace yq
