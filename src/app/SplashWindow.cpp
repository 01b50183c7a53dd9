/*
 * Shows a fixed-size picture with a loading label and emits ready() after a delay. The constructor
 * places the window and wires the single-shot timer, but the first show starts it, so the delay
 * counts from the moment the window appears. The picture is repainted to fit the current size.
 */
#include "app/SplashWindow.h"
#include "store/ObjectNames.h"

#include "app/BrandPicture.h"
#include "app/ShellSettings.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace yq {

SplashWindow::SplashWindow(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(names::splash::frmLoginShow);
    setAccessibleName(QStringLiteral("云鹊"));
    resize(469, 309);

    auto *loading = new QLabel(QStringLiteral("Loading..."), this);
    loading->setObjectName(names::splash::lblLoading);
    loading->setAccessibleName(loading->text());
    QPalette pal = loading->palette();
    pal.setColor(QPalette::WindowText, QColor(40, 60, 90));
    loading->setPalette(pal);
    loading->adjustSize();
    loading->move(14, height() - loading->height() - 12);

    // Centred horizontally; a little above the middle vertically.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // On a screen 1080 high the 309 high window gets 540 - 221 = 319 as its top, where exact
        // centring would give about 385.
        const int top = int(std::lround(area.height() / 2.0)) - int(std::lround(height() / 1.4));
        move(area.left() + (area.width() - width()) / 2, area.top() + top);
    }

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SplashWindow::ready);
}

void SplashWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the window again must neither restart the timer nor emit ready() twice.
    if (m_started)
        return;
    m_started = true;
    resize(467, 307);
    m_timer.start(Settings::instance().intValue(kSplashDelayMs));
}

void SplashWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintBrandPicture(painter, rect());
}

} // namespace yq
