#pragma once

// The stored procedures of the common services (生成尾号).
void RegisterCoreProcedures();
