#pragma once

// What the login flow reads from the marketplace's login and authorization
// pages, without a browser: the hosts (settings), the facts read from a
// page's document, the page kinds, the session key in the final page, and
// masking for the diagnostic pane.

#include "store/Settings.h"

#include <QString>
#include <QVariant>

namespace yq {

// The member login page and the three authorization container pages.
inline constexpr SettingKey kLoginPageUrl{"marketplace/login_url", "https://login.taobao.com/member/login.jhtml"};
inline constexpr SettingKey kApiContainerUrl{"marketplace/api_container_url",
                                             "https://container.api.taobao.com/container"};
inline constexpr SettingKey kAuthContainerUrl{"marketplace/auth_container_url", "https://oauth.taobao.com/container"};

// Facts of one loaded document, read through its DOM.
struct PageFacts {
    QString url;        // location.href
    QString html;       // the document's outer HTML (for the diagnostic pane only)
    QString text;       // the body's rendered text
    QString loginFrame; // absolute source of the iframe J_loginIframe; empty when none
    QString preText;    // text of the first <pre> (how a plain-text answer is shown)

    // From the map the facts script returns; nullopt-like empty url when it is not a map.
    static PageFacts fromVariant(const QVariant &value);
    bool isValid() const { return !url.isEmpty(); }
};

// The script that returns the facts above as an object.
QString PageFactsScript();

// The script that fills the member login form and, when `submit`, presses the
// login button. Name and password are passed as JSON string literals, never
// as script text. It returns "" when done, or the error text.
QString FillLoginFormScript(const QString &memberName, const QString &password, bool submit);

// Normalised prefixes of the settings (QUrl's form, as the browser reports addresses).
QString LoginPagePrefix();
QString ContainerPagePrefix(); // the container page of the application's key
bool IsLoginPage(const QString &url);
bool IsContainerPage(const QString &url); // any of the three container hosts
// The permission test: an address that is neither the login page nor the container page.
bool FailsPermissionTest(const QString &url);

// The browser shows its own page for an unreachable site.
bool IsNetworkFailureText(const QString &text);
bool IsPictureCodePage(const QString &text);
bool IsMemberHomePage(const QString &text);
bool IsPhoneVerificationPage(const QString &text);
bool IsConsentPage(const QString &text);
bool IsErrorDescriptionPage(const QString &text);
bool IsUserRefusedText(const QString &text);

// The authorization result carried by a page: its body text when the body
// starts with "top_appkey=", otherwise the text of its <pre>; empty when none.
QString AuthorizationResultText(const PageFacts &facts);

// The value of top_session in a result text, up to the next "&", a "×" (the
// browser's rendering of "&times" at the start of a following parameter), a
// blank or the end; empty when the text has no top_session.
QString SessionKeyFromResult(const QString &result);

// Login form submission for an engine version text; the two versions that
// cannot submit the form from a script leave it to the user.
bool SubmitsLoginForm(const QString &browserVersion);

// The text with every top_session / session value, the current session key,
// `extraSecret` (a key just found, a password) replaced by "****".
QString MaskLoginText(const QString &text, const QString &extraSecret = QString(), const QString &password = QString());

// The message of the permission test.
QString PermissionFailureMessage();
// The messages of an "error_description" page.
QString UserRefusedMessage(const QString &accountName);

} // namespace yq
