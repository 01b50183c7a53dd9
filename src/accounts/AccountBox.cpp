/*
 * Keeps three places in step: the account shown in the box, the name stored in the database and
 * the credentials in the shared apiConfig(). Filling the box goes from the database to the box and
 * on to the configuration; a pick goes from the box to the database and reaches the configuration
 * only if that write succeeded. The account window command compares the names before and after the
 * window ran and reuses both paths.
 */
#include "accounts/AccountBox.h"

#include "accounts/AccountForms.h"
#include "accounts/Accounts.h"
#include "api/ApiConfig.h"
#include "api/Signing.h"
#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Prompter.h"
#include "store/Version.h"

#include <QComboBox>

namespace yq {

AccountBox::AccountBox(QComboBox *box, Database &db, Prompter &prompter, QObject *parent)
    : QObject(parent)
    , m_box(box)
    , m_db(db)
    , m_prompter(prompter)
{
    connect(m_box, &QComboBox::activated, this, &AccountBox::usersClick);
}

void AccountBox::GetUserList(bool simpleSkuTicked)
{
    const QList<AccountRow> rows = ListAccounts(m_db);
    const QString selected = GetParameter(m_db, nm::SelectedAccount);
    {
        // Refilling moves the current index, as the first item added to an empty box becomes
        // current; listeners must not see these passing selections.
        const QSignalBlocker quiet(m_box);
        m_box->clear();
        for (const AccountRow &row : rows)
            m_box->addItem(row.userName.trimmed(), row.password);
        m_box->setCurrentIndex(selected.isEmpty() ? -1 : m_box->findText(selected));
    }
    copySelectionToApiConfig(!simpleSkuTicked);
}

void AccountBox::usersClick()
{
    const auto showInForce = [this] {
        const QSignalBlocker quiet(m_box);
        // A refused pick does not get as far as the configuration, so that still holds the
        // previous account.
        const QString inForce = apiConfig().accountName;
        m_box->setCurrentIndex(inForce.isEmpty() ? -1 : m_box->findText(inForce));
    };
    if (m_busy && m_busy()) {
        showInForce();
        return;
    }
    try {
        SetParameter(m_db, nm::SelectedAccount, m_box->currentText());
    } catch (const DbError &e) {
        // Not stored, so not in force: the box goes back to the account in force.
        m_prompter.error(e.text(), QStringLiteral("错误"));
        showInForce();
        return;
    }
    copySelectionToApiConfig(false);
    Q_EMIT accountChanged();
}

void AccountBox::copySelectionToApiConfig(bool appendDataMarker)
{
    ApiConfig &config = apiConfig();
    const int index = m_box->currentIndex();
    // With no selection (index -1) name and password are both emptied, so no former account stays
    // in force. The suffix is built last because it takes the new name.
    config.accountName = index >= 0 ? m_box->currentText() : QString();
    config.accountPassword = index >= 0 ? m_box->itemData(index).toString() : QString();
    config.relaySuffix = BuildRelaySuffix(config.accountName, FileVersionText(), appendDataMarker);
}

bool AccountAdminClick(QPointer<frmAccountAdmin> &window, QWidget *owner, Database &db, Prompter &prompter,
                       AccountBox &box, const std::function<bool()> &panelVisible,
                       const std::function<bool()> &simpleSkuTicked)
{
    if (panelVisible && panelVisible())
        return false;
    // The QPointer turns null when Qt deletes the window with its owner. A null owner gets a new
    // window on each call, deleted again after exec().
    if (!window || !owner || window->parentWidget() != owner)
        window = new frmAccountAdmin(db, prompter, owner);
    QStringList before;
    for (const AccountRow &row : ListAccounts(db))
        before << row.userName.trimmed();
    window->exec();
    if (!owner)
        delete window;
    box.GetUserList(simpleSkuTicked ? simpleSkuTicked() : false);
    // An account just added is the one the user means to log in with: pick
    // it as a click in the box would (one added; several leave the box alone).
    QStringList added;
    for (int i = 0; i < box.box()->count(); ++i) {
        // Names are compared, so a renamed account counts too: a, b before and a, c after gives c
        // alone, which is then picked.
        if (!before.contains(box.box()->itemText(i)))
            added << box.box()->itemText(i);
    }
    if (added.size() == 1) {
        box.box()->setCurrentIndex(box.box()->findText(added.first()));
        // setCurrentIndex() does not emit activated, hence the direct call.
        box.usersClick();
    }
    return true;
}

bool AccountAdminClick(QWidget *owner, Database &db, Prompter &prompter, AccountBox &box,
                       const std::function<bool()> &panelVisible, const std::function<bool()> &simpleSkuTicked)
{
    static QPointer<frmAccountAdmin> window;
    return AccountAdminClick(window, owner, db, prompter, box, panelVisible, simpleSkuTicked);
}

} // namespace yq
