#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

// A PostgreSQL statement with its `?` markers replaced by the values as
// quoted escape-string literals (the driver itself sends prepared values as
// literals in EXECUTE). The server then gets one round trip instead of
// PREPARE, EXECUTE and DEALLOCATE. Quoted literals have no type of their
// own, so the server infers each from its place, as it does for a marker.
//
// No text when the statement or a value is not plain enough to be sure of
// that (markers not matching the values, dollar quoting, dates, bytes,
// booleans): the caller then prepares the statement as before.
std::optional<QString> StatementWithValues(const QString& sql, const QVariantList& params);
