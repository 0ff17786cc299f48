// Linked into every benchmark: what program/main.cpp does first, before any
// benchmark's own main runs, so that a benchmark measures what the program
// does (a list read from PostgreSQL otherwise pays for the zone file on
// every timestamp). Runs while static objects are made, before any thread.
#include "platform/db/LocalTimeZone.h"

namespace {

const bool kStartedAsProgram = [] {
    KeepLocalTimeZoneLoaded();
    return true;
}();

} // namespace
