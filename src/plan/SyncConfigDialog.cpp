/*
 * Lets the user edit the plan's interval and steps and stores them on confirmation. The
 * constructor fills the controls with fixed defaults; load replaces these with the stored values
 * and has to run before the dialog is shown. The OK button leads to save, which closes the dialog
 * only after the rows are written, while Cancel goes straight to reject.
 */
#include "plan/SyncConfigDialog.h"
#include "store/ObjectNames.h"

#include "plan/PlanSettings.h"
#include "store/Database.h"
#include "store/Prompter.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace yq {

SyncConfigDialog::SyncConfigDialog(Database &db, Prompter &prompter, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_prompter(prompter)
{
    setObjectName(names::syncConfig::frmSyncConfig);
    setWindowTitle(QStringLiteral("设置同步计划"));
    setModal(true);

    auto *timeGroup = new QGroupBox(QStringLiteral("设置同步时间及频率"), this);
    auto *timeRow = new QHBoxLayout(timeGroup);
    m_minute = new QSpinBox(timeGroup);
    m_minute->setObjectName(names::syncConfig::Minute);
    // QSpinBox stops at 99 by default, so larger intervals need the range set before any value.
    m_minute->setRange(kPlanDialogMinimum, kPlanDialogMaximum);
    m_minute->setValue(kPlanDefaultInterval);
    timeRow->addWidget(new QLabel(QStringLiteral("每隔"), timeGroup));
    timeRow->addWidget(m_minute);
    timeRow->addWidget(new QLabel(QStringLiteral("分钟,同步一次"), timeGroup));
    timeRow->addStretch(1);

    auto *stepGroup = new QGroupBox(QStringLiteral("选择同步项"), this);
    auto *stepRow = new QHBoxLayout(stepGroup);
    m_download = new QCheckBox(QStringLiteral("下载源宝贝库存数据"), stepGroup);
    m_download->setObjectName(names::syncConfig::chkDownloadSource);
    m_download->setChecked(true);
    m_upload = new QCheckBox(QStringLiteral("上传库存到目标店铺"), stepGroup);
    m_upload->setObjectName(names::syncConfig::chkUploadObject);
    m_upload->setChecked(true);
    stepRow->addWidget(m_download);
    stepRow->addWidget(m_upload);

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(names::syncConfig::btnOK);
    // Enter confirms the dialog.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(names::syncConfig::btnCancel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(timeGroup);
    layout->addWidget(stepGroup);
    layout->addLayout(buttons);
    // The dialog keeps the size its contents need and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &SyncConfigDialog::save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Also discards edits left in the controls when an earlier showing of the same dialog was
// cancelled.
void SyncConfigDialog::load()
{
    const PlanSettings s = ReadPlanSettings(m_db);
    // The box clamps to its range: a stored 0 appears as 2, and confirming then writes 2.
    m_minute->setValue(s.interval);
    m_download->setChecked(s.download);
    m_upload->setChecked(s.upload);
}

void SyncConfigDialog::save()
{
    m_minute->interpretText(); // a typed value counts without leaving the box
    PlanSettings s;
    // Stored as shown, so 2 to 4 are accepted here although a plan started with them runs every 5
    // minutes.
    s.interval = m_minute->value();
    s.download = m_download->isChecked();
    s.upload = m_upload->isChecked();
    try {
        WritePlanSettings(m_db, s);
    } catch (const DbError &e) {
        // Nothing stored (one transaction): the dialog stays open with the values.
        m_prompter.error(e.text(), QStringLiteral("错误"));
        // Leaving before accept lets the user try again or cancel.
        return;
    }
    // The message comes only after the write succeeded, and the dialog closes once it returns.
    m_prompter.inform(QString::fromUtf8(kPlanSettingsSaved), QStringLiteral("提示"));
    accept();
}

} // namespace yq
