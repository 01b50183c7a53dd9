/*
 * Builds and runs a frameless window painted with the brand picture, with labels for version,
 * contacts and home link on top. Mouse input takes two paths: a release on a label goes through
 * eventFilter(), while a press on the picture starts a click or a drag that the three mouse
 * handlers tell apart through m_pressed and m_dragging. The version text is filled in on show.
 */
#include "app/AboutWindow.h"
#include "store/ObjectNames.h"

#include "app/BrandPicture.h"
#include "app/DesktopServices.h"
#include "app/ShellSettings.h"
#include "store/Version.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>

namespace yq {

AboutWindow::AboutWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(names::about::frmAbout);
    setAccessibleName(QStringLiteral("关于"));
    setFixedSize(469, 309);

    m_version = addLabel(names::about::Version, QString());
    m_version->move(34, 170);

    Settings &settings = Settings::instance();
    int y = 200;
    const struct {
        QLatin1StringView name;
        const SettingKey &key;
    } contacts[] = {{names::about::lblWeb, kMakerContactWeb},
                    {names::about::lblMail, kMakerContactMail},
                    {names::about::lblIM, kMakerContactIm}};
    // An empty setting gets no label and no gap, as y advances only for labels made: rows sit at
    // 200, 222 and 244, and without the first value the second moves up to 200.
    for (const auto &contact : contacts) {
        const QString value = settings.value(contact.key);
        if (value.isEmpty())
            continue;
        QLabel *label = addLabel(QString::fromLatin1(contact.name), value);
        label->move(34, y);
        y += 22;
    }

    m_home = addLabel(names::about::lblHome, QStringLiteral("官方网站"));
    m_home->setCursor(Qt::PointingHandCursor);
    // The width must be final before the move, because the label is placed 10 pixels from the
    // right edge.
    m_home->adjustSize();
    m_home->move(width() - m_home->width() - 10, 8);

    auto *close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(close, &QShortcut::activated, this, &QDialog::close);
}

QLabel *AboutWindow::addLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(name);
    label->setAccessibleName(text);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(24, 40, 72));
    label->setPalette(pal);
    label->adjustSize();
    // The filter lets a release on the label close the window, as the window's own release handler
    // is not the receiver there.
    label->installEventFilter(this);
    return label;
}

void AboutWindow::showEvent(QShowEvent *event)
{
    // Set on each show, then resized, since the label was created empty and sized for that.
    const QString text = QStringLiteral("版本：") + FileVersionText();
    m_version->setText(text);
    m_version->setAccessibleName(text);
    m_version->adjustSize();
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - rect().center());
    }
    QDialog::showEvent(event);
}

bool AboutWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The home label opens the site first; then, as with the other labels, the window closes and
    // the event is consumed.
    if (event->type() == QEvent::MouseButtonRelease && qobject_cast<QLabel *>(watched)) {
        if (watched == m_home)
            DesktopServices::instance().openUrl(QUrl(Settings::instance().value(kMakerBaseUrl)));
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AboutWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintBrandPicture(painter, rect());
}

// The picture fills the window: a press that moves drags it, a press that
// does not is a click and closes it.
void AboutWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragging = false;
    // Keeps the pointer's offset inside the window, so a drag holds the same point under the
    // pointer. Window at (100,100) and press at (150,130) give (50,30).
    m_pressAt = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void AboutWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    // Where the window's corner would go. With that offset, a pointer at (153,131) gives
    // (103,101), a distance of 4, which stays a click while it is below the start distance.
    const QPoint target = event->globalPosition().toPoint() - m_pressAt;
    if (!m_dragging && (target - frameGeometry().topLeft()).manhattanLength() < QApplication::startDragDistance())
        return;
    if (!m_dragging) {
        m_dragging = true;
        // The window manager moves it where it can; elsewhere we follow the mouse.
        if (windowHandle() && windowHandle()->startSystemMove()) {
            m_pressed = false;
            return;
        }
    }
    move(target);
}

void AboutWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Read before the flags are reset; a release without a press of ours, or after a drag, does
    // not close.
    const bool click = m_pressed && !m_dragging;
    m_pressed = false;
    m_dragging = false;
    if (click)
        close();
}

} // namespace yq
