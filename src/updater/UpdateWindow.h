#pragma once

// frmUpdate: the updater's only window. It binds the controls to an
// UpdateRun and hands its close to the run (which may offer to start Yunque).

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace yq::updater {

class UpdateRun;

class UpdateWindow : public QWidget
{
    Q_OBJECT
public:
    explicit UpdateWindow(UpdateRun &run, QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    UpdateRun &m_run;
    QLabel *m_title;
    QLabel *m_message;
    QProgressBar *m_progress;
    QTableWidget *m_grid;
    QPushButton *m_cancel;
    bool m_centred = false;
};

} // namespace yq::updater
