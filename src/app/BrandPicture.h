#pragma once

// The picture of the splash and about windows, painted rather than shipped:
// a sky gradient, soft clouds, a magpie in flight and the product name.

class QPainter;
class QRect;

namespace yq {

void PaintBrandPicture(QPainter &painter, const QRect &area);

} // namespace yq
