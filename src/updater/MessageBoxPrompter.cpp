/*
 * Shows each prompt as a modal box over m_parent, so a call returns only after the user has
 * dismissed it.
 */
#include "updater/MessageBoxPrompter.h"

#include <QMessageBox>

namespace yq::updater {

void MessageBoxPrompter::inform(const QString &text, const QString &title)
{
    QMessageBox::information(m_parent, title, text);
}

void MessageBoxPrompter::warn(const QString &text, const QString &title)
{
    QMessageBox::warning(m_parent, title, text);
}

bool MessageBoxPrompter::askYesNo(const QString &text, const QString &title)
{
    // No is the default button; closing the box counts as no.
    return QMessageBox::question(m_parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace yq::updater
