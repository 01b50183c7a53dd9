#pragma once

// The account window and its add/modify dialog. Both only bind controls; the
// checks and the saving live in Accounts.h.

#include "accounts/Accounts.h"

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace yq {

class Database;
class Prompter;

// Add/modify dialog (object name "frmAccountModi"): fields _UserName,
// _Password (masked), _Remark; buttons "确认" (_OK) and "取消" (_Cancel, Esc).
class frmAccountModi : public QDialog
{
    Q_OBJECT
public:
    frmAccountModi(Database &db, Prompter &prompter, QWidget *parent = nullptr);

    // Caption "添加店铺帐号", empty fields.
    void setupNew();
    // Caption "修改店铺帐号", the row's name and remark, the password placeholder.
    void setupModify(const AccountRow &row);

    // The row as saved by the last successful "确认".
    const AccountRow &savedRow() const { return m_editor.editedRow(); }

public Q_SLOTS:
    // Validates and saves; closes with OK only when saved.
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AccountEditor m_editor;
    QLineEdit *m_userName;
    QLineEdit *m_password;
    QPlainTextEdit *m_remark;
};

// Account window (object name "frmAccountAdmin", "店铺帐号管理"): the list
// _ListView of every account, tool bar and pop-up commands, status _Status.
class frmAccountAdmin : public QDialog
{
    Q_OBJECT
public:
    frmAccountAdmin(Database &db, Prompter &prompter, QWidget *parent = nullptr);

    QTableView *listView() const { return m_list; }
    // Rows of the list that are selected, in list order.
    QList<AccountRow> selectedRows() const;

public Q_SLOTS:
    void reload();
    void addAccount();
    void modifyAccount();
    void deleteAccounts();
    void selectAll();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AccountRow rowAt(int row) const;

    Database &m_db;
    Prompter &m_prompter;
    QTableView *m_list;
    QStandardItemModel *m_model;
    QLabel *m_status;
    frmAccountModi *m_dialog = nullptr; // created on first use, kept
};

} // namespace yq
