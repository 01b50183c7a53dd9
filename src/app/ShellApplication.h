#pragma once

// The application object. Its event dispatch is the general error handler:
// an error that escapes an event handler (a database error no caller caught,
// for instance) is shown to the user and the program carries on.

#include <QApplication>

namespace yq {

class Prompter;

class ShellApplication : public QApplication
{
    Q_OBJECT
public:
    ShellApplication(int &argc, char **argv);

    // Where the general error handler shows its messages (not owned).
    void setErrorPrompter(Prompter *prompter) { m_prompter = prompter; }

    bool notify(QObject *receiver, QEvent *event) override;

    // Loads Qt's own Chinese texts (是 / 否 / 确定 / 取消 on standard buttons).
    void loadChineseTranslations();

    // Shows an escaped error's text; what notify() does with one.
    void reportError(const QString &text);

private:
    Prompter *m_prompter = nullptr;
    bool m_reporting = false;
};

} // namespace yq
