#pragma once

#include <functional>

// Ends the program with an exit code (the main windows' exit commands, the
// relogin). Tests replace what happens.
void EndProgram(int exitCode);
// An empty action restores the default (the application quits).
void SetProgramEndAction(std::function<void(int)> action);

// Starts a new instance of the program and ends this one; the warehouse
// window logs "退出重登" first.
void Relogin(bool logFirst);
// Seam for tests: what Relogin does after logging (default: start the
// program's executable again and quit).
void SetReloginAction(std::function<void()> action);
