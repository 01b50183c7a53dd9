#include "widgets/ListModel.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace yq {

namespace {

constexpr int kMarkSize = 16;

// Drawn at run time so no picture files ship: a hollow grey square for an
// ordinary item, an orange square with "分" for a distribution item (the
// colour tells them apart where the font has no such glyph).
QIcon drawMark(int image)
{
    QImage picture(kMarkSize, kMarkSize, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(1.5, 1.5, kMarkSize - 3, kMarkSize - 3);
    if (image == ListModel::DistributionItem) {
        p.setPen(QPen(QColor(200, 80, 0), 1));
        p.setBrush(QColor(255, 128, 0));
        p.drawRoundedRect(box, 3, 3);
        QFont font = p.font();
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, QStringLiteral("分"));
    } else {
        p.setPen(QPen(QColor(150, 150, 150), 1));
        p.setBrush(QColor(250, 250, 250));
        p.drawRoundedRect(box, 3, 3);
    }
    p.end();
    return QIcon(QPixmap::fromImage(picture));
}

} // namespace

QIcon ListModel::itemMark(int image)
{
    if (image != PlainItem && image != DistributionItem)
        return {};
    // Every row of every list shares these two.
    static const QIcon marks[2] = {drawMark(PlainItem), drawMark(DistributionItem)};
    return marks[image];
}

QString ListModel::itemMarkMeaning(int image)
{
    switch (image) {
    case PlainItem: return QStringLiteral("普通宝贝(非分销)");
    case DistributionItem: return QStringLiteral("分销宝贝");
    default: return {};
    }
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && index.column() == 0 && index.row() < rowCount()
        && (role == Qt::DecorationRole || role == Qt::ToolTipRole)) {
        const int image = itemImage(index.row());
        if (image != NoItemImage)
            return role == Qt::DecorationRole ? QVariant(itemMark(image)) : QVariant(itemMarkMeaning(image));
    }
    return cellData(index, role);
}

} // namespace yq
