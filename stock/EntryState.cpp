/*
 * Two process-wide arrays indexed by document type hold the last receiver kind and the pending
 * lines query; the per-type accessors go through slot(), and ResetStockGlobals refills both.
 */
#include "stock/EntryState.h"

#include <array>

namespace {

constexpr int kTypes = 15;  // indexed by type 1 to 14

std::array<int, kTypes>& receiverKinds()
{
    static std::array<int, kTypes> kinds{};
    return kinds;
}

std::array<PendingLinesQuery, kTypes>& pendingQueries()
{
    static std::array<PendingLinesQuery, kTypes> queries;
    return queries;
}

// A type outside 1 to 14, such as 15 or -3, shares spare entry 0 instead of running past the
// array.
size_t slot(int docType)
{
    return docType > 0 && docType < kTypes ? static_cast<size_t>(docType) : 0;
}

} // namespace

int ReceiverKind(int docType)
{
    return receiverKinds()[slot(docType)];
}

void SetReceiverKind(int docType, int kind)
{
    receiverKinds()[slot(docType)] = kind;
}

PendingLinesQuery& PendingLinesQueryOf(int docType)
{
    return pendingQueries()[slot(docType)];
}

void ResetStockGlobals()
{
    receiverKinds().fill(RECEIVER_NONE);
    pendingQueries().fill(PendingLinesQuery());
}
