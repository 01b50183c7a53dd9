/*
 * Stores shop accounts in two places that must agree: the row in _Account and, when the secret
 * store answers, an entry there under a key made from the member name. Saving checks the input,
 * obtains the plain password, stores the secret, writes the row and then clears the entry a rename
 * left behind. Deleting goes the other way round, rows first and secrets after. AccountEditor must
 * be told by beginNew() or beginModify() which kind of save comes next.
 */
#include "accounts/Accounts.h"

#include "accounts/PasswordCipher.h"
#include "store/Database.h"
#include "store/Prompter.h"

namespace yq {

QString UnreadablePasswordMessage(const QString &userName)
{
    return QStringLiteral("帐号 ") + userName + QStringLiteral(" 的密码无法读取,请在帐号管理中重新输入");
}

QString AccountSecretKey(const QString &userName)
{
    // The name is part of the key, so renaming an account means a new entry, not just a changed
    // row.
    return QStringLiteral("account/") + userName;
}

std::optional<QString> ReadAccountPassword(const QString &stored, const QString &userName)
{
    if (stored.isEmpty())
        return std::nullopt;
    // UnmarkedForm::Cipher has a value without the secret-store mark read as cipher text.
    return ReadStoredSecret(stored, AccountSecretKey(userName), userName, UnmarkedForm::Cipher);
}

QList<AccountRow> ListAccounts(Database &db)
{
    QList<AccountRow> rows;
    // The columns follow the order of AccountRow's fields, which the braces below fill by
    // position.
    auto st = db.prepare(QStringLiteral("select Uniqid, UserName, Password, remark from _Account order by Uniqid"));
    while (st.step())
        rows.append({st.int64(0), st.text(1), st.text(2), st.text(3)});
    return rows;
}

int CountAccountsNamed(Database &db, const QString &name, qint64 exceptUniqid)
{
    // The column compares without letter case; say so here as well, so the
    // check holds on any file layout.
    auto st = db.prepare(QStringLiteral(
        "select count(*) from _Account where UserName = ?1 collate nocase and (?2 = 0 or Uniqid <> ?2)"));
    // With 0 the second condition holds for each row, as adding needs. Modifying row 7 passes 7,
    // so keeping its own name, or changing only its letter case, is no duplicate.
    st.bindAll(name, exceptUniqid);
    st.step();
    return st.integer(0);
}

AccountEditor::AccountEditor(Database &db, Prompter &prompter)
    : m_db(db)
    , m_prompter(prompter)
{
}

void AccountEditor::beginNew()
{
    m_modify = false;
    m_row = AccountRow();
}

void AccountEditor::beginModify(const AccountRow &row)
{
    m_modify = true;
    m_row = row;
}

AccountEditor::Field AccountEditor::save(const QString &userName, const QString &password, const QString &remark)
{
    const QString name = userName.trimmed();
    if (name.isEmpty()) {
        m_prompter.warn(QStringLiteral("请输入淘宝会员名."));
        return Field::UserName;
    }
    if (password.isEmpty()) {
        m_prompter.warn(QStringLiteral("请输入密码."));
        return Field::Password;
    }
    try {
        if (CountAccountsNamed(m_db, name, m_modify ? m_row.uniqid : 0) > 0) {
            m_prompter.warn(QStringLiteral("淘宝会员名:\"") + name + QStringLiteral("\" 已存在,请重新输入."));
            return Field::UserName;
        }
        QString plain = password;
        if (m_modify && password == QLatin1String(kPasswordPlaceholder)) {
            // Read under the old name, since the stored value belongs to that key; the password is
            // then stored again under the new name.
            const auto kept = ReadAccountPassword(m_row.password, m_row.userName);
            if (!kept) {
                // Saving now would store garbage as the password.
                m_prompter.warn(UnreadablePasswordMessage(m_row.userName));
                return Field::Password;
            }
            plain = *kept;
        }
        QString stored;
        bool inStore = false;
        try {
            // The secret comes before the row because the row has to hold the text this call
            // returns. inStore tells which of the two places took the password.
            stored = StoreSecret(plain, AccountSecretKey(name), name, &inStore);
        } catch (const PasswordCipherError &e) {
            m_prompter.error(e.text());
            return Field::Password;
        }
        const AccountRow before = m_row;
        try {
            if (m_modify) {
                auto st = m_db.prepare(
                    QStringLiteral("update _Account set UserName = ?1, Password = ?2, remark = ?3 where Uniqid = ?4"));
                st.bindAll(name, stored, remark, m_row.uniqid).exec();
                // m_row changes only after exec() succeeded, so a failed save can be repeated from
                // the same starting row.
                m_row.userName = name;
                m_row.password = stored;
                m_row.remark = remark;
            } else {
                auto st = m_db.prepare(
                    QStringLiteral("insert into _Account (UserName, Password, remark) values (?1, ?2, ?3)"));
                st.bindAll(name, stored, remark).exec();
                m_row = {m_db.lastInsertRowId(), name, stored, remark};
            }
        } catch (const DbError &) {
            // No row names a new entry: it goes again.
            if (inStore && (!m_modify || before.userName != name))
                ForgetStoredSecret(stored, AccountSecretKey(name));
            // The outer handler shows the error. An account that kept its name is left out of the
            // removal above, because its existing row still relies on that key.
            throw;
        }
        // A renamed account leaves its old entry behind otherwise.
        if (m_modify && before.userName != name)
            ForgetStoredSecret(before.password, AccountSecretKey(before.userName));
        // Told once per editor, and only after the row was saved, so a failed save does not use up
        // the notice.
        if (!inStore && !m_fallbackTold) {
            m_fallbackTold = true;
            m_prompter.warn(QString::fromUtf8(kSecretStoreFallbackMessage));
        }
    } catch (const DbError &e) {
        m_prompter.error(e.text());
        return Field::UserName;
    }
    return Field::None;
}

bool DeleteAccounts(Database &db, Prompter &prompter, const QList<AccountRow> &selected)
{
    if (selected.isEmpty()) {
        prompter.warn(QStringLiteral("请选择要删除的项"));
        return false;
    }
    const QString question = selected.size() == 1 ? QStringLiteral("是否要删除: ") + selected.first().userName
                                                  : QStringLiteral("是否要删除选中的 ")
                                                        + QString::number(selected.size()) + QStringLiteral(" 个项?");
    if (!prompter.askYesNo(question))
        return false;
    // Three rows give "?1, ?2, ?3". The values are bound to these numbers, which start at 1 while
    // the list starts at 0.
    QString placeholders;
    for (int i = 1; i <= selected.size(); ++i)
        placeholders += (i > 1 ? QStringLiteral(", ?") : QStringLiteral("?")) + QString::number(i);
    auto st = db.prepare(QStringLiteral("delete from _Account where Uniqid in (") + placeholders + QLatin1Char(')'));
    for (int i = 0; i < selected.size(); ++i)
        st.bind(i + 1, selected[i].uniqid);
    st.exec();
    // Only after the delete went through: if exec() throws, the rows remain and still need their
    // secrets. The DbError goes on to the caller.
    for (const AccountRow &row : selected)
        ForgetStoredSecret(row.password, AccountSecretKey(row.userName));
    return true;
}

bool CheckModifySelection(Prompter &prompter, int selectedCount)
{
    if (selectedCount > 0)
        return true;
    prompter.warn(QStringLiteral("请选择要修改的店铺帐号."));
    return false;
}

} // namespace yq
