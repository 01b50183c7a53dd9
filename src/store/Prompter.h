#pragma once

// The only way the program's logic talks to the user. The window implements it
// with message boxes and file dialogs; tests implement it with a script of
// answers that records every text shown.

#include <QString>
#include <QStringList>

#include <optional>

namespace yq {

class Prompter
{
public:
    enum class Kind { Information, Warning, Error, Question };

    virtual ~Prompter() = default;

    // Yes/No question; true for Yes.
    virtual bool askYesNo(const QString &text, const QString &title = QStringLiteral("提示"),
                          Kind icon = Kind::Question) = 0;
    virtual void inform(const QString &text, const QString &title = QStringLiteral("提示")) = 0;
    virtual void warn(const QString &text, const QString &title = QStringLiteral("提示")) = 0;
    virtual void error(const QString &text, const QString &title = QStringLiteral("错误")) = 0;
    // A line of text; nullopt when the user cancels.
    virtual std::optional<QString> askText(const QString &title, const QString &label,
                                           const QString &initial = QString()) = 0;
    // A file to read; empty when the user cancels. filter uses Qt's form
    // ("csv 文件 (*.csv)").
    virtual QString openFileName(const QString &title, const QString &filter, const QString &directory = QString()) = 0;
    // A file to write; empty when the user cancels.
    virtual QString saveFileName(const QString &title, const QString &filter, const QString &proposedName,
                                 const QString &defaultSuffix) = 0;
};

} // namespace yq
