#pragma once

#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <vector>

#include "core/Records.h"

class Connection;

// An XML file whose element texts are coded (masked GBK in Base64); its
// elements are addressed by position paths: "@1" the top element, "@1/@2"
// its second child element, and so on.
class CodedXmlFile {
public:
    bool Load(const QString& path);
    // Decodes the own text of the element at the path and of every element
    // below it, in document order.
    void DecodeSubtree(const QString& path, int mask);
    QString GetXmlText() const;
    void Close();

private:
    QDomDocument m_document;
    QString m_path;
};

// The element at a position path, null when there is none.
QDomElement ElementAtPath(const QDomDocument& document, const QString& path);
// The text an element holds itself, without that of its child elements.
QString OwnText(const QDomElement& element);

// One initialization item: its display text and its statements in order.
struct InitItem {
    QString text;
    QStringList statements;
};

// The items of an init.dat file; empty when the file is missing or unreadable.
std::vector<InitItem> LoadInitItems(const QString& path, int mask);

// The mask of init.dat: setting "Security/InitKey" of the installation
// (decimal or 0x hex), by default the value the build codes the file with.
int InitFileMaskKey();

// Runs one item in a transaction of its own with its log row
// "初始化数据：" + its text. At the first failing statement everything of
// the item is undone, the log row too; false, with the connection's
// errorText() telling why.
bool RunInitItem(Connection& connection, const UserRecord& user, const InitItem& item);
