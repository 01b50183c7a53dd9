/*
 * Turns exceptions that leave an event handler into one error message, so they do not unwind
 * through Qt's event loop. notify() catches them and passes their text to reportError(), which
 * prefers the prompter and falls back to a plain message box while none is set.
 */
#include "app/ShellApplication.h"

#include "store/Database.h"
#include "store/Prompter.h"
#include "store/TextCodec.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <exception>

namespace yq {

ShellApplication::ShellApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool ShellApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError &e) {
        reportError(e.text());
    } catch (const FileError &e) {
        reportError(e.text());
    } catch (const std::exception &e) {
        reportError(QString::fromUtf8(e.what()));
    }
    // The event counts as not handled after an exception.
    return false;
}

void ShellApplication::reportError(const QString &text)
{
    // The message box runs its own event loop; an error raised inside it is
    // not shown on top of the first one.
    if (m_reporting)
        return;
    m_reporting = true;
    if (m_prompter)
        m_prompter->error(text, QStringLiteral("错误"));
    else
        QMessageBox::critical(nullptr, QStringLiteral("错误"), text);
    m_reporting = false;
}

void ShellApplication::loadChineseTranslations()
{
    auto *translator = new QTranslator(this);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The translator is kept only when its file loads; the application then owns it as parent.
    if (translator->load(QStringLiteral("qtbase_zh_CN"), dir))
        installTranslator(translator);
    else
        delete translator;
}

} // namespace yq
