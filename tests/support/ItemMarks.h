#pragma once

// What a list shows in the first cell of a row for the item's image: the
// index whose picture it draws and the tooltip, e.g. "1 分销宝贝"; empty
// when the row shows none.

#include "widgets/ListModel.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace yq::test {

inline QString shownItemMark(const QAbstractItemModel &model, int row, int column = 0)
{
    const QModelIndex cell = model.index(row, column);
    const QIcon icon = qvariant_cast<QIcon>(model.data(cell, Qt::DecorationRole));
    const QString tip = model.data(cell, Qt::ToolTipRole).toString();
    if (icon.isNull())
        return tip.isEmpty() ? QString() : QStringLiteral("no picture, tooltip ") + tip;
    const QImage shown = icon.pixmap(16, 16).toImage();
    for (int image : {ListModel::PlainItem, ListModel::DistributionItem}) {
        if (shown == ListModel::itemMark(image).pixmap(16, 16).toImage())
            return QString::number(image) + QLatin1Char(' ') + tip;
    }
    return QStringLiteral("unknown picture, tooltip ") + tip;
}

} // namespace yq::test
