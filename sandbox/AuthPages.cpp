/*
 * Plays the marketplace's login and application authorization in a browser, as pages served by the
 * sandbox marketplace. A visit to /container without a login cookie shows the login form in a
 * frame; a correct login stores a token, sets it as a cookie and redirects back. The container
 * then goes through refusal, phone check and consent, and ends with a page whose text carries the
 * signed session key. Logins are kept by token, consents by member and application, sessions by
 * token, application and scope. Options set per member switch the extra steps on.
 */
#include "AuthPages.h"

#include "Marketplace.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QUrl>

namespace yq::sandbox {

namespace {

constexpr char kCookie[] = "_nk_";

// Title and body go in as given: callers pass markup and run variable text through esc()
// themselves. finalPage() leaves its text bare on purpose.
PageAnswer html(const QString &title, const QString &body)
{
    PageAnswer a;
    a.contentType = "text/html; charset=utf-8";
    a.body = (QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + title
              + QStringLiteral("</title></head><body>") + body + QStringLiteral("</body></html>"))
                 .toUtf8();
    return a;
}

PageAnswer redirect(const QString &location, const QByteArray &cookie = QByteArray())
{
    PageAnswer a;
    a.status = 302;
    a.headers.append({"Location", location.toUtf8()});
    if (!cookie.isEmpty())
        a.headers.append({"Set-Cookie", cookie});
    a.body = "<html><body>302 Found</body></html>";
    return a;
}

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// Builds the address for the way back from the login and for the forms' targets, so application
// and scope survive each step. The comma stays bare: "item,usergrade" is not turned into
// "item%2Cusergrade". An empty scope is left out.
QString containerQuery(const QString &appKey, const QString &scope)
{
    QString q = QStringLiteral("/container?appkey=") + QString::fromLatin1(QUrl::toPercentEncoding(appKey));
    if (!scope.isEmpty())
        q += QStringLiteral("&scope=") + QString::fromLatin1(QUrl::toPercentEncoding(scope, ","));
    return q;
}

// The "&amp;" is markup, so the visible text reads error=...&error_description=... with a plain
// "&".
PageAnswer errorPage(const QString &error, const QString &description)
{
    return html(QStringLiteral("授权失败"), QStringLiteral("<p>error=") + esc(error)
                                                + QStringLiteral("&amp;error_description=") + esc(description)
                                                + QStringLiteral("</p>"));
}

// Two hex digits come out per byte: 16 bytes give a token of 32 characters.
QString randomHex(int bytes)
{
    QByteArray seed(bytes, Qt::Uninitialized);
    for (char &c : seed)
        c = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(seed.toHex());
}

} // namespace

// The marketplace is the QObject parent and so deletes this object. The handlers registered here
// capture this, so the object has to live as long as the marketplace serves pages.
AuthPages::AuthPages(Marketplace &marketplace)
    : QObject(&marketplace)
    , m_market(marketplace)
{
    // of() finds the object by this name; the two strings must stay the same.
    setObjectName(QStringLiteral("AuthPages"));
    m_market.setPageHandler(QStringLiteral("/container"), [this](const ReceivedRequest &r) { return container(r); });
    m_market.setPageHandler(QStringLiteral("/member/login.jhtml"),
                            [this](const ReceivedRequest &r) { return loginPage(r); });
    m_market.setPageHandler(QStringLiteral("/member/home.htm"),
                            [this](const ReceivedRequest &r) { return homePage(r); });
}

// Requires that an AuthPages was already created for this marketplace; it does not create one.
AuthPages &AuthPages::of(Marketplace &marketplace)
{
    return *marketplace.findChild<AuthPages *>(QStringLiteral("AuthPages"), Qt::FindDirectChildrenOnly);
}

// The first call for a nick creates its entry with default options, and the caller changes them
// through the reference. The pages read with value(), which adds no entry.
AuthOptions &AuthPages::options(const QString &nick)
{
    return m_options[nick];
}

// The two fixed applications are looked up before the added ones. The secret is written only for a
// known key, and callers that just want the yes or no pass none.
bool AuthPages::knownApp(const QString &key, QString *secret) const
{
    QString s;
    if (key == QLatin1String(Marketplace::kSampleAppKey))
        s = QString::fromLatin1(Marketplace::kSampleAppSecret);
    else if (key == QLatin1String(Marketplace::kSecondAppKey))
        s = QString::fromLatin1(Marketplace::kSecondAppSecret);
    else if (m_extraApps.contains(key))
        s = m_extraApps.value(key);
    else
        return false;
    if (secret)
        *secret = s;
    return true;
}

// Goes through the header's pairs, such as "a=1; _nk_=4f0c", and passes over a token that is not
// in m_members. The pointer leads into m_members, so it must not be kept across a new login. The
// token is filled only on success.
AuthPages::Member *AuthPages::memberOf(const ReceivedRequest &r, QString *token)
{
    for (const QByteArray &piece : r.header("Cookie").split(';')) {
        const QByteArray part = piece.trimmed();
        if (!part.startsWith(QByteArray(kCookie) + '='))
            continue;
        const QString value = QString::fromLatin1(part.mid(int(qstrlen(kCookie)) + 1));
        auto it = m_members.find(value);
        if (it == m_members.end())
            continue;
        if (token)
            *token = value;
        return &it.value();
    }
    return nullptr;
}

// Each step posts back to this same address, and the action parameter tells which button was
// pressed. The checks run from the top every time, so a later step cannot be reached while an
// earlier one still applies.
PageAnswer AuthPages::container(const ReceivedRequest &r)
{
    const QString appKey = r.param(QStringLiteral("appkey"));
    const QString scope = r.param(QStringLiteral("scope"));
    if (!knownApp(appKey))
        return errorPage(QStringLiteral("invalid_client"), QStringLiteral("appkey不存在"));

    QString token;
    Member *member = memberOf(r, &token);
    if (!member) {
        // The address is percent-encoded as a whole, so its own "?" and "&" stay inside
        // redirect_url: "/container?appkey=1" becomes "%2Fcontainer%3Fappkey%3D1". esc() then
        // makes the result fit for the src attribute.
        const QString back = containerQuery(appKey, scope);
        const QString src = QStringLiteral("/member/login.jhtml?style=minisimple&from=container&full_redirect=true"
                                           "&redirect_url=")
                            + QString::fromLatin1(QUrl::toPercentEncoding(back));
        return html(QStringLiteral("淘宝开放平台 - 应用授权"),
                    QStringLiteral("<div class=\"hd\">请登录淘宝帐号,以授权应用访问你的店铺</div>"
                                   "<iframe id=\"J_loginIframe\" class=\"login-iframe \" border=\"0\" src=\"")
                        + esc(src) + QStringLiteral("\" width=\"380\" height=\"260\"></iframe>"));
    }
    const AuthOptions opts = m_options.value(member->nick);
    if (opts.refuseUser)
        return errorPage(QStringLiteral("access_denied"), QStringLiteral("此应用不允许当前用户访问"));

    const QString action = r.param(QStringLiteral("action"));
    // The mark belongs to this login's entry, so it also holds for other applications under the
    // same cookie, while a new login starts without it. The request then goes on to the consent
    // step.
    if (action == QLatin1String("verify"))
        member->verified = true;
    if (opts.phoneVerification && !member->verified) {
        return html(QStringLiteral("安全验证"),
                    QStringLiteral("<h3>安全验证</h3><p>为了你的帐户安全,本次登录需要进行二次验证.</p>"
                                   "<p>请验证手机有效性: 校验码已发送到你的手机.</p>"
                                   "<form method=\"post\" action=\"")
                        + esc(containerQuery(appKey, scope))
                        + QStringLiteral("\"><input type=\"hidden\" name=\"action\" value=\"verify\">"
                                         "<input type=\"text\" name=\"checkCode\">"
                                         "<button type=\"submit\" id=\"J_Verify\">确定</button></form>"));
    }
    // The key has no scope and no token: a consent holds for later logins of the member and for
    // other scopes of the application.
    const QString consentKey = member->nick + QLatin1Char('|') + appKey;
    // Has to come before the alwaysConsent test; the other way round, such a member would get the
    // consent form again after each agreement.
    if (action == QLatin1String("agree")) {
        m_consents.insert(consentKey);
        return finalPage(token, *member, appKey, scope);
    }
    if (opts.alwaysConsent || !m_consents.contains(consentKey)) {
        return html(QStringLiteral("应用授权"),
                    QStringLiteral("<h3>应用授权</h3><p>您授权后，此应用可以访问你的店铺数据.</p>"
                                   "<p>应用 ")
                        + esc(appKey)
                        + QStringLiteral(" 将获得以下权限: 商品信息, 交易信息.</p><form method=\"post\" action=\"")
                        + esc(containerQuery(appKey, scope))
                        + QStringLiteral("\"><input type=\"hidden\" name=\"action\" value=\"agree\">"
                                         "<button type=\"submit\" id=\"J_Agree\">授权</button></form>"));
    }
    return finalPage(token, *member, appKey, scope);
}

PageAnswer AuthPages::finalPage(const QString &token, const Member &member, const QString &appKey, const QString &scope)
{
    // One session per member login, application and scope, as the
    // marketplace issues them: an authorization with a wider scope (the
    // short authorization's "item,usergrade") gets a new key of its own,
    // and the session of the plain login keeps its narrower scope.
    QString &session = m_sessions[token + QLatin1Char('|') + appKey + QLatin1Char('|') + scope];
    // A new key combination yields an empty string here, and the issued key is stored through the
    // reference, so a repeated visit gets the same session. A scope such as "item,usergrade" is
    // passed on as one list entry, not split at the comma.
    if (session.isEmpty())
        session = m_market.issueSession(member.nick, scope.isEmpty() ? QStringList() : QStringList{scope});
    // Set on reused sessions too, so it holds the one shown last to the member.
    m_lastSession.insert(member.nick, session);

    QString secret;
    // The result needs no test, as container() has already turned unknown applications away.
    knownApp(appKey, &secret);
    // Both values go in with a single arg() call, so a "%1" inside a nick is not taken for a
    // placeholder. The remainder keeps visitor_id to at most eight digits.
    const QString parameters =
        QString::fromLatin1(QStringLiteral("expires_in=86400&re_expires_in=0&visitor_id=%1&visitor_nick=%2")
                                .arg(QString::number(qHash(member.nick) % 100000000), member.nick)
                                .toUtf8()
                                .toBase64());
    // The order application key, parameters, session, secret is part of the signature, and base64
    // is made from the 16 raw MD5 bytes, not from hex text. The timestamp below is not covered.
    const QString sign = QString::fromLatin1(
        QCryptographicHash::hash((appKey + parameters + session + secret).toUtf8(), QCryptographicHash::Md5)
            .toBase64());
    // Written as the marketplace writes it: the "&" stay bare, so a browser
    // shows "&times…" as "×…".
    QString text = QStringLiteral("top_appkey=") + appKey + QStringLiteral("&top_parameters=") + parameters
                   + QStringLiteral("&top_session=") + session;
    // Puts "&times" directly behind the session key, so the text a browser shows there continues
    // with "×tamp=" and not with "&top_sign=".
    if (m_options.value(member.nick).timesAfterSession)
        text += QStringLiteral("&timestamp=") + QString::number(QDateTime::currentSecsSinceEpoch());
    text += QStringLiteral("&top_sign=") + sign;
    return html(QStringLiteral("授权结果"), text);
}

PageAnswer AuthPages::loginForm(const QString &redirectUrl, const QString &message) const
{
    // The form sits in the container's frame; target="_top" makes the redirect after login replace
    // the whole page. The hidden field brings redirect_url back with the post, also after a failed
    // try.
    QString body =
        QStringLiteral("<form id=\"J_StaticForm\" method=\"post\" action=\"/member/login.jhtml\" target=\"_top\">"
                       "<input type=\"hidden\" name=\"redirect_url\" value=\"")
        + esc(redirectUrl) + QStringLiteral("\">");
    if (!message.isEmpty())
        body += QStringLiteral("<div id=\"J_Message\" class=\"login-msg error\">") + esc(message)
                + QStringLiteral("</div>");
    body += QStringLiteral("<p><label for=\"TPL_username_1\">会员名</label>"
                           "<input type=\"text\" name=\"TPL_username\" id=\"TPL_username_1\"></p>"
                           "<p><input type=\"checkbox\" id=\"J_SafeLoginCheck\" name=\"safe\" checked>"
                           "<label for=\"J_SafeLoginCheck\">安全控件登录</label></p>"
                           "<p><label for=\"TPL_password_1\">登录密码</label>"
                           "<input type=\"password\" name=\"TPL_password\" id=\"TPL_password_1\"></p>");
    if (m_pictureCode)
        body += QStringLiteral("<p><label for=\"J_CodeInput\">请输入验证码</label>"
                               "<input type=\"text\" name=\"TPL_checkcode\" id=\"J_CodeInput\"></p>");
    body += QStringLiteral("<button type=\"submit\" id=\"J_SubmitStatic\">登 录</button></form>");
    return html(QStringLiteral("淘宝网 - 会员登录"), body);
}

PageAnswer AuthPages::loginPage(const ReceivedRequest &r)
{
    // A missing address fails the first test and leads to the home page. A leading "//" is
    // excluded because browsers read it as the start of another host's address.
    QString redirectUrl = r.param(QStringLiteral("redirect_url"));
    // Only this site's own pages: the login never leads elsewhere.
    if (!redirectUrl.startsWith(QLatin1Char('/')) || redirectUrl.startsWith(QStringLiteral("//")))
        redirectUrl = QStringLiteral("/member/home.htm");
    if (r.method != QLatin1String("POST"))
        return loginForm(redirectUrl, QString());

    const QString nick = r.param(QStringLiteral("TPL_username")).trimmed();
    const QString password = r.param(QStringLiteral("TPL_password"));
    // hasShop() is asked first, so shop() is called only for existing nicks. A shop without a
    // password cannot log in, not even with an empty entry. All cases give the same message.
    if (nick.isEmpty() || !m_market.hasShop(nick) || m_market.shop(nick).password.isEmpty()
        || m_market.shop(nick).password != password)
        return loginForm(redirectUrl, QStringLiteral("您输入的密码和账户名不匹配,请重新输入."));

    // Earlier logins of the same nick stay valid, as each has its own token. Since sessions are
    // stored under the token, a new login also leads to new session keys.
    const QString token = randomHex(16);
    m_members.insert(token, Member{nick, false});
    // Path=/ is needed because the cookie is set under /member/ but read at /container; without it
    // the browser would not send it there.
    const QByteArray cookie = QByteArray(kCookie) + '=' + token.toLatin1() + "; Path=/; HttpOnly";
    // The login itself still counts: the cookie is set, and a later visit to /container finds the
    // member.
    if (m_options.value(nick).landOnHomePage)
        redirectUrl = QStringLiteral("/member/home.htm");
    return redirect(redirectUrl, cookie);
}

// Also answers without a login, showing 未登录 in place of the nick.
PageAnswer AuthPages::homePage(const ReceivedRequest &r)
{
    const Member *member = memberOf(r);
    return html(QStringLiteral("我的淘宝"), QStringLiteral("<h3>我的淘宝 - 个人主页</h3><p>")
                                                + esc(member ? member->nick : QStringLiteral("未登录"))
                                                + QStringLiteral("</p>"));
}

} // namespace yq::sandbox
