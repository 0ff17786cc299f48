#pragma once

// Desktop tools of the main windows' 辅助功能 menus; failures pass silently.
void StartCalculator();
void StartTextEditor();
void CallScreenLock();
