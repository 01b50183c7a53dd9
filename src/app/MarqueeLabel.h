#pragma once

// A label whose text scrolls from right to left, one pixel per step, when it
// does not fit (the news line of the status bar).

#include <QLabel>
#include <QTimer>

namespace yq {

class MarqueeLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MarqueeLabel(QWidget *parent = nullptr);
    void setScrollDelay(int milliseconds) { m_timer.setInterval(milliseconds); }
    int scrollDelay() const { return m_timer.interval(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void step();
    QTimer m_timer;
    int m_offset = 0;
};

} // namespace yq
