#pragma once

// How the updater's logic talks to the user: message boxes in the program,
// a script of answers in the tests.

#include <QString>

namespace yq::updater {

class UpdaterPrompter
{
public:
    virtual ~UpdaterPrompter() = default;
    virtual void inform(const QString &text, const QString &title) = 0;
    virtual void warn(const QString &text, const QString &title) = 0;
    virtual bool askYesNo(const QString &text, const QString &title) = 0;
};

} // namespace yq::updater
