#pragma once

// Registers the windows of users, permissions and approval with the
// window registry.
void RegisterAccessWindows();
