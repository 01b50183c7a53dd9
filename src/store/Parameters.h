#pragma once

// The key/value parameter store in _Parameter (keys in ParameterKeys.h).
// Values are always text; numeric options are written as decimal text.
// Rows are created only by the seeding steps; SetParameter never inserts.
// Database errors are not caught here: they reach the caller as DbError.

#include "store/Database.h"

#include <QString>

namespace yq {

// ParaValue of row NM; empty text when there is no such row.
QString GetParameter(Database &db, int nm);
// Updates row NM; a missing row stays missing. Always true.
bool SetParameter(Database &db, int nm, const QString &value);
bool ParameterExists(Database &db, int nm);
// Sets row NM, inserting it with `desc` when it is missing.
void StoreParameter(Database &db, int nm, const QString &value, const QString &desc);
// Creates row NM; for the seeding steps, which check ParameterExists first.
void InsertParameter(Database &db, int nm, const QString &value, const QString &desc);

// Doubles every single quote, for text placed inside an SQL string literal.
// Prefer bound parameters; this is for statement text built elsewhere.
QString QuoteSql(const QString &text);

} // namespace yq
