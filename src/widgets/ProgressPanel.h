#pragma once

// The floating progress panels of the main window (`_ProcessPanel1` for the
// source chains, `_ProcessPanel2` for the target chains and updates). A panel
// that is shown means a chain is running; it counts as shown even while the
// window itself is minimised or hidden by the sync plan.

#include "store/ProgressDisplay.h"
#include "widgets/FloatingFrame.h"

#include <QTimer>

class QLabel;
class QPushButton;

namespace yq {

// A small turning wheel, animated only while it is on screen.
class Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_step = 0;
};

class ProgressPanel : public FloatingFrame, public ProgressDisplay
{
    Q_OBJECT
public:
    // number 1 or 2: names the panel and its controls as the window expects
    // (panel 2 also has the two counter labels).
    ProgressPanel(int number, QWidget *parent = nullptr);

    void showPanel() override;
    void hidePanel() override;
    bool isPanelVisible() const override { return !isHidden(); }
    void setCaption(const QString &caption) override;
    void setRetryText(const QString &text) override;
    void hideRetry() override;
    void setCounters(const QString &first, const QString &second) override;

    QString caption() const;
    QLabel *captionLabel() const { return m_caption; }
    QLabel *retryLabel() const { return m_retry; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    // The cancel button; the running chain decides what it means.
    void cancelRequested();

private:
    void fitTexts();

    int m_number;
    QLabel *m_caption;
    QLabel *m_retry;
    QLabel *m_counter1 = nullptr;
    QLabel *m_counter2 = nullptr;
    QPushButton *m_cancel;
};

} // namespace yq
