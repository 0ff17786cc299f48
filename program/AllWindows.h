#pragma once

// Registers the windows and commands of every subsystem of the program: the
// one list that the program and the navigation check share.
void RegisterAllWindows();
