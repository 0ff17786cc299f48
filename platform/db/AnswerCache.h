#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Answers a caller keeps with its connection by a key of its own, to check
// them again within a later transaction instead of asking the server first.
// The connection drops them when it closes or reconnects: they belong to
// the session that gave them.
class AnswerCache {
public:
    std::optional<QString> find(const QString& key) const;
    // Beyond a few dozen keys nothing new is kept: its caller then simply
    // asks the server each time.
    void keep(const QString& key, const QString& answer);
    void clear() { m_answers.clear(); }

private:
    QHash<QString, QString> m_answers;
};
