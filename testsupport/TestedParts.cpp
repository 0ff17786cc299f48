/*
 * Keeps the callbacks in a function-local static, so a registration from another file's static
 * initializer finds the list already built.
 */
#include "testsupport/TestedParts.h"

#include <vector>

namespace {

std::vector<void (*)()>& registered()
{
    static std::vector<void (*)()> parts;
    return parts;
}

} // namespace

bool RegisterTestedParts(void (*parts)())
{
    registered().push_back(parts);
    return true;
}

void RegisterTestedPartsAgain()
{
    for (void (*parts)() : registered())
        parts();
}
