#pragma once

#include <functional>

// Ends the program with an exit code (the main windows' exit commands, the
// relogin). Tests replace what happens.
void EndProgram(int exitCode);
// An empty action restores the default (the application quits).
void SetProgramEndAction(std::function<void(int)> action);
