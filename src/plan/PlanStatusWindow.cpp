/*
 * Builds a small top-level window with a text label and one button, whose click is passed on as a
 * signal. The window decides nothing itself: its owner feeds it hints, shows or hides it, and acts
 * on the signal.
 */
#include "plan/PlanStatusWindow.h"
#include "store/ObjectNames.h"

#include "plan/PlanTray.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace yq {

PlanStatusWindow::PlanStatusWindow()
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowMinimizeButtonHint)
    , m_hint(new QLabel(this))
    , m_cancel(new QPushButton(QString::fromUtf8(kCancelPlanCaption), this))
{
    setObjectName(names::planStatus::PlanStatusWindow);
    setWindowTitle(QString::fromUtf8(kPlanInitialHint));
    m_hint->setObjectName(names::planStatus::PlanStatusHint);
    m_hint->setText(QString::fromUtf8(kPlanInitialHint));
    m_hint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_cancel->setObjectName(names::planStatus::PlanStatusCancel);
    m_cancel->setAccessibleName(m_cancel->text());

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_hint);
    layout->addLayout(buttons);
    // The window cannot be dragged smaller than its current text needs.
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    connect(m_cancel, &QPushButton::clicked, this, &PlanStatusWindow::cancelRequested);
}

void PlanStatusWindow::setHint(const QString &hint)
{
    // The hints break their lines with CR LF, which a label shows doubled.
    QString text = hint;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_hint->setText(text);
    // Hints vary between one and several lines, so the window is fitted again to each new text.
    adjustSize();
}

QString PlanStatusWindow::hint() const
{
    return m_hint->text();
}

void PlanStatusWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window up; setVisible(false) sends no close event, so the owner
    // can still hide it.
    event->ignore();
}

} // namespace yq
