#pragma once

// What yunque-sync shows in place of the desktop's progress panels and
// message boxes. On a terminal the chain's caption is one line rewritten in
// place; into a file or the journal it becomes plain lines, one per change of
// the caption's words (a new percentage counts) and at most one a second
// while only the figures of a long pass change, so a log stays readable.
//
// Nobody answers questions on a timer's run: each is written out and
// answered Yes (the chains ask none that matter under the plan; the
// safety check stops instead of asking). Warnings and errors are kept: the
// last one is the reason a step did not run or ended.

#include "store/ProgressDisplay.h"
#include "store/Prompter.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace yq {

class ConsoleOutput
{
public:
    // terminal: rewrite the progress line in place.
    ConsoleOutput(std::FILE *out, std::FILE *err, bool terminal);

    // A line of its own (ends a progress line first).
    void line(const QString &text);
    void errorLine(const QString &text);
    // The progress line: rewritten on a terminal, plain lines otherwise.
    void progress(const QString &text, bool force);
    // Ends the progress line on a terminal.
    void endProgress();
    bool terminal() const { return m_terminal; }
    // Only errors are written.
    void setQuiet(bool quiet) { m_quiet = quiet; }

private:
    void write(std::FILE *to, const QString &text);

    std::FILE *m_out;
    std::FILE *m_err;
    bool m_terminal;
    bool m_quiet = false;
    bool m_progressOpen = false;
    QString m_lastProgress;
    QString m_lastShape;
    QElapsedTimer m_sinceLine;
};

// A caption as one line: CR LF and LF become " ", surrounding space trimmed.
QString OneLine(const QString &text);

class ConsoleProgress : public ProgressDisplay
{
public:
    explicit ConsoleProgress(ConsoleOutput &out)
        : m_out(out)
    {
    }

    void showPanel() override;
    void hidePanel() override;
    bool isPanelVisible() const override { return m_visible; }
    void setCaption(const QString &caption) override;
    void setRetryText(const QString &text) override;
    void hideRetry() override {}
    void setCounters(const QString &, const QString &) override {}

private:
    ConsoleOutput &m_out;
    bool m_visible = false;
    bool m_fresh = false;
    QString m_caption;
};

class ConsolePrompter : public Prompter
{
public:
    explicit ConsolePrompter(ConsoleOutput &out)
        : m_out(out)
    {
    }

    bool askYesNo(const QString &text, const QString &title, Kind icon) override;
    void inform(const QString &text, const QString &title) override;
    void warn(const QString &text, const QString &title) override;
    void error(const QString &text, const QString &title) override;
    std::optional<QString> askText(const QString &title, const QString &label, const QString &initial) override;
    QString openFileName(const QString &title, const QString &filter, const QString &directory) override;
    QString saveFileName(const QString &title, const QString &filter, const QString &proposedName,
                         const QString &defaultSuffix) override;

    // The last warning or error since clearProblem(); empty when none.
    QString problem() const { return m_problem; }
    void clearProblem() { m_problem.clear(); }

private:
    ConsoleOutput &m_out;
    QString m_problem;
};

} // namespace yq
