/*
 * Puts a running chain's captions and messages into console text. Captions come through
 * ConsoleProgress and messages through ConsolePrompter; both flatten their text with OneLine and
 * hand it to the ConsoleOutput they hold by reference, which must outlive them. ConsoleOutput
 * remembers whether a progress line is still open on the terminal, and line() and errorLine() end
 * it first, so a message does not run on behind a caption.
 */
#include "sync/ConsoleReporter.h"

#include <QRegularExpression>

namespace yq {

namespace {

constexpr qint64 kPlainLineIntervalMs = 1000;

// The caption without its figures: "正在下载...(12%)" and "...(13%)" share it.
QString shapeOf(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    QString shape = text;
    return shape.replace(digits, QStringLiteral("#"));
}

} // namespace

QString OneLine(const QString &text)
{
    QString t = text;
    // CR LF must go first: "a\r\nb" becomes "a b", while replacing the single characters first
    // would leave two spaces.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return t.trimmed();
}

ConsoleOutput::ConsoleOutput(std::FILE *out, std::FILE *err, bool terminal)
    : m_out(out)
    , m_err(err)
    , m_terminal(terminal)
{
}

void ConsoleOutput::write(std::FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

void ConsoleOutput::endProgress()
{
    if (m_terminal && m_progressOpen) {
        write(m_out, QStringLiteral("\n"));
        m_progressOpen = false;
    }
}

void ConsoleOutput::line(const QString &text)
{
    if (m_quiet)
        return;
    endProgress();
    write(m_out, text + QLatin1Char('\n'));
}

void ConsoleOutput::errorLine(const QString &text)
{
    // Unlike line(), this does not look at m_quiet, so errors still appear in quiet mode.
    endProgress();
    write(m_err, text + QLatin1Char('\n'));
}

void ConsoleOutput::progress(const QString &text, bool force)
{
    if (m_quiet || text.isEmpty() || text == m_lastProgress)
        return;
    if (m_terminal) {
        m_lastProgress = text;
        // Carriage return, the text, then clear what a longer line left.
        write(m_out, QStringLiteral("\r") + text + QStringLiteral("\x1b[K"));
        m_progressOpen = true;
        return;
    }
    const QString shape = shapeOf(text);
    const bool newWords = shape != m_lastShape;
    const bool percent = text.contains(QLatin1Char('%'));
    // An unforced line is dropped only if its shape is the old one, it has no percent sign and
    // under a second has passed. "行 10" then "行 20" share the shape "行 #", so the second waits;
    // "12%" then "13%" are both written.
    if (!force && !newWords && !percent && m_sinceLine.isValid() && m_sinceLine.elapsed() < kPlainLineIntervalMs)
        return;
    // Only what was written counts as said: a skipped figure is written when forced.
    m_lastProgress = text;
    m_lastShape = shape;
    m_sinceLine.start();
    write(m_out, text + QLatin1Char('\n'));
}

void ConsoleProgress::showPanel()
{
    m_visible = true;
    m_fresh = true;
}

void ConsoleProgress::hidePanel()
{
    // Forced, so the last figures of a pass are written even if the one-second limit held them
    // back.
    if (m_visible && !m_caption.isEmpty())
        m_out.progress(m_caption, true);
    m_visible = false;
    m_out.endProgress();
}

void ConsoleProgress::setCaption(const QString &caption)
{
    m_caption = OneLine(caption);
    // The first caption after showPanel() is forced, so a new pass is announced even if its words
    // match the previous one.
    m_out.progress(m_caption, m_fresh);
    m_fresh = false;
}

void ConsoleProgress::setRetryText(const QString &text)
{
    m_out.progress(m_caption + QStringLiteral(" ") + OneLine(text), false);
}

bool ConsolePrompter::askYesNo(const QString &text, const QString &, Kind)
{
    m_out.line(OneLine(text) + QStringLiteral(" → 是"));
    return true;
}

void ConsolePrompter::inform(const QString &text, const QString &)
{
    m_out.line(OneLine(text));
}

void ConsolePrompter::warn(const QString &text, const QString &)
{
    m_problem = OneLine(text);
    m_out.errorLine(m_problem);
}

void ConsolePrompter::error(const QString &text, const QString &)
{
    m_problem = OneLine(text);
    m_out.errorLine(m_problem);
}

std::optional<QString> ConsolePrompter::askText(const QString &, const QString &, const QString &)
{
    return std::nullopt;
}

QString ConsolePrompter::openFileName(const QString &, const QString &, const QString &)
{
    return QString();
}

QString ConsolePrompter::saveFileName(const QString &, const QString &, const QString &, const QString &)
{
    return QString();
}

} // namespace yq
