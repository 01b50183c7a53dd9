#pragma once

// Shop accounts in _Account: listing, the add/modify save with its checks,
// and deleting a set of rows. No widgets; the user is reached through a
// Prompter only.

#include <QList>
#include <QString>

#include <optional>

namespace yq {

class Database;
class Prompter;

// Shown in the password field of the modify dialog instead of the password;
// left unchanged it means "keep the stored password".
inline constexpr char kPasswordPlaceholder[] = "****71067101****";

struct AccountRow {
    qint64 uniqid = 0;
    QString userName;
    QString password; // as stored: the secret-store mark or the cipher text
    QString remark;
};

// Said once per account window when a password had to go into the data file.
inline constexpr char kSecretStoreFallbackMessage[] = "系统密钥库不可用,密码以加密形式保存在数据文件中";
// "帐号 X 的密码无法读取,请在帐号管理中重新输入"
QString UnreadablePasswordMessage(const QString &userName);

// The account's entry in the secret store of the data folder.
QString AccountSecretKey(const QString &userName);

// The password a stored value stands for; nullopt when it cannot be read
// (moved data folder, other yunque.ini, other secret store).
std::optional<QString> ReadAccountPassword(const QString &stored, const QString &userName);

// Every account in table order.
QList<AccountRow> ListAccounts(Database &db);

// Rows whose UserName equals `name` as the database compares names (letter
// case ignored), leaving out the row `exceptUniqid` when it is not 0.
int CountAccountsNamed(Database &db, const QString &name, qint64 exceptUniqid = 0);

// The add/modify dialog's work: validates, enciphers and saves.
class AccountEditor
{
public:
    enum class Field { None, UserName, Password, Remark };

    AccountEditor(Database &db, Prompter &prompter);

    void beginNew();
    // The row as it is stored; its name and stored password are kept to
    // re-encipher the password when the placeholder is left in place.
    void beginModify(const AccountRow &row);

    bool isModify() const { return m_modify; }
    const AccountRow &editedRow() const { return m_row; }

    // Checks and saves. Returns Field::None when saved; otherwise the message
    // has been shown and the field to focus is returned. Database errors and
    // cipher errors are shown as errors and give Field::Password or
    // Field::UserName respectively where they belong.
    // The password goes into the secret store when it answers; otherwise
    // into the data file, and the first time this editor does so it says
    // kSecretStoreFallbackMessage. Keeping the placeholder of a password
    // that cannot be read warns UnreadablePasswordMessage and saves nothing.
    Field save(const QString &userName, const QString &password, const QString &remark);

private:
    Database &m_db;
    Prompter &m_prompter;
    bool m_modify = false;
    bool m_fallbackTold = false;
    AccountRow m_row;
};

// Asks before deleting: "是否要删除: " + name for one row, "是否要删除选中的 n 个项?"
// for several; on Yes deletes all of them in one statement, then their
// secret-store entries. With nothing selected warns "请选择要删除的项".
// Returns true when rows were deleted.
bool DeleteAccounts(Database &db, Prompter &prompter, const QList<AccountRow> &selected);

// "请选择要修改的店铺帐号." when nothing is selected; true when one can be modified.
bool CheckModifySelection(Prompter &prompter, int selectedCount);

} // namespace yq
