#pragma once

// The small frame that floats over a window's list while something runs there:
// boxed, filled, hidden until shown. The main window's progress panels are
// one; the URL list, shop item and target data windows use CaptionFrame, a
// caption with a cancel button beside it.

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace yq {

class FloatingFrame : public QFrame
{
    Q_OBJECT
public:
    FloatingFrame(const QString &objectName, QWidget *parent);

    // Centres the frame over `area` (a widget of the same window).
    void centreOver(const QWidget *area);
};

// "_ProcessPanel": a caption and a cancel button in one row.
class CaptionFrame : public FloatingFrame
{
    Q_OBJECT
public:
    CaptionFrame(const QString &captionName, const QString &cancelName, QWidget *parent);

    QLabel *captionLabel() const { return m_caption; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The row, for a window that shows more in it (a busy bar before the caption).
    QHBoxLayout *row() const { return m_row; }

private:
    QHBoxLayout *m_row;
    QLabel *m_caption;
    QPushButton *m_cancel;
};

} // namespace yq
