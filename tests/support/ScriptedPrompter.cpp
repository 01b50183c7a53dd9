/*
 * Answers prompts from queues filled beforehand and logs messages and questions in m_shown.
 * Yes/no, text and file answers wait in separate queues, so only the order within one kind
 * matters; the file choosers leave m_shown alone.
 */
#include "ScriptedPrompter.h"

namespace yq {

void ScriptedPrompter::answerText(const std::optional<QString> &text)
{
    m_texts.enqueue(text);
}

bool ScriptedPrompter::askYesNo(const QString &text, const QString &title, Kind icon)
{
    m_shown.append({icon, title, text});
    return m_answers.isEmpty() ? m_defaultYes : m_answers.dequeue();
}

void ScriptedPrompter::inform(const QString &text, const QString &title)
{
    m_shown.append({Kind::Information, title, text});
}

void ScriptedPrompter::warn(const QString &text, const QString &title)
{
    m_shown.append({Kind::Warning, title, text});
}

void ScriptedPrompter::error(const QString &text, const QString &title)
{
    m_shown.append({Kind::Error, title, text});
}

std::optional<QString> ScriptedPrompter::askText(const QString &title, const QString &label, const QString &)
{
    m_shown.append({Kind::Question, title, label});
    // An unscripted question and a scripted std::nullopt give the same result; m_shown has the
    // entry either way.
    if (m_texts.isEmpty())
        return std::nullopt;
    return m_texts.dequeue();
}

QString ScriptedPrompter::openFileName(const QString &, const QString &, const QString &)
{
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QString ScriptedPrompter::saveFileName(const QString &, const QString &, const QString &proposedName, const QString &)
{
    m_proposed.append(proposedName);
    // Open and save take from the same queue, so paths must be scripted in the order in which both
    // calls come.
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Shown &s : m_shown)
        out.append(s.text);
    return out;
}

} // namespace yq
