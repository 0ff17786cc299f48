#pragma once

// Registered names that the shell and the asset register use of each other.
// Neither sees the other's classes: the shell opens the asset main window
// after the login, and the asset main window's menus open the shell's option,
// backup and report designer windows, all through the window registry. The
// classes' kWindowName are these constants.

// The main window of each mode (gMainMode 1 and 2).
inline constexpr const char* kWarehouseMainWindowName = "WarehouseMainWindow";
inline constexpr const char* kAssetMainWindowName = "AssetMainWindow";

// The asset list's options.
inline constexpr const char* kGridColorWindowName = "GridColorWindow";
inline constexpr const char* kVisibleColumnsWindowName = "VisibleColumnsWindow";
inline constexpr const char* kFixedColumnsCommand = "FixedColumnsCommand";

// Backup, restore and the report designer.
inline constexpr const char* kBackupCommand = "BackupCommand";
inline constexpr const char* kBackupRestoreWindowName = "BackupRestoreWindow";
inline constexpr const char* kReportDesignerWindowName = "ReportDesignerWindow";
