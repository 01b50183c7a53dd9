/*
 * Keeps the hint, visibility and animation frame of a running plan and copies them to whichever
 * display the constructor chose: a tray icon or a status window. Exactly one of m_icon and
 * m_window is set, so each setter tests both pointers. Cancel commands from either display go
 * through the same menu action and leave as cancelRequested.
 */
#include "plan/PlanTray.h"
#include "store/ObjectNames.h"

#include "plan/PlanStatusWindow.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <algorithm>

namespace yq {

namespace {

// Returned by reference so that SetTrayAvailability can replace the one shared function; while it
// is empty the desktop is asked.
std::function<bool()> &trayProbe()
{
    static std::function<bool()> probe;
    return probe;
}

// Four frames: a ring with a dot going round it.
QList<QIcon> makeFrames()
{
    QList<QIcon> frames;
    for (int i = 0; i < 4; ++i) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(168, 4, 4), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(237, 128, 128));
        // Top, right, bottom, left, so rising frame numbers move the dot clockwise; frame 1 sits
        // at (13.5, 8).
        const QPointF centres[] = {{8, 2.5}, {13.5, 8}, {8, 13.5}, {2.5, 8}};
        p.drawEllipse(centres[i], 2.5, 2.5);
        // Drawing has to be finished before the pixmap is handed to the icon.
        p.end();
        frames << QIcon(pixmap);
    }
    return frames;
}

} // namespace

bool TrayAvailable()
{
    const auto &probe = trayProbe();
    return probe ? probe() : QSystemTrayIcon::isSystemTrayAvailable();
}

void SetTrayAvailability(std::function<bool()> probe)
{
    trayProbe() = std::move(probe);
}

PlanTray::PlanTray(QObject *parent)
    : QObject(parent)
    , m_menu(std::make_unique<QMenu>())
    , m_frames(makeFrames())
    , m_hint(QString::fromUtf8(kPlanInitialHint))
{
    m_menu->setObjectName(names::plan::PopupMenuSync);
    m_cancel = m_menu->addAction(QString::fromUtf8(kCancelPlanCaption));
    m_cancel->setObjectName(names::plan::actCancelPlan);
    connect(m_cancel, &QAction::triggered, this, &PlanTray::cancelRequested);

    m_animation.setObjectName(names::plan::TimerTrayFrames);
    // From frame 3 the next is (3 + 1) % 4 = 0.
    connect(&m_animation, &QTimer::timeout, this, [this] { showFrame((m_frame + 1) % frameCount()); });

    // Asked once per object; a notification area that appears later does not change the display.
    m_hasTray = TrayAvailable();
    if (m_hasTray) {
        m_icon = new QSystemTrayIcon(m_frames.first(), this);
        m_icon->setObjectName(names::plan::RzTrayIcon);
        m_icon->setToolTip(m_hint);
        // Right click opens the menu; clicks are left alone on purpose, the
        // window comes back only through the cancel entry.
        m_icon->setContextMenu(m_menu.get());
    } else {
        m_window = std::make_unique<PlanStatusWindow>();
        m_window->setHint(m_hint);
        connect(m_window.get(), &PlanStatusWindow::cancelRequested, m_cancel, &QAction::trigger);
    }
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
PlanTray::~PlanTray() = default;

void PlanTray::setShown(bool shown)
{
    m_shown = shown;
    if (m_icon)
        m_icon->setVisible(shown);
    if (m_window) {
        m_window->setVisible(shown);
        if (shown)
            m_window->raise();
    }
}

void PlanTray::setHint(const QString &hint)
{
    m_hint = hint;
    if (m_icon)
        m_icon->setToolTip(hint);
    if (m_window)
        m_window->setHint(hint);
    Q_EMIT hintChanged(hint);
}

void PlanTray::startAnimation()
{
    // At least 1 ms, since a zero interval would fire on every pass of the event loop.
    m_animation.setInterval(std::max(1, Settings::instance().intValue(kPlanFrameMs)));
    m_animation.start();
}

void PlanTray::stopAnimation()
{
    m_animation.stop();
    showFrame(0);
}

void PlanTray::showFrame(int frame)
{
    // Recorded even without an icon, so frame() still advances.
    m_frame = frame;
    if (m_icon)
        m_icon->setIcon(m_frames.at(frame));
}

} // namespace yq
