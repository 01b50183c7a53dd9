#pragma once

// Enter moves to the next field in the forms that ask for it.

#include <QObject>

class QKeyEvent;
class QWidget;

namespace yq {

// In a key-press handler: when the key is Enter/Return (no Ctrl/Alt), swallows
// it, sends a Tab key press to `widget` instead (so focus moves to the next
// field) and returns true; otherwise returns false and leaves the event alone.
bool EnterAsTab(QKeyEvent *event, QWidget *widget);

// The same as an event filter: install one on each field where Enter should
// move to the next field (field->installEventFilter(filter)).
class EnterAsTabFilter : public QObject
{
public:
    explicit EnterAsTabFilter(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace yq
