#include "source/RowValues.h"

#include "store/Database.h"

#include <sqlite3.h>

namespace yq {

qint64 IntegerOf(const QString &value, const char *what, const QString &numIid)
{
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok);
    if (!ok)
        throw RowFailure(QStringLiteral("'%1' is not a valid integer value (%2, num_iid %3)")
                             .arg(value, QLatin1String(what), numIid));
    return n;
}

double MoneyOf(const QString &value, const char *what, const QString &numIid)
{
    bool ok = false;
    const double n = value.trimmed().toDouble(&ok);
    if (!ok)
        throw RowFailure(QStringLiteral("'%1' is not a valid floating point value (%2, num_iid %3)")
                             .arg(value, QLatin1String(what), numIid));
    return n;
}

QString StatementText(const Statement &st, bool expanded)
{
    char *sql = expanded ? sqlite3_expanded_sql(st.handle()) : nullptr;
    const QString text = sql ? QString::fromUtf8(sql) : QString::fromUtf8(sqlite3_sql(st.handle()));
    sqlite3_free(sql);
    return text;
}

} // namespace yq
