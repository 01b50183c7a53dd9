/*
 * Lets the user edit the _AppKey row and puts the result into force. Each show fills the controls
 * from the database again; confirming checks the input, saves it, and only then applies it to
 * apiConfig() and closes. A failed check or save leaves the dialog open and the running
 * configuration as it was. The container URL is left out of that step and rebuilt by
 * AppKeyConfigClick once the dialog has closed, whether it was confirmed or cancelled.
 */
#include "accounts/AppKeyDialog.h"
#include "store/ObjectNames.h"

#include "accounts/PasswordCipher.h"
#include "api/ApiConfig.h"
#include "store/Database.h"
#include "store/Prompter.h"
#include "store/TextHelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace yq {

namespace {

// Hands the widget back with its own type, so a control can be created, named and assigned in one
// expression.
template<typename T> T *Named(T *widget, QLatin1StringView name, const QString &accessible)
{
    widget->setObjectName(name);
    widget->setAccessibleName(accessible);
    return widget;
}

QLabel *Link(const QString &text, const SettingKey &url, QLatin1StringView name, QWidget *parent)
{
    auto *label = Named(new QLabel(parent), name, text);
    // One arg() call fills both markers in a single pass. With two chained calls, an address
    // containing "%2F" would have its "%2" taken for the second marker.
    label->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                       .arg(Settings::instance().value(url).toHtmlEscaped(), text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(true);
    return label;
}

} // namespace

// Both references are kept for the life of the dialog, which may be shown many times, so the
// database and the prompter must outlive it.
AppKeyDialog::AppKeyDialog(Database &db, Prompter &prompter, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_prompter(prompter)
{
    setObjectName(names::appKey::frmAppKey);
    setWindowTitle(QStringLiteral("配置淘宝授权证书"));
    setFixedSize(438, 339);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    m_ownKey = Named(new QCheckBox(QStringLiteral("自定义淘宝授权应用证书"), this), names::appKey::chkAppKey,
                     QStringLiteral("自定义淘宝授权应用证书"));
    m_appKey = Named(new QLineEdit(this), names::appKey::AppKey, QStringLiteral("App Key:"));
    m_appSecret = Named(new QLineEdit(this), names::appKey::AppSecret, QStringLiteral("App Secret:"));
    // The secret is never shown.
    m_appSecret->setEchoMode(QLineEdit::Password);

    auto *group = Named(new QGroupBox(QStringLiteral("鹊岚淘宝授权证书配置"), this), names::appKey::grpBuiltinKey,
                        QStringLiteral("鹊岚淘宝授权证书配置"));
    // The two radio buttons exclude each other because they share the group box as parent; no
    // button group is needed.
    m_op1 = Named(new QRadioButton(QStringLiteral("使用鹊岚淘授权证书.1"), group), names::appKey::op1,
                  QStringLiteral("使用鹊岚淘授权证书.1"));
    m_op2 = Named(new QRadioButton(QStringLiteral("使用鹊岚淘授权证书.2"), group), names::appKey::op2,
                  QStringLiteral("使用鹊岚淘授权证书.2"));
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_op1);
    groupLayout->addWidget(m_op2);

    m_tower = Named(new QCheckBox(QStringLiteral("使用淘宝聚石塔服务器(附加收费项)"), this), names::appKey::chkTower,
                    QStringLiteral("使用淘宝聚石塔服务器(附加收费项)"));
    m_ip = Named(new QLineEdit(this), names::appKey::ip, QStringLiteral("塔服务器地址:"));
    m_ip->setMaxLength(64);
    m_retry = Named(new QCheckBox(QStringLiteral("调用淘宝API时，如调用失败启用重试功能"), this),
                    names::appKey::chkRetry, QStringLiteral("调用淘宝API时，如调用失败启用重试功能"));

    auto *ok = Named(new QPushButton(QStringLiteral("确定"), this), names::appKey::OK, QStringLiteral("确定"));
    auto *cancel = Named(new QPushButton(QStringLiteral("取消"), this), names::appKey::Cancel, QStringLiteral("取消"));
    // Push buttons in a QDialog are auto-default, so Enter in a text field would press one of
    // them. Turned off, Enter neither saves nor cancels.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &AppKeyDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // toggled is emitted only when the state changes, which is why the constructor and load() also
    // call updateEnabled() themselves.
    connect(m_ownKey, &QCheckBox::toggled, this, &AppKeyDialog::updateEnabled);

    auto *keys = new QGridLayout;
    keys->addWidget(new QLabel(QStringLiteral("App Key:"), this), 0, 0);
    keys->addWidget(m_appKey, 0, 1);
    keys->addWidget(new QLabel(QStringLiteral("App Secret:"), this), 1, 0);
    keys->addWidget(m_appSecret, 1, 1);
    keys->addWidget(new QLabel(QStringLiteral("塔服务器地址:"), this), 2, 0);
    keys->addWidget(m_ip, 2, 1);

    auto *links = new QHBoxLayout;
    links->addWidget(Link(QStringLiteral("了解淘宝开放平台"), kOpenPlatformUrl, names::appKey::lnkOpenPlatform, this));
    links->addWidget(Link(QStringLiteral("了解淘宝聚石塔"), kCloudHostingUrl, names::appKey::lnkCloud, this));
    links->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_ownKey);
    layout->addLayout(keys);
    layout->addWidget(group);
    layout->addWidget(m_tower);
    layout->addWidget(m_retry);
    layout->addLayout(links);
    layout->addStretch();
    layout->addLayout(buttons);

    updateEnabled();
}

void AppKeyDialog::showEvent(QShowEvent *event)
{
    // Runs before the dialog appears. A dialog that is shown again thereby drops whatever was
    // typed before an earlier cancel.
    load();
    QDialog::showEvent(event);
}

void AppKeyDialog::load()
{
    AppKeyRecord record;
    // When reading fails, the error is shown and the controls are filled from the untouched
    // record: own key off, pair 1, relay on, retry off and an empty relay address.
    try {
        record = ReadAppKeyRecord(m_db);
    } catch (const DbError &e) {
        m_prompter.error(e.text());
    }
    m_ownKey->setChecked(record.ownKey);
    m_appKey->setText(record.appKey);
    m_appSecret->setText(record.appSecret);
    // The checked button of an exclusive pair cannot be unchecked directly. Going from pair 1 to
    // pair 2, the first call therefore changes nothing and the second moves the mark.
    m_op1->setChecked(record.selectKey == 0);
    m_op2->setChecked(record.selectKey == 1);
    m_tower->setChecked(record.relayOn);
    m_ip->setText(record.relayAddress);
    m_retry->setChecked(record.retryOn);
    updateEnabled();
    if (record.secretUnreadable) {
        m_prompter.warn(UnreadableAppSecretMessage());
        // The secret field is enabled only with the own key on; otherwise it could not take the
        // focus.
        if (record.ownKey)
            m_appSecret->setFocus();
    }
}

void AppKeyDialog::updateEnabled()
{
    // Disabled fields keep their contents, and confirm() still reads them, so switching to a
    // built-in pair does not lose the own key.
    const bool own = m_ownKey->isChecked();
    m_appKey->setEnabled(own);
    m_appSecret->setEnabled(own);
    m_op1->setEnabled(!own);
    m_op2->setEnabled(!own);
}

void AppKeyDialog::confirm()
{
    AppKeyRecord record;
    record.ownKey = m_ownKey->isChecked();
    record.appKey = m_appKey->text().trimmed();
    record.appSecret = m_appSecret->text().trimmed();
    // Pair 2 stands for everything except a checked op1, so only 0 or 1 is ever saved from here.
    record.selectKey = m_op1->isChecked() ? 0 : 1;
    record.relayOn = m_tower->isChecked();
    record.retryOn = m_retry->isChecked();
    record.relayAddress = m_ip->text().trimmed();

    // The key fields are checked only when they will be used. The first failing one gets the
    // message and the focus, and nothing has been saved by then.
    if (record.ownKey) {
        if (record.appKey.isEmpty()) {
            m_prompter.warn(QStringLiteral("请输入淘宝 App Key 值."));
            m_appKey->setFocus();
            return;
        }
        if (!IsDecimalText(record.appKey)) {
            m_prompter.warn(QStringLiteral("输入的 App Key 值,格式不正确."));
            m_appKey->setFocus();
            return;
        }
        if (record.appSecret.isEmpty()) {
            m_prompter.warn(QStringLiteral("请输入淘宝 App Secret 值."));
            m_appSecret->setFocus();
            return;
        }
    }
    // Saving comes before applying, so an error here leaves apiConfig() unchanged and the dialog
    // open with the input still in it.
    try {
        SaveAppKeyRecord(m_db, record);
    } catch (const DbError &e) {
        m_prompter.error(e.text());
        return;
    } catch (const PasswordCipherError &e) {
        m_prompter.error(e.text());
        m_appSecret->setFocus();
        return;
    }
    m_prompter.inform(QStringLiteral("配置完成,请确认"));
    // The container URL follows when the menu command ends.
    ApplyAppKeyRecord(record, false);
    accept();
}

bool AppKeyConfigClick(QPointer<AppKeyDialog> &dialog, QWidget *owner, Database &db, Prompter &prompter,
                       const std::function<bool()> &panelVisible)
{
    if (panelVisible && panelVisible())
        return false;
    // The QPointer becomes null when an owner deletes its child dialog, which leads to a new one
    // here. A dialog made for another owner is not reused either; it stays a child of that owner.
    if (!dialog || !owner || dialog->parentWidget() != owner)
        dialog = new AppKeyDialog(db, prompter, owner);
    dialog->exec();
    // Without an owner no parent would delete the dialog, so it lasts for one call only.
    if (!owner)
        delete dialog;
    // confirm() applies the record without the container URL, so it is brought in line with the
    // key here. After a cancel the key is unchanged and the same URL results.
    ApplyContainerUrl(apiConfig());
    return true;
}

bool AppKeyConfigClick(QWidget *owner, Database &db, Prompter &prompter, const std::function<bool()> &panelVisible)
{
    // Shared by all callers of this overload, so a second call with the same owner finds the
    // dialog of the first.
    static QPointer<AppKeyDialog> dialog;
    return AppKeyConfigClick(dialog, owner, db, prompter, panelVisible);
}

} // namespace yq
