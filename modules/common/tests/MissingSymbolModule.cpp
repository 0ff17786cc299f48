// A module built against another version of the program: its window calls
// a function the program does not have. Linked without --no-undefined, as
// such a library would have been.
#include "modules/common/ModuleEntry.h"

extern "C" void sk_function_of_another_version();

void RunModuleWindow()
{
    sk_function_of_another_version();
}
