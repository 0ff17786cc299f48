#pragma once

class Connection;

// Fills a new database with a small organisation to try the program on: a
// company, a department, the administrator placed in them and two
// employees who log in with the default password. Does nothing when
// companies already exist. One transaction.
bool CreateDemoData(Connection& connection);
