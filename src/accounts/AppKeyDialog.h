#pragma once

// The dialog "配置淘宝授权证书": own application key or a built-in pair, the
// relay and retry options. Loads _AppKey when shown; "确定" validates, saves
// and applies the new values to apiConfig().

#include "accounts/AppKeyConfig.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace yq {

class Database;
class Prompter;

// Object name "frmAppKey". Controls: _chkAppKey, _AppKey, _AppSecret (masked),
// op1, op2, chkTower, _ip, chkRetry, links lnkOpenPlatform / lnkCloud,
// buttons _OK "确定" and _Cancel "取消" (Esc).
class AppKeyDialog : public QDialog
{
    Q_OBJECT
public:
    AppKeyDialog(Database &db, Prompter &prompter, QWidget *parent = nullptr);

    // Fills the controls from _AppKey (also done on every show).
    void load();

public Q_SLOTS:
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateEnabled();

    Database &m_db;
    Prompter &m_prompter;
    QCheckBox *m_ownKey;
    QLineEdit *m_appKey;
    QLineEdit *m_appSecret;
    QRadioButton *m_op1;
    QRadioButton *m_op2;
    QCheckBox *m_tower;
    QLineEdit *m_ip;
    QCheckBox *m_retry;
};

// Menu "配置淘宝授权证书(&K)...": nothing while a progress panel is visible
// (returns false). Otherwise shows the dialog modally (created on first use
// as a child of owner and kept in dialog); afterwards, whatever the result,
// sets the container URL again from the application key in force.
bool AppKeyConfigClick(QPointer<AppKeyDialog> &dialog, QWidget *owner, Database &db, Prompter &prompter,
                       const std::function<bool()> &panelVisible);
// The same with a holder of its own: the dialog last made is shown again
// while owner is its parent.
bool AppKeyConfigClick(QWidget *owner, Database &db, Prompter &prompter, const std::function<bool()> &panelVisible);

} // namespace yq
