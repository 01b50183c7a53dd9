#pragma once

// frmLoginShow: the borderless start-up window shown while the database opens.
// A moment after it is shown it asks for the main window (ready()).

#include <QTimer>
#include <QWidget>

namespace yq {

class SplashWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SplashWindow(QWidget *parent = nullptr);

Q_SIGNALS:
    // Once, on the first tick of the timer started when the window shows.
    void ready();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QTimer m_timer;
    bool m_started = false;
};

} // namespace yq
