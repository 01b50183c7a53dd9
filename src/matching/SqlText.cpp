/*
 * Carries a statement and its values together, so that the text shown for diagnosis and the
 * statement that runs come from the same data. Binding a name again replaces its value.
 */
#include "matching/SqlText.h"

namespace yq {

void SqlText::bind(const QString &name, const QVariant &value)
{
    for (auto &param : params) {
        if (param.first == name) {
            param.second = value;
            return;
        }
    }
    params.append({name, value});
}

Statement SqlText::prepare(Database &db) const
{
    Statement st = db.prepare(sql);
    for (const auto &param : params) {
        const int index = st.parameterIndex(param.first.toUtf8().constData());
        // A name for which the statement reports no positive index is skipped, not treated as an
        // error.
        if (index > 0)
            st.bind(index, param.second);
    }
    return st;
}

QString SqlText::diagnosticText() const
{
    QString text = sql;
    for (const auto &param : params) {
        QString value = param.second.toString();
        if (param.second.typeId() == QMetaType::QString)
            value = QLatin1Char('\'') + value.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
        text += QStringLiteral("\n-- %1 = %2").arg(param.first, value);
    }
    return text;
}

} // namespace yq
