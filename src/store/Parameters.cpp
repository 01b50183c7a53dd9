/*
 * Reads and writes _Parameter rows by bound statements and opens no transaction itself, so a
 * caller that needs several changes kept together wraps them in its own.
 */
#include "store/Parameters.h"

namespace yq {

QString GetParameter(Database &db, int nm)
{
    Statement st = db.prepare(QStringLiteral("select ParaValue from _Parameter where NM=?"));
    st.bind(1, nm);
    // A missing row and a NULL value both come back as empty text; ParameterExists tells a missing
    // row apart.
    if (!st.step())
        return QString();
    return st.isNull(0) ? QString() : st.text(0);
}

bool SetParameter(Database &db, int nm, const QString &value)
{
    Statement st = db.prepare(QStringLiteral("update _Parameter set ParaValue=? where NM=?"));
    st.bindAll(value, nm);
    st.exec();
    return true;
}

bool ParameterExists(Database &db, int nm)
{
    Statement st = db.prepare(QStringLiteral("select 1 from _Parameter where NM=?"));
    st.bind(1, nm);
    return st.step();
}

void InsertParameter(Database &db, int nm, const QString &value, const QString &desc)
{
    Statement st = db.prepare(QStringLiteral("insert into _Parameter (NM, ParaValue, ParaDesc) values (?, ?, ?)"));
    st.bindAll(nm, value, desc);
    st.exec();
}

void StoreParameter(Database &db, int nm, const QString &value, const QString &desc)
{
    // An existing row keeps its ParaDesc; desc is used only on insert.
    if (ParameterExists(db, nm))
        SetParameter(db, nm, value);
    else
        InsertParameter(db, nm, value, desc);
}

QString QuoteSql(const QString &text)
{
    QString quoted = text;
    // O'Neil becomes O''Neil; the enclosing quotes are left to the caller.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return quoted;
}

} // namespace yq
