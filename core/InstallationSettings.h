#pragma once

#include <QString>

// Settings of one installation, kept in "storekeeper.ini" in the program
// folder (UTF-8). Secrets that older installations held as constants live
// here, with the same values as their defaults.
QString InstallationSetting(const QString& key, const QString& defaultValue);

// Whether storekeeper.ini, when there is one, reads as settings. A spoilt
// file leaves every setting at its default, and what was written under the
// installation's own values (Client.dat under its pass phrase) would then
// fail with the wrong file blamed.
bool InstallationSettingsReadable();

// The eight-character pass phrase under which Client.dat is enciphered.
QString ClientFilePassPhrase();
