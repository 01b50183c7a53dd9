#pragma once

// frmSyncConfig "设置同步计划": the interval in minutes (_Minute, 2 to 99999)
// and the two steps (_chkDownloadSource, _chkUploadObject). "确定" saves
// rows 100 to 102 and says so; "取消" and Esc close without saving.

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace yq {

class Database;
class Prompter;

inline constexpr char kPlanSettingsSaved[] = "设置同步计划完成,请确认.";

class SyncConfigDialog : public QDialog
{
    Q_OBJECT
public:
    SyncConfigDialog(Database &db, Prompter &prompter, QWidget *parent = nullptr);

    // The controls from rows 100 to 102 (missing rows are created first).
    void load();
    // "确定": rows 100 to 102 from the controls, the message, close.
    void save();

    QSpinBox *minuteBox() const { return m_minute; }
    QCheckBox *downloadBox() const { return m_download; }
    QCheckBox *uploadBox() const { return m_upload; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    Database &m_db;
    Prompter &m_prompter;
    QSpinBox *m_minute;
    QCheckBox *m_download;
    QCheckBox *m_upload;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace yq
