/*
 * Shows that work is running: a turning spinner, a caption, an optional retry line and a cancel
 * button, with two counters on panel number 2. The text setters go through fitTexts, which keeps
 * the frame large enough for its layout. Cancelling is only signalled; the owner of the panel
 * decides what stops and when hidePanel is called.
 */
#include "widgets/ProgressPanel.h"
#include "store/ObjectNames.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace yq {

Spinner::Spinner(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    m_timer.setInterval(90);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Twelve steps of 90 ms make one turn in about 1.1 seconds.
        m_step = (m_step + 1) % 12;
        update();
    });
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double radius = qMin(width(), height()) / 2.0;
    // Spokes stand 30 degrees apart. Adding 12 keeps the remainder from going negative: at step 3,
    // spoke 3 has age 0 and full opacity, spoke 2 has age 1, and spoke 4 has age 11 and is the
    // faintest at about 0.15. Dividing by 13 keeps that last one above zero.
    for (int i = 0; i < 12; ++i) {
        // The spoke at the current step is darkest; the others fade behind it.
        const int age = (m_step - i + 12) % 12;
        QColor colour(168, 4, 4);
        colour.setAlphaF(1.0 - age / 13.0);
        painter.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.rotate(i * 30.0);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter.restore();
    }
}

// The timer runs only between the show and hide events, so a hidden spinner causes no repaints.
// The step is kept, and the turn goes on from where it stopped.
void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

ProgressPanel::ProgressPanel(int number, QWidget *parent)
    : FloatingFrame(names::numbered(names::progress::ProcessPanelN, number), parent)
    , m_number(number)
{
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *spinner = new Spinner(this);
    spinner->setObjectName(names::numbered(names::progress::AnimatorN, number));
    spinner->setAccessibleName(QStringLiteral("正在处理中..."));

    m_caption = new QLabel(QStringLiteral("正在处理中..."), this);
    m_caption->setObjectName(names::numbered(names::progress::lblCaptionN, number));
    m_retry = new QLabel(this);
    m_retry->setObjectName(number == 1 ? names::progress::lblTry : names::progress::lblTry2);
    m_retry->hide();
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(names::numbered(names::progress::CancelN, number));
    m_cancel->setAccessibleName(QStringLiteral("取消"));
    m_cancel->setFlat(true);
    // The click is passed on as a signal; it does not hide the panel.
    connect(m_cancel, &QPushButton::clicked, this, &ProgressPanel::cancelRequested);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_caption);
    if (number == 2) {
        m_counter1 = new QLabel(this);
        m_counter1->setObjectName(names::progress::lblProcess1);
        m_counter2 = new QLabel(this);
        m_counter2->setObjectName(names::progress::lblProcess2);
        auto *counters = new QHBoxLayout;
        counters->addWidget(m_counter1);
        counters->addWidget(m_counter2);
        counters->addStretch(1);
        texts->addLayout(counters);
    }
    texts->addWidget(m_retry);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->addWidget(spinner, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);

    setMinimumWidth(320);
    resize(360, number == 2 ? 72 : 56);
    hide();
    // Takes the layout's height and a width of at least 360.
    resize(sizeHint().expandedTo({360, 0}));
}

void ProgressPanel::showPanel()
{
    // Fitted while still hidden, the one state in which fitTexts may shrink the panel after a
    // longer text of an earlier run.
    fitTexts();
    show();
    raise();
}

void ProgressPanel::hidePanel()
{
    hide();
}

void ProgressPanel::fitTexts()
{
    // Grows (never shrinks while shown, so the panel does not jitter as the
    // percentages change) to the size its texts need, about the same centre.
    const QSize need = sizeHint().expandedTo(minimumSize());
    // With texts needing 300 pixels, a panel 500 wide goes to 360 when hidden but stays at 500
    // when shown.
    const QSize size = isHidden() ? need.expandedTo({360, 0}) : need.expandedTo(this->size());
    if (size == this->size())
        return;
    // Read before resizing, because resize keeps the top left corner: growing from 360 to 420 then
    // moves the left edge about 30 pixels left.
    const QPoint centre = geometry().center();
    resize(size);
    move(centre.x() - width() / 2, centre.y() - height() / 2);
}

void ProgressPanel::setCaption(const QString &caption)
{
    m_caption->setText(caption);
    m_caption->setAccessibleName(caption);
    fitTexts();
}

QString ProgressPanel::caption() const
{
    return m_caption->text();
}

void ProgressPanel::setRetryText(const QString &text)
{
    m_retry->setText(text);
    m_retry->setAccessibleName(text);
    // Shown before fitting, since a layout gives no room to a hidden label.
    m_retry->show();
    fitTexts();
}

void ProgressPanel::hideRetry()
{
    m_retry->hide();
}

void ProgressPanel::setCounters(const QString &first, const QString &second)
{
    // The counters are made together, so testing the first covers both; without them the call does
    // nothing.
    if (!m_counter1)
        return;
    m_counter1->setText(first);
    m_counter2->setText(second);
    fitTexts();
}

} // namespace yq
