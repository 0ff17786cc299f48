#pragma once

#include <QString>

// Settings of one installation, kept in "storekeeper.ini" in the program
// folder (UTF-8). Secrets that older installations held as constants live
// here, with the same values as their defaults.
QString InstallationSetting(const QString& key, const QString& defaultValue);

// The eight-character pass phrase under which Client.dat is enciphered.
QString ClientFilePassPhrase();
