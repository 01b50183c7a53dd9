/*
 * Sets up the frame hidden, so its owner can size and place it first; CaptionFrame adds the
 * caption row.
 */
#include "widgets/FloatingFrame.h"
#include "store/ObjectNames.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace yq {

FloatingFrame::FloatingFrame(const QString &objectName, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(objectName);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    hide();
}

void FloatingFrame::centreOver(const QWidget *area)
{
    if (!area || !parentWidget())
        return;
    // Goes through window coordinates because area need not be an ancestor or child of the frame's
    // parent. The current size counts: a 360x56 frame centred on (400, 300) moves to (220, 272),
    // so resize before calling.
    const QPoint centre = area->mapTo(window(), area->rect().center());
    const QPoint inParent = parentWidget()->mapFrom(window(), centre);
    move(inParent.x() - width() / 2, inParent.y() - height() / 2);
}

CaptionFrame::CaptionFrame(const QString &captionName, const QString &cancelName, QWidget *parent)
    : FloatingFrame(names::progress::ProcessPanel, parent)
{
    m_row = new QHBoxLayout(this);
    m_caption = new QLabel(this);
    m_caption->setObjectName(captionName);
    m_row->addWidget(m_caption, 1);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(cancelName);
    // Otherwise Enter in a dialog's field could press this button.
    m_cancel->setAutoDefault(false);
    m_cancel->setAccessibleName(QStringLiteral("取消"));
    m_row->addWidget(m_cancel);
}

} // namespace yq
