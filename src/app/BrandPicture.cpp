/*
 * Draws the brand picture with vector shapes, back to front: sky gradient, three clouds, the
 * magpie, then two lines of text. Positions and sizes are fractions of the given area, so the
 * picture scales with it and may start at any origin. The painter's state is saved and restored
 * around the whole, leaving the caller's pen, brush and font as they were.
 */
#include "app/BrandPicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRect>

namespace yq {

namespace {

// Four overlapping ellipses around the given centre, with radii in proportion to size. The fill is
// translucent, so overlaps come out denser than the edges.
void paintCloud(QPainter &painter, QPointF at, double size, int alpha)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, alpha));
    painter.drawEllipse(at, size * 1.1, size * 0.55);
    painter.drawEllipse(at + QPointF(-size * 0.7, size * 0.12), size * 0.6, size * 0.4);
    painter.drawEllipse(at + QPointF(size * 0.75, size * 0.1), size * 0.7, size * 0.42);
    painter.drawEllipse(at + QPointF(size * 0.1, -size * 0.35), size * 0.55, size * 0.45);
}

// Drawn in its own coordinates with the body's centre at (0,0), the head towards positive x and up
// as negative y. Translating before scaling keeps the given point unscaled. Later shapes cover
// earlier ones, so the order of the parts matters.
void paintMagpie(QPainter &painter, QPointF at, double scale)
{
    painter.save();
    painter.translate(at);
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);

    // Body and long tail in black, with the white belly and wing patch that
    // make the bird a magpie.
    QPainterPath tail;
    tail.moveTo(-10, 4);
    tail.cubicTo(-40, 10, -62, 22, -78, 34);
    tail.lineTo(-70, 26);
    tail.cubicTo(-52, 14, -34, 4, -10, -4);
    // This dark brush stays set for tail, body, head and beak, until the belly switches to white.
    painter.setBrush(QColor(30, 34, 48));
    painter.drawPath(tail);

    QPainterPath body;
    body.addEllipse(QPointF(0, 0), 22, 11);
    painter.drawPath(body);
    painter.drawEllipse(QPointF(22, -6), 8, 7);

    QPainterPath beak;
    beak.moveTo(29, -7);
    beak.lineTo(38, -5);
    beak.lineTo(29, -3);
    painter.drawPath(beak);

    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(4, 4), 12, 5);

    // The wing comes after the belly and covers part of it; the light patch must follow the wing
    // to be seen on it.
    QPainterPath wing;
    wing.moveTo(-6, -4);
    wing.cubicTo(-2, -30, 14, -44, 30, -48);
    wing.cubicTo(18, -34, 12, -18, 8, -4);
    wing.closeSubpath();
    painter.setBrush(QColor(30, 34, 48));
    painter.drawPath(wing);
    QPainterPath patch;
    patch.moveTo(0, -10);
    patch.cubicTo(4, -24, 12, -32, 20, -36);
    patch.cubicTo(14, -26, 10, -18, 7, -8);
    patch.closeSubpath();
    painter.setBrush(QColor(240, 244, 250));
    painter.drawPath(patch);

    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(24, -8), 1.6, 1.6);
    painter.restore();
}

} // namespace

void PaintBrandPicture(QPainter &painter, const QRect &area)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs between the area's own corners, so its colour stops fall at the same
    // relative heights for any size or position.
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0.0, QColor(64, 118, 186));
    sky.setColorAt(0.65, QColor(150, 196, 232));
    sky.setColorAt(1.0, QColor(236, 244, 250));
    painter.fillRect(area, sky);

    const double w = area.width();
    const double h = area.height();
    paintCloud(painter, area.topLeft() + QPointF(w * 0.18, h * 0.72), w * 0.09, 200);
    paintCloud(painter, area.topLeft() + QPointF(w * 0.78, h * 0.80), w * 0.12, 220);
    paintCloud(painter, area.topLeft() + QPointF(w * 0.62, h * 0.22), w * 0.06, 120);
    // The scale is 1.3 at a width of 469 and follows the width alone, so the bird keeps its
    // proportions when the area's shape changes.
    paintMagpie(painter, area.topLeft() + QPointF(w * 0.72, h * 0.42), w / 469.0 * 1.3);

    QFont title(QStringLiteral("宋体"));
    // Font sizes follow the height but keep a readable minimum: a height of 309 gives 49 pixels,
    // while 50 would give 8 and is raised to 12.
    title.setPixelSize(qMax(12, int(h * 0.16)));
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(255, 255, 255, 235));
    painter.drawText(QRectF(area.left() + w * 0.08, area.top() + h * 0.18, w * 0.5, h * 0.25),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("云鹊店铺"));
    // Copies the title font for its family, then undoes the bold and sets a smaller size, 15
    // pixels at a height of 309.
    QFont sub(title);
    sub.setBold(false);
    sub.setPixelSize(qMax(10, int(h * 0.05)));
    painter.setFont(sub);
    painter.setPen(QColor(255, 255, 255, 210));
    painter.drawText(QRectF(area.left() + w * 0.08, area.top() + h * 0.42, w * 0.6, h * 0.1),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("店铺库存 · 价格同步"));
    painter.restore();
}

} // namespace yq
