#pragma once

// Each date and time the PostgreSQL driver reads becomes a local QDateTime,
// and each of those asks the C library for the local zone. With TZ unset the
// library looks at the zone file on disk every time, one system call per
// value (a long list spent a fifth of its time there); naming that same file
// in TZ lets the library keep what it read. A TZ the user set stays as set.
// Call once at the start of main, before any thread runs.
void KeepLocalTimeZoneLoaded();
