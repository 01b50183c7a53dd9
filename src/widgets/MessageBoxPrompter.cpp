/*
 * Puts each question or message in a modal Qt dialog and returns once the user has closed it. The
 * three message methods share show(), which differs for them only in the icon; askYesNo builds its
 * own box for its two buttons. Every dialog asks owner() for its parent at the time of the call.
 */
#include "widgets/MessageBoxPrompter.h"
#include "store/ObjectNames.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace yq {

namespace {

QMessageBox::Icon iconOf(Prompter::Kind kind)
{
    switch (kind) {
    case Prompter::Kind::Information: return QMessageBox::Information;
    case Prompter::Kind::Warning: return QMessageBox::Warning;
    case Prompter::Kind::Error: return QMessageBox::Critical;
    case Prompter::Kind::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

// The active window comes first, so a message raised from a dialog lies over that dialog. With no
// window active, as when another application is in front, the visible main window is used; without
// that the result is null and the dialog has no parent.
QWidget *MessageBoxPrompter::owner()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->objectName() == names::mainWindow::frmMain)
            return top;
    }
    return nullptr;
}

void MessageBoxPrompter::show(Kind kind, const QString &text, const QString &title)
{
    QMessageBox box(iconOf(kind), title, text, QMessageBox::Ok, owner());
    box.exec();
}

bool MessageBoxPrompter::askYesNo(const QString &text, const QString &title, Kind icon)
{
    QMessageBox box(iconOf(icon), title, text, QMessageBox::Yes | QMessageBox::No, owner());
    // Enter answers Yes; Escape or closing the box counts as No, so the result is true only for an
    // explicit Yes.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void MessageBoxPrompter::inform(const QString &text, const QString &title)
{
    show(Kind::Information, text, title);
}

void MessageBoxPrompter::warn(const QString &text, const QString &title)
{
    show(Kind::Warning, text, title);
}

void MessageBoxPrompter::error(const QString &text, const QString &title)
{
    show(Kind::Error, text, title);
}

std::optional<QString> MessageBoxPrompter::askText(const QString &title, const QString &label, const QString &initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(owner(), title, label, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString MessageBoxPrompter::openFileName(const QString &title, const QString &filter, const QString &directory)
{
    return QFileDialog::getOpenFileName(owner(), title, directory, filter);
}

QString MessageBoxPrompter::saveFileName(const QString &title, const QString &filter, const QString &proposedName,
                                         const QString &defaultSuffix)
{
    QFileDialog dialog(owner(), title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(proposedName);
    // A dialog object is used instead of the static call so the default suffix can be set: "stock"
    // typed with suffix "csv" comes back as "stock.csv". Cancelling gives a null string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace yq
