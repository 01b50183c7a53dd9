/*
 * Turns Enter into a Tab press sent to the same widget, for direct calls and through the event
 * filter.
 */
#include "widgets/EnterAsTab.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace yq {

bool EnterAsTab(QKeyEvent *event, QWidget *widget)
{
    if (!event || !widget)
        return false;
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // Shift is not tested, so Shift+Enter also moves forward: the Tab below carries no modifier.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    event->accept();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &tab);
    return true;
}

bool EnterAsTabFilter::eventFilter(QObject *watched, QEvent *event)
{
    // The Tab sent from here passes this filter again, but is not Enter and so reaches the widget.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType())
        return EnterAsTab(static_cast<QKeyEvent *>(event), static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}

} // namespace yq
