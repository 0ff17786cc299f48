#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

// The text the database reads for a text, a whole number or a finite real;
// none for NULL and for values of other kinds (dates, bytes, booleans),
// which the driver writes in formats of its own.
std::optional<QString> PlainValueText(const QVariant& value);

// Why these values cannot be stored as given, none when they can: a text
// holding a NUL character, which the PostgreSQL client library would cut
// short there (storing "before" for "before\0after") and SQLite would keep
// whole. Every path that sends values refuses it alike.
std::optional<QString> RefusedValue(const QVariantList& params);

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

// The statement with its `?` markers numbered as PostgreSQL's own ($1, $2,
// ...), for a statement prepared straight on the server; none when the
// markers are not exactly `params` or cannot be found for sure.
std::optional<QString> StatementWithNumberedMarkers(const QString& sql, qsizetype params);
