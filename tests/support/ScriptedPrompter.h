#pragma once

// A Prompter for tests: answers come from a script, every text is recorded.
// A question with no scripted answer is answered with the default (Yes unless
// told otherwise) and recorded as such, so a test can see it was asked.

#include "store/Prompter.h"

#include <QList>
#include <QQueue>
#include <QVariant>

namespace yq {

class ScriptedPrompter : public Prompter
{
public:
    struct Shown {
        Kind kind;
        QString title;
        QString text;
    };

    // Answers, consumed in order by the calls that take them.
    void answerYes() { m_answers.enqueue(true); }
    void answerNo() { m_answers.enqueue(false); }
    void answerText(const std::optional<QString> &text);
    void answerFile(const QString &path) { m_files.enqueue(path); }
    void setDefaultYes(bool yes) { m_defaultYes = yes; }

    bool askYesNo(const QString &text, const QString &title, Kind icon) override;
    void inform(const QString &text, const QString &title) override;
    void warn(const QString &text, const QString &title) override;
    void error(const QString &text, const QString &title) override;
    std::optional<QString> askText(const QString &title, const QString &label, const QString &initial) override;
    QString openFileName(const QString &title, const QString &filter, const QString &directory) override;
    QString saveFileName(const QString &title, const QString &filter, const QString &proposedName,
                         const QString &defaultSuffix) override;

    const QList<Shown> &shown() const { return m_shown; }
    // Just the texts, in the order shown.
    QStringList texts() const;
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    // Proposed names passed to saveFileName, in order.
    const QStringList &proposedNames() const { return m_proposed; }
    void clear() { m_shown.clear(); }

private:
    QList<Shown> m_shown;
    QQueue<bool> m_answers;
    QQueue<std::optional<QString>> m_texts;
    QQueue<QString> m_files;
    QStringList m_proposed;
    bool m_defaultYes = true;
};

} // namespace yq
