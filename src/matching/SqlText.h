#pragma once

// A statement text with its named parameters, built by the matching code and
// shown in the diagnostic pane before it runs. Values are always bound.

#include "store/Database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace yq {

struct SqlText {
    QString sql;
    // Parameter names as written in sql (":kw"), with their values.
    QList<QPair<QString, QVariant>> params;

    void bind(const QString &name, const QVariant &value);
    // Prepares sql and binds every parameter by name. Throws DbError.
    Statement prepare(Database &db) const;
    // sql followed by one "-- :name = value" line per parameter.
    QString diagnosticText() const;
};

} // namespace yq
