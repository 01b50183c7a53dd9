/*
 * Keeps no state between calls, which is why the parent lookup and the common message path are
 * static. Callers wait inside each method while the dialog runs its own event loop, so timers and
 * other events can still be handled before the call returns.
 */
#pragma once

// The window side of Prompter: modal message boxes, input and file dialogs
// over the active window.

#include "store/Prompter.h"

class QWidget;

namespace yq {

class MessageBoxPrompter : public Prompter
{
public:
    bool askYesNo(const QString &text, const QString &title, Kind icon) override;
    void inform(const QString &text, const QString &title) override;
    void warn(const QString &text, const QString &title) override;
    void error(const QString &text, const QString &title) override;
    // No value means cancelled; an empty string means the user accepted an empty text.
    std::optional<QString> askText(const QString &title, const QString &label, const QString &initial) override;
    QString openFileName(const QString &title, const QString &filter, const QString &directory) override;
    QString saveFileName(const QString &title, const QString &filter, const QString &proposedName,
                         const QString &defaultSuffix) override;

private:
    static QWidget *owner();
    static void show(Kind kind, const QString &text, const QString &title);
};

} // namespace yq
