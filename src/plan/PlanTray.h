#pragma once

// The notification-area icon of the sync plan (_RzTrayIcon): shown only while
// a plan is active, its hint tells the plan's state, its frames turn once a
// second while a step runs, and its popup menu (_PopupMenuSync) holds the one
// entry "取消执行同步计划". A click does not restore the window.
//
// The plan talks only to this object, which keeps the state itself and
// mirrors it onto a QSystemTrayIcon where the desktop has a notification
// area; elsewhere (and in tests) the state is all there is.

#include "store/Settings.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace yq {

// One animation frame per this many milliseconds.
inline constexpr SettingKey kPlanFrameMs{"plan/frame_ms", "1000"};

inline constexpr char kPlanInitialHint[] = "正在执行同步计划";
inline constexpr char kCancelPlanCaption[] = "取消执行同步计划";

class PlanTray : public QObject {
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
    // Null where the desktop has no notification area.
    QSystemTrayIcon *systemIcon() const { return m_icon; }

Q_SIGNALS:
    void hintChanged(const QString &hint);
    // The menu entry "取消执行同步计划".
    void cancelRequested();

private:
    void showFrame(int frame);

    std::unique_ptr<QMenu> m_menu;
    QAction *m_cancel = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
    QList<QIcon> m_frames;
    QTimer m_animation;
    QString m_hint;
    int m_frame = 0;
    bool m_shown = false;
};

} // namespace yq
