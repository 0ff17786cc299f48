#pragma once

// The stored procedures of the shell (生成尾号).
void RegisterShellProcedures();
