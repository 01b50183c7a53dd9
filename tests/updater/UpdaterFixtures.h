#pragma once

// Small stand-ins for the updater's tests: a minimal executable carrying a
// version note, and a prompter that records what it is asked.

#include "updater/UpdaterPrompter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace yq::updater::test {

// A 64-bit little-endian ELF file whose only content is one note segment
// with the given version, followed by a payload that makes files differ.
inline QByteArray elfWithVersion(const QString &version, const QByteArray &payload = "program")
{
    const auto put = [](QByteArray &b, int at, quint64 v, int size) {
        for (int i = 0; i < size; ++i)
            b[at + i] = char(v >> (8 * i));
    };
    constexpr int noteAt = 64 + 56;
    QByteArray elf(noteAt + 36, '\0');
    elf.replace(0, 7, QByteArray::fromHex("7f454c46020101"));
    put(elf, 16, 2, 2);  // an executable
    put(elf, 18, 62, 2); // x86-64
    put(elf, 20, 1, 4);
    put(elf, 32, 64, 8); // program headers right after this header
    put(elf, 52, 64, 2);
    put(elf, 54, 56, 2);
    put(elf, 56, 1, 2);
    put(elf, 64, 4, 4); // PT_NOTE
    put(elf, 64 + 8, noteAt, 8);
    put(elf, 64 + 32, 36, 8);
    put(elf, 64 + 40, 36, 8);
    put(elf, noteAt, 7, 4);
    put(elf, noteAt + 4, 16, 4);
    put(elf, noteAt + 8, 1, 4);
    elf.replace(noteAt + 12, 7, QByteArray("Yunque", 7));
    const QStringList parts = version.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        put(elf, noteAt + 20 + 4 * i, parts.value(i).toUInt(), 4);
    return elf + payload;
}

// Every box shown, as "kind|title|text" with kind inform, warn or ask.
class RecordingPrompter : public UpdaterPrompter
{
public:
    QStringList shown;
    QList<bool> answers; // for askYesNo, in order; No when none is left

    void inform(const QString &text, const QString &title) override { record("inform", text, title); }
    void warn(const QString &text, const QString &title) override { record("warn", text, title); }
    bool askYesNo(const QString &text, const QString &title) override
    {
        record("ask", text, title);
        return !answers.isEmpty() && answers.takeFirst();
    }

    static QString line(const char *kind, const QString &text, const QString &title = QStringLiteral("在线升级"))
    {
        return QLatin1String(kind) + QLatin1Char('|') + title + QLatin1Char('|') + text;
    }

private:
    void record(const char *kind, const QString &text, const QString &title) { shown << line(kind, text, title); }
};

} // namespace yq::updater::test
