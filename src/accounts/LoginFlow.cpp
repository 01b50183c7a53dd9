/*
 * Drives a login from the click to a session key in apiConfig(), using two browsers. The frame
 * browser loads the container page, which yields either a result or the address of the login page.
 * The visible browser opens that address, and each page it finishes is filled in, shown to the
 * user or read for a result. Both routes end in authorizationResult, which also serves the short
 * authorization. m_generation, m_frameActive, m_stop and m_submitted decide which late answers
 * still count, and the "tag" property of the actions holds the login state.
 */
#include "accounts/LoginFlow.h"
#include "store/ObjectNames.h"

#include "store/ShellServices.h"

#include "accounts/LoginBrowser.h"
#include "accounts/LoginPages.h"
#include "accounts/Accounts.h"
#include "accounts/PasswordCipher.h"
#include "api/ApiConfig.h"
#include "store/Diagnostics.h"
#include "store/ProgressDisplay.h"
#include "store/Prompter.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <QUrl>
#include <QWebEngineProfile>

#include <cmath>
#include <exception>

namespace yq {

namespace {

const QString kTitle = QStringLiteral("提示");

QString scopeSuffix()
{
    // Starts with "&" because containerUrl already carries "?appkey=".
    return QStringLiteral("&scope=item,usergrade");
}

} // namespace

// Most controls may be null and are checked before use. The progress display is not checked, so it
// must be given.
LoginFlow::LoginFlow(LoginControls controls, Prompter &prompter, QObject *parent)
    : QObject(parent)
    , m_c(std::move(controls))
    , m_prompter(prompter)
{
    m_frame = new LoginBrowser(names::mainWindow::WebBrowserFrame, m_c.framePanel);
    if (m_c.framePanel && m_c.framePanel->layout())
        m_c.framePanel->layout()->addWidget(m_frame);
    m_browser = new LoginBrowser(names::mainWindow::WebBrowser, m_c.browserHost);
    m_browser->setFixedHeight(kBrowserHeight);
    m_frame->setAccessibleName(QStringLiteral("淘宝授权容器"));
    m_browser->setAccessibleName(QStringLiteral("淘宝登录"));
    if (m_c.browserHost && m_c.browserHost->layout())
        m_c.browserHost->layout()->addWidget(m_browser);
    // Needs both browsers, since it puts a new page into each of them.
    freshSession();

    connect(m_frame, &LoginBrowser::documentComplete, this, &LoginFlow::frameComplete);
    // A failure counts only while an answer of the container page is awaited. The flag is cleared
    // before the message, so one attempt reports it once.
    connect(m_frame, &LoginBrowser::networkFailure, this, [this] {
        if (!m_frameActive)
            return;
        m_frameActive = false;
        networkFailed();
    });
    connect(m_browser, &LoginBrowser::documentComplete, this, &LoginFlow::browserComplete);
    connect(m_browser, &LoginBrowser::networkFailure, this, [this] {
        if (!m_stop)
            networkFailed();
    });
    if (m_c.loginAction)
        connect(m_c.loginAction, &QAction::triggered, this, &LoginFlow::loginClick);
    if (m_c.shortAuthAction)
        connect(m_c.shortAuthAction, &QAction::triggered, this, &LoginFlow::userGradeClick);
    if (m_c.regoButton) {
        m_c.regoButton->hide();
        connect(m_c.regoButton, &QAbstractButton::clicked, this, &LoginFlow::regoClick);
    }
    if (m_c.closeLabel)
        m_c.closeLabel->installEventFilter(this);
    if (m_c.browserPanel)
        m_c.browserPanel->resize(m_c.browserPanel->width(), kPanelHeight);
}

LoginFlow::~LoginFlow()
{
    // Pages go before the profile they were made on.
    delete m_frame.data();
    delete m_browser.data();
    delete m_profile;
}

// The action itself carries the state: tag 1 means logged in, 0 or no tag means logged out. A
// missing action counts as logged out.
bool LoginFlow::isLoggedIn() const
{
    return m_c.loginAction && m_c.loginAction->property("tag").toInt() == 1;
}

bool LoginFlow::isShortAuthMode() const
{
    return m_c.shortAuthAction && m_c.shortAuthAction->property("tag").toInt() == 1;
}

QString LoginFlow::accountName() const
{
    return m_c.accountBox ? m_c.accountBox->currentText().trimmed() : QString();
}

void LoginFlow::freshSession()
{
    // A new off-the-record profile has no cookies: every login starts signed out.
    auto *profile = new QWebEngineProfile;
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    // Both browsers move to the new profile before the old one is deleted, because a profile must
    // outlive the pages made on it.
    m_frame->usePage(profile);
    m_browser->usePage(profile);
    delete m_profile;
    m_profile = profile;
}

void LoginFlow::loginClick()
{
    // The same action logs in and out, and does neither while the shell is busy.
    if (m_c.shell && m_c.shell->busy())
        return;
    if (isLoggedIn())
        logout();
    else
        startLogin();
}

void LoginFlow::startLogin()
{
    // Callbacks remember the number they started with. An answer asked for under 3 that arrives
    // when the number is 4 belongs to an abandoned attempt and is dropped.
    ++m_generation;
    m_loginPageAddress.clear();
    m_stop = false;
    m_submitted = false;
    m_frameActive = false;
    // With the tag still at 1, the result of this login would be handled as a short authorization.
    if (m_c.shortAuthAction)
        m_c.shortAuthAction->setProperty("tag", 0);

    const QString name = accountName();
    if (name.isEmpty()) {
        m_prompter.warn(QStringLiteral("请选择登录目标店铺的帐号."), kTitle);
        if (m_c.accountBox)
            m_c.accountBox->setFocus();
        return;
    }
    sendPanelToBack();
    if (m_c.regoButton)
        m_c.regoButton->hide();
    m_c.progress->setCaption(QStringLiteral("正在登录中(") + name + QStringLiteral(")..."));
    m_c.progress->showPanel();

    freshSession();
    // Raised only after the old pages are gone, so that the container page loaded next is the
    // first one to count.
    m_frameActive = true;
    m_frame->load(QUrl(apiConfig().containerUrl));
}

void LoginFlow::logout()
{
    // Any answer but yes leaves the session as it is.
    if (!m_prompter.askYesNo(QStringLiteral("是否要注销登录?"), kTitle, Prompter::Kind::Question))
        return;
    // Only the key and the controls are reset here. The cookies go at the next login, when
    // startLogin() makes a new profile.
    apiConfig().sessionKey.clear();
    if (m_c.accountBox)
        m_c.accountBox->setEnabled(true);
    m_c.loginAction->setText(QStringLiteral("登录"));
    m_c.loginAction->setProperty("tag", 0);
    setSessionCommandsEnabled(false);
    if (m_c.updatePriceAction)
        m_c.updatePriceAction->setEnabled(false);
    Q_EMIT loggedOut();
}

void LoginFlow::setSessionCommandsEnabled(bool enabled)
{
    for (QAction *action : std::as_const(m_c.sessionCommands))
        if (action)
            action->setEnabled(enabled);
}

void LoginFlow::userGradeClick()
{
    if (m_c.shell && m_c.shell->busy())
        return;
    // Voids answers still under way, as startLogin() does, but makes no new profile: the cookies
    // of the login stay, so the container can recognise the user.
    ++m_generation;
    m_submitted = false;
    if (m_c.shortAuthAction)
        m_c.shortAuthAction->setProperty("tag", 1);
    m_c.progress->setCaption(QStringLiteral("正在获取短授权,请稍等..."));
    m_c.progress->showPanel();
    m_browser->load(QUrl(apiConfig().containerUrl + scopeSuffix()));
}

void LoginFlow::regoClick()
{
    // Needs no handling of its own: the loaded page comes back through browserComplete() like any
    // other.
    m_browser->load(QUrl(apiConfig().containerUrl));
}

void LoginFlow::closeClick()
{
    // Also returns the panel to its normal size, so the larger consent size does not carry over to
    // the next showing.
    sendPanelToBack();
    setPanelSize(false);
    if (m_c.refreshTargetList)
        m_c.refreshTargetList();
}

bool LoginFlow::eventFilter(QObject *watched, QEvent *event)
{
    // A label has no click signal, so releasing the mouse on it serves as one. Returning true
    // keeps the event from the label itself.
    if (watched == m_c.closeLabel && event->type() == QEvent::MouseButtonRelease) {
        closeClick();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// --- the hidden frame browser: the container page ---------------------------

void LoginFlow::frameComplete()
{
    if (!m_frameActive)
        return;
    // The script answers later. By then a new login may have begun or the frame's part may be
    // over, so both are checked again in the callback.
    const int generation = m_generation;
    m_frame->run(PageFactsScript(), [this, generation](const QVariant &value) {
        if (generation != m_generation || !m_frameActive)
            return;
        const PageFacts facts = PageFacts::fromVariant(value);
        if (!facts.isValid())
            return; // the document went away meanwhile; its successor reports again
        guarded("container", [&] { handleContainerFrame(facts); });
    });
}

void LoginFlow::handleContainerFrame(const PageFacts &facts)
{
    diagnose(facts.html);
    // A page can finish loading and still carry a network failure text, so the text is tested in
    // addition to the browser's own failure signal.
    if (IsNetworkFailureText(facts.text)) {
        m_frameActive = false;
        networkFailed();
        return;
    }
    const QString name = accountName();
    m_c.progress->setCaption(QStringLiteral("正在验证中(") + name + QStringLiteral(")..."));

    // Still signed in from earlier: the container answers with the result.
    const QString result = AuthorizationResultText(facts);
    if (!result.isEmpty()) {
        m_frameActive = false;
        authorizationResult(result, facts);
        return;
    }
    // The first address found is kept for the whole attempt; startLogin() clears it.
    if (m_loginPageAddress.isEmpty())
        m_loginPageAddress = facts.loginFrame;
    // Neither a result nor a login frame: the container did not accept the request, so the user is
    // pointed to the certificate and shown the page.
    if (m_loginPageAddress.isEmpty()) {
        m_frameActive = false;
        m_prompter.warn(QStringLiteral("登录失败,请检查淘宝授权应用证书配置是否正确."), kTitle);
        bringPanelToFront();
        m_c.progress->hidePanel();
        return;
    }
    // The frame browser has done its part, and later loads in it are ignored. From here on the
    // visible browser leads.
    m_frameActive = false;
    diagnose(QStringLiteral("*LocateURL:") + m_loginPageAddress);
    const int generation = m_generation;
    const QString address = m_loginPageAddress;
    // The load starts from the event loop after 100 ms, not inside the script callback. The
    // generation is compared again because a new login may begin in that time, and passing this as
    // context cancels the timer with the flow.
    QTimer::singleShot(100, this, [this, generation, address] {
        if (generation == m_generation)
            m_browser->load(QUrl(address));
    });
}

// --- the visible browser: every page ----------------------------------------

void LoginFlow::browserComplete()
{
    if (m_stop)
        return;
    const int generation = m_generation;
    m_browser->run(PageFactsScript(), [this, generation](const QVariant &value) {
        if (generation != m_generation || m_stop)
            return;
        const PageFacts facts = PageFacts::fromVariant(value);
        if (!facts.isValid())
            return;
        guarded("page", [&] { handlePage(facts); });
    });
}

// The order of the tests decides, as the first match ends the handling. The member home page is
// the exception: it only reveals the button, and the tests go on.
void LoginFlow::handlePage(const PageFacts &facts)
{
    diagnose(facts.url);
    diagnose(facts.html);

    if (m_c.permissionCheck && m_c.permissionCheck->isChecked() && FailsPermissionTest(facts.url)) {
        // Silences the visible browser: pages that still finish are ignored until startLogin()
        // clears the flag.
        m_stop = true;
        m_prompter.error(PermissionFailureMessage(), kTitle);
        m_c.progress->hidePanel();
        return;
    }
    if (IsMemberHomePage(facts.text) && m_c.regoButton)
        m_c.regoButton->show();
    if (IsNetworkFailureText(facts.text)) {
        networkFailed();
        return;
    }
    if (IsPictureCodePage(facts.text)) {
        // The user types the picture code and logs in by hand.
        bringPanelToFront();
        m_c.progress->hidePanel();
        return;
    }
    if (IsLoginPage(facts.url)) {
        fillLoginForm();
        return;
    }
    // A page that fits none of the tests is left alone, and the next finished page is examined
    // afresh.
    if (IsContainerPage(facts.url))
        handleContainerPage(facts);
}

void LoginFlow::fillLoginForm()
{
    if (m_submitted) {
        // The login page came back after the form was sent (a wrong password,
        // a changed one): the user sees it and goes on by hand, rather than
        // the same password being sent again and again.
        bringPanelToFront();
        m_c.progress->hidePanel();
        return;
    }
    // Captured by value in the script callback below, because that runs after this method has
    // returned.
    const auto fail = [this](const QString &error) {
        bringPanelToFront();
        m_c.progress->hidePanel();
        diagnose(QStringLiteral("*ERR自动登录并获取授权XML:") + error);
    };
    QString script;
    bool submit = true;
    try {
        const QString name = accountName();
        // The account box keeps the stored password as the data of its current item; it is read
        // together with the account name.
        const QString stored = m_c.accountBox ? m_c.accountBox->currentData().toString() : QString();
        const auto password = ReadAccountPassword(stored, name);
        if (!password) {
            // Said in plain words rather than sending garbage to the login page.
            m_c.progress->hidePanel();
            m_prompter.warn(UnreadablePasswordMessage(name));
            return;
        }
        // Kept as a member so that diagnose() can mask it in every later line.
        m_password = *password;
        const QString version = m_c.browserVersion ? m_c.browserVersion() : QString();
        // The browser version decides whether the form is sent or only filled in. In the second
        // case m_submitted stays false, so a login page that comes back is filled again.
        submit = SubmitsLoginForm(version);
        script = FillLoginFormScript(name, m_password, submit);
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
        return;
    }
    // Set before the script runs: sending the form can bring the next page before the callback
    // arrives.
    m_submitted = submit;
    const int generation = m_generation;
    m_browser->run(script, [this, generation, fail](const QVariant &value) {
        if (generation != m_generation)
            return;
        // An empty text means success and any other text is the error. An invalid value means that
        // the script gave no result, which counts as a failure too.
        const QString error = value.isValid() ? value.toString() : QStringLiteral("script failed");
        if (!error.isEmpty())
            fail(error);
    });
    bringPanelToFront();
}

void LoginFlow::handleContainerPage(const PageFacts &facts)
{
    // Starts from a hidden panel with the progress showing. The branches that need the user turn
    // this round again.
    m_c.progress->showPanel();
    sendPanelToBack();
    const QString &text = facts.text;
    if (IsPhoneVerificationPage(text)) {
        m_c.progress->hidePanel();
        centrePanel();
        bringPanelToFront();
        return;
    }
    if (IsConsentPage(text)) {
        m_c.progress->hidePanel();
        // The size is set before centring, because centrePanel() works from the current height of
        // the panel.
        setPanelSize(true);
        centrePanel();
        bringPanelToFront();
        return;
    }
    setPanelSize(false);
    centrePanel();
    if (IsErrorDescriptionPage(text)) {
        // A refusal by the user is tested first and gets the same message in both modes. Other
        // errors are worded by mode and carry the text of the page as the reason.
        if (IsUserRefusedText(text))
            m_prompter.error(UserRefusedMessage(accountName()), kTitle);
        else if (isShortAuthMode())
            m_prompter.error(QStringLiteral("获取短授权失败.\r\n原因:") + text, kTitle);
        else
            m_prompter.error(QStringLiteral("登录失败.\r\n原因:") + text, kTitle);
        m_c.progress->hidePanel();
        return;
    }
    authorizationResult(AuthorizationResultText(facts), facts);
}

void LoginFlow::authorizationResult(const QString &result, const PageFacts &facts)
{
    // An empty key is the one sign of failure here, whatever the result text says.
    const QString key = SessionKeyFromResult(result);
    // The key goes along as the second argument because the result text may contain it and has to
    // be masked there as well.
    diagnose((key.isEmpty() ? QStringLiteral("*SessionKey:(none)") : QStringLiteral("*SessionKey:****"))
                 + QLatin1Char(' ') + result,
             key);
    if (key.isEmpty()) {
        // A container page without a result is no authorization.
        if (!facts.loginFrame.isEmpty()) {
            // It asks for a login in its own frame: the user logs in there.
            bringPanelToFront();
        } else {
            const QString reason = facts.text.trimmed();
            m_prompter.error(
                (isShortAuthMode() ? QStringLiteral("获取短授权失败.\r\n原因:") : QStringLiteral("登录失败.\r\n原因:"))
                    + reason,
                kTitle);
        }
        m_c.progress->hidePanel();
        return;
    }
    if (isShortAuthMode()) {
        // The marketplace answers a short authorization with a new session
        // whose scope adds price changes to the login's: every later call of
        // this login goes with it (the login's own key is refused for prices).
        apiConfig().sessionKey = key;
        m_prompter.inform(QStringLiteral("成功获取短授权,你将拥有更新商品价格的权限,请确认."), kTitle);
        // A short authorization changes just this command. The account box, the login action and
        // the other session commands stay as the login left them.
        if (m_c.updatePriceAction)
            m_c.updatePriceAction->setEnabled(true);
        m_c.progress->hidePanel();
        Q_EMIT shortAuthorized();
        return;
    }
    apiConfig().sessionKey = key;
    const QString name = accountName();
    m_c.progress->setCaption(QStringLiteral("登录成功.(") + name + QStringLiteral(")"));
    if (m_c.clearTargetList)
        m_c.clearTargetList();
    setSessionCommandsEnabled(true);
    // Price updates wait for a short authorization of this session.
    if (m_c.updatePriceAction)
        m_c.updatePriceAction->setEnabled(false);
    m_c.progress->hidePanel();
    // accountName() reads this box, so it is locked while the session belongs to the chosen
    // account. logout() unlocks it.
    if (m_c.accountBox)
        m_c.accountBox->setEnabled(false);
    m_c.loginAction->setText(QStringLiteral("注销登录"));
    // Set before the list is refreshed and loggedIn is emitted, so that code asking isLoggedIn()
    // from there gets true.
    m_c.loginAction->setProperty("tag", 1);
    if (m_c.refreshTargetList)
        m_c.refreshTargetList();
    Q_EMIT loggedIn();
}

void LoginFlow::networkFailed()
{
    // Leaves the flags alone; callers that wait on m_frameActive clear it themselves before the
    // call.
    m_prompter.error(QStringLiteral("无法正常访问互联网,请检查网络是否正常."), kTitle);
    m_c.progress->hidePanel();
}

void LoginFlow::guarded(const char *step, const std::function<void()> &work)
{
    // The work runs inside callbacks of the browser engine, where an exception must not escape
    // into Qt. It ends here as a message, with the step named in the diagnostics.
    try {
        work();
    } catch (const std::exception &e) {
        m_prompter.error(QString::fromUtf8(e.what()), kTitle);
        diagnose(QStringLiteral("error:") + QLatin1String(step));
    }
}

// --- the browser panel ------------------------------------------------------

void LoginFlow::bringPanelToFront()
{
    if (!m_c.browserPanel)
        return;
    // Raising matters as well as showing, since sibling widgets may lie over the panel.
    m_c.browserPanel->show();
    m_c.browserPanel->raise();
}

void LoginFlow::sendPanelToBack()
{
    if (!m_c.browserPanel)
        return;
    m_c.browserPanel->lower();
    m_c.browserPanel->hide();
}

void LoginFlow::setPanelSize(bool consent)
{
    // The browser and the panel around it change together, each with its own pair of heights; the
    // width of the panel is kept.
    m_browser->setFixedHeight(consent ? kConsentBrowserHeight : kBrowserHeight);
    if (m_c.browserPanel)
        m_c.browserPanel->resize(m_c.browserPanel->width(), consent ? kConsentPanelHeight : kPanelHeight);
}

void LoginFlow::centrePanel()
{
    if (!m_c.browserPanel || !m_c.window)
        return;
    // Half the window less half the panel: heights of 800 and 500 give 400 - 250 = 150. Dividing
    // by 2.0 keeps the halves, so 801 gives 150.5, rounded to 151. A panel larger than the window
    // gets a negative position.
    const int top = int(std::lround(m_c.window->height() / 2.0 - m_c.browserPanel->height() / 2.0));
    const int left = int(std::lround(m_c.window->width() / 2.0 - m_c.browserPanel->width() / 2.0));
    m_c.browserPanel->move(left, top);
}

void LoginFlow::diagnose(const QString &line, const QString &sessionKey) const
{
    // Session keys and the account's password never reach the pane.
    Diagnostics &diagnostics = Diagnostics::instance();
    // Checked first, so that whole pages of HTML are not masked for a pane that is off.
    if (!diagnostics.active())
        return;
    diagnostics.append(MaskLoginText(line, sessionKey, m_password));
}

} // namespace yq
