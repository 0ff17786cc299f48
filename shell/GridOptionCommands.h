#pragma once

// Menu "设置不滚动列": asks for the number of frozen columns of the asset
// list and keeps it.
void FixedColumnsCommand();

// Registers the two option windows and the frozen-columns command.
void RegisterGridOptions();
