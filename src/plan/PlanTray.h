#pragma once

// The notification-area icon of the sync plan (_RzTrayIcon): shown only while
// a plan is active, its hint tells the plan's state, its frames turn once a
// second while a step runs, and its popup menu (_PopupMenuSync) holds the one
// entry "取消执行同步计划". A click does not restore the window.
//
// The plan talks only to this object, which keeps the state itself and
// mirrors it onto a QSystemTrayIcon where the desktop has a notification
// area. Elsewhere a small status window (PlanStatusWindow) shows the same
// hint and cancel command, so a running plan can always be watched and ended.

#include "store/Settings.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace yq {

class PlanStatusWindow;

// Whether the desktop has a notification area, as asked when a PlanTray is
// made; QSystemTrayIcon::isSystemTrayAvailable() unless a test replaces it
// (an empty function restores the desktop's answer).
bool TrayAvailable();
void SetTrayAvailability(std::function<bool()> probe);

// One animation frame per this many milliseconds.
inline constexpr SettingKey kPlanFrameMs{"plan/frame_ms", "1000"};

inline constexpr char kPlanInitialHint[] = "正在执行同步计划";
inline constexpr char kCancelPlanCaption[] = "取消执行同步计划";

class PlanTray : public QObject
{
    Q_OBJECT
public:
    explicit PlanTray(QObject *parent = nullptr);
    ~PlanTray() override;

    void setShown(bool shown);
    bool isShown() const { return m_shown; }

    void setHint(const QString &hint);
    QString hint() const { return m_hint; }

    // Advances one frame per tick, wrapping; stopping shows the first frame.
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_animation.isActive(); }
    int frame() const { return m_frame; }
    int frameCount() const { return int(m_frames.size()); }

    QMenu *menu() const { return m_menu.get(); }
    QAction *cancelAction() const { return m_cancel; }
    // Whether the state lives in a notification-area icon; without one the
    // status window stands in and the main window stays reachable.
    bool hasNotificationArea() const { return m_hasTray; }
    // Null where the desktop has no notification area.
    QSystemTrayIcon *systemIcon() const { return m_icon; }
    // Null where it has one.
    PlanStatusWindow *statusWindow() const { return m_window.get(); }

Q_SIGNALS:
    void hintChanged(const QString &hint);
    // The menu entry "取消执行同步计划".
    void cancelRequested();

private:
    void showFrame(int frame);

    std::unique_ptr<QMenu> m_menu;
    QAction *m_cancel = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
    std::unique_ptr<PlanStatusWindow> m_window;
    QList<QIcon> m_frames;
    QTimer m_animation;
    QString m_hint;
    int m_frame = 0;
    bool m_shown = false;
    bool m_hasTray = false;
};

} // namespace yq
