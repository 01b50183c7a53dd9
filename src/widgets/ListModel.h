#pragma once

// The base of every list model (source list, custom lists, matched target
// view, the check tools' lists). What all lists share is answered here once:
// the item image of column 0, the mark a row's is_fenxiao picks from the
// small image list, drawn as an icon with its meaning as the tooltip.
//
// A list answers its own roles in cellData() and names a row's image with
// itemImage() (NoItemImage, the default, for lists without images).

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>

namespace yq {

class ListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Indexes into the image list: a row's is_fenxiao.
    enum ItemImage { NoItemImage = -1, PlainItem = 0, DistributionItem = 1 };

    using QAbstractTableModel::QAbstractTableModel;

    // The picture and the meaning of an image index; a null icon and an
    // empty text for an index outside the image list.
    static QIcon itemMark(int image);
    static QString itemMarkMeaning(int image);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const final;

protected:
    virtual QVariant cellData(const QModelIndex &index, int role) const = 0;
    virtual int itemImage(int row) const
    {
        Q_UNUSED(row);
        return NoItemImage;
    }
};

} // namespace yq
