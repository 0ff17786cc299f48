/*
 * Looks up and stores answers by key, up to 64 keys.
 */
#include "platform/db/AnswerCache.h"

namespace {

constexpr int kKeptAnswers = 64;

} // namespace

std::optional<QString> AnswerCache::find(const QString& key) const
{
    const auto found = m_answers.constFind(key);
    if (found == m_answers.constEnd())
        return std::nullopt;
    return *found;
}

void AnswerCache::keep(const QString& key, const QString& answer)
{
    // When full, a known key can still get a newer answer; only new keys are turned away.
    if (m_answers.size() < kKeptAnswers || m_answers.contains(key))
        m_answers.insert(key, answer);
}
