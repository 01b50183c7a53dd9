#pragma once

// Where the desktop has no notification area, the sync plan cannot live in a
// tray icon: this small window takes its place. It stays on top and outside
// the (minimised) main window, shows the plan's hint texts as the icon's
// tool tip would, and offers the same single command "取消执行同步计划".
// Closing it does nothing: the plan is ended only by that command.

#include <QWidget>

class QLabel;
class QPushButton;

namespace yq {

class PlanStatusWindow : public QWidget
{
    Q_OBJECT
public:
    PlanStatusWindow();

    void setHint(const QString &hint);
    QString hint() const;
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_hint;
    QPushButton *m_cancel;
};

} // namespace yq
