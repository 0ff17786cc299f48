#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <optional>

// config.dat: the user-interface settings of this computer, an XML file in
// GBK whose root element is "Config".
//
// Element paths are element names joined by "/", starting at the root
// element: "Config/Color". A step "@n" names the n-th child element
// (counting from 1); "@1" as the first step is the root itself, so
// "@1/User" and "Config/User" are the same element. Where several children
// share a name, a named step takes the first.

// The program folder's config.dat.
QString ConfigFilePath();

// The file as a document, for callers that work on more than one value
// (the remembered login names). Each load reads the file anew.
class ConfigDocument {
public:
    ConfigDocument();

    // False when the file is missing or not XML; the document is then a
    // new one holding only the root "Config".
    bool load(const QString& file);
    // Rewrites the whole file; a failed write leaves the old file as it was.
    bool save(const QString& file) const;

    QDomDocument& document() { return m_document; }
    QDomElement root() const { return m_document.documentElement(); }

    // Null when the path names no element.
    QDomElement element(const QString& path) const;
    // The element, with every missing step after the first added as an empty
    // element under the one before it. Null when that cannot be done: the
    // first step is not the root, or a missing step is an "@n".
    QDomElement ensureElement(const QString& path);

    // The element's text (possibly empty), or nothing when it is missing.
    std::optional<QString> value(const QString& path) const;
    // Replaces the element's content by the text, creating the element.
    bool setValue(const QString& path, const QString& value);

private:
    QDomDocument m_document;
};

// The text of the element path + "/" + key, when the file loads and the
// element exists; otherwise the variable keeps its value (the caller's
// default). True when a value was read.
bool ReadConfigValue(const QString& file, const QString& path, const QString& key, QString& variable);

// Sets the element path + "/" + key to the value, creating the file and any
// missing elements, and saves the file. A file that cannot be read is
// replaced by a new one. False when nothing could be saved.
bool WriteConfigValue(const QString& file, const QString& path, const QString& key, const QString& value);

// Why `file` cannot be written, as the user can act on it (a folder in its
// place, a read-only file or folder), for the message of a failed save.
QString SettingsWriteFailureReason(const QString& file);
// Tells the user (warning icon) that `setting` was not saved into `file`,
// and why; what was chosen still holds until the program ends.
void ShowSettingNotSaved(const QString& setting, const QString& file);
