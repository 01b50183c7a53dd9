/*
 * Drives a ticker: a timer advances m_offset and each paint turns that offset into the text's x
 * position. The timer is started on show and stopped on hide, so a hidden label costs no ticks.
 */
#include "app/MarqueeLabel.h"

#include <QPainter>

namespace yq {

MarqueeLabel::MarqueeLabel(QWidget *parent)
    : QLabel(parent)
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &MarqueeLabel::step);
}

void MarqueeLabel::step()
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // Text that fits stands still; resetting the offset once avoids a repaint on every later tick.
    if (text().isEmpty() || textWidth <= width()) {
        if (m_offset != 0) {
            m_offset = 0;
            update();
        }
        return;
    }
    // Enters at the right edge once it has left at the left one.
    if (++m_offset > textWidth + width())
        m_offset = 0;
    update();
}

void MarqueeLabel::paintEvent(QPaintEvent *event)
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    if (textWidth <= width()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    // With 300 px of text in a 200 px label without margins, offset 0 starts at the right edge,
    // 200 at the left.
    const int x = area.left() + area.width() - m_offset;
    painter.drawText(QRect(x, area.top(), textWidth, area.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void MarqueeLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    m_timer.start();
}

void MarqueeLabel::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QLabel::hideEvent(event);
}

} // namespace yq
