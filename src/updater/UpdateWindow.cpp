/*
 * Builds the update dialog once and from then on only mirrors the run's state. The constructor
 * creates the controls and connects them; each changed signal of the run leads to refresh, which
 * copies the whole UpdateScreen into the controls instead of tracking single fields. Closing goes
 * the other way: the cancel button and the run's closeRequested both call close, which ends in
 * closeEvent, where the run is told. The run is held by reference and must outlive the window.
 */
#include "updater/UpdateWindow.h"
#include "store/ObjectNames.h"

#include "updater/UpdateRun.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace yq::updater {

UpdateWindow::UpdateWindow(UpdateRun &run, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_run(run)
{
    setObjectName(names::updater::frmUpdate);
    setWindowTitle(QStringLiteral("云鹊-在线升级"));

    auto *header = new QWidget(this);
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);
    auto *image = new QLabel(header);
    image->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));
    auto *heading = new QLabel(QStringLiteral("云鹊在线升级"), header);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    m_title = new QLabel(header);
    m_title->setObjectName(names::updater::Title);
    auto *headerText = new QVBoxLayout;
    headerText->addWidget(heading);
    headerText->addWidget(m_title);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->addWidget(image);
    headerLayout->addLayout(headerText, 1);

    auto *group = new QGroupBox(QStringLiteral("状态"), this);
    m_message = new QLabel(group);
    m_message->setObjectName(names::updater::MsgCaption);
    m_message->setWordWrap(true);
    m_progress = new QProgressBar(group);
    m_progress->setObjectName(names::updater::ProgressBar);
    m_progress->setTextVisible(false);
    m_grid = new QTableWidget(2, 2, group);
    m_grid->setObjectName(names::updater::StringGrid);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("下载内容"), QStringLiteral("状态")});
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 259);
    m_grid->setColumnWidth(1, 194);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    // QTableWidget returns null for a cell that was never given an item, and refresh writes
    // through item(0, 0) and item(0, 1) without a check, so the cells are filled here. The second
    // row stays blank.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            m_grid->setItem(row, column, new QTableWidgetItem);
    // Exactly the header and two rows, plus 4 pixels: a 24 pixel header and 30 pixel rows give 24
    // + 60 + 4 = 88.
    m_grid->setFixedHeight(m_grid->horizontalHeader()->sizeHint().height() + 2 * m_grid->rowHeight(0) + 4);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_message);
    groupLayout->addWidget(m_progress);
    groupLayout->addWidget(m_grid);

    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(names::updater::Cancel);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(header);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->addWidget(group);
    body->addLayout(buttons);
    layout->addLayout(body);

    connect(&m_run, &UpdateRun::changed, this, &UpdateWindow::refresh);
    connect(&m_run, &UpdateRun::closeRequested, this, &QWidget::close);
    // The signal only reports later changes, so the current state is copied once by hand. This
    // needs all the controls to exist and must precede the size calculation below, which depends
    // on the texts.
    refresh();
    // 480 for the group box plus the 8 pixel body margin on either side. The height is frozen
    // here, so a longer message later does not enlarge the window.
    setFixedSize(480 + 16, sizeHint().height());
}

void UpdateWindow::refresh()
{
    const UpdateScreen &s = m_run.screen();
    m_title->setText(s.title);
    m_message->setText(s.message);
    m_progress->setVisible(s.progressVisible);
    // A transfer of unknown size keeps the bar at its end rather than busy.
    m_progress->setMaximum(int(qMin<qint64>(qMax<qint64>(s.progressMaximum, 1), INT_MAX)));
    // Clamped against the maximum set just above, because QProgressBar ignores a value beyond its
    // range. With an unknown size of 0 the maximum becomes 1, and 5000 received bytes are cut to
    // 1, a full bar.
    m_progress->setValue(int(qMin<qint64>(s.progressValue, m_progress->maximum())));
    m_grid->item(0, 0)->setText(s.download);
    m_grid->item(0, 1)->setText(s.downloadState);
    m_cancel->setText(s.cancelCaption);
    m_cancel->setAccessibleName(s.cancelCaption);
    // The run waits in local event loops; paint what it says at once.
    repaint();
}

void UpdateWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show centres the window; a later one leaves it where the user put it.
    if (m_centred)
        return;
    m_centred = true;
    // On a free area of 1920 x 1040 at the origin, a window of 496 x 300 moves to (959, 519) -
    // (247, 149) = (712, 370).
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// The run is told before the event is accepted, and its reaction cannot keep the window open.
void UpdateWindow::closeEvent(QCloseEvent *event)
{
    m_run.closing();
    event->accept();
}

} // namespace yq::updater
