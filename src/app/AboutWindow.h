#pragma once

// frmAbout: the borderless about window. A click closes it, a drag moves it,
// Ctrl+W closes it; the small label at the top right opens the maker's site.

#include <QDialog>
#include <QPoint>

class QLabel;

namespace yq {

class AboutWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent = nullptr);

    QLabel *versionLabel() const { return m_version; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *addLabel(const QString &name, const QString &text);
    QLabel *m_version;
    QLabel *m_home;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_dragging = false;
};

} // namespace yq
