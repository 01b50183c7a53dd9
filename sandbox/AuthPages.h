#pragma once

// The marketplace's login and authorization pages on the local marketplace:
// the authorization container ("/container?appkey=…[&scope=…]"), the member
// login page ("/member/login.jhtml") and the member's home page. A member who
// logs in with a shop's nick and password gets a session cookie; the
// container then asks for consent (first time per shop and application, or
// always on request) and answers with the final page
// "top_appkey=…&top_parameters=…&top_session=…&top_sign=…", whose session
// the gateway accepts. A request with scope "item,usergrade" (the short
// authorization) is answered with another, wider session that may change
// prices; the login's own session may not.
//
//     auto &auth = yq::sandbox::AuthPages::of(marketplace);
//     auth.options("我的小店").alwaysConsent = true;
//     auth.setPictureCode(true);

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

namespace yq::sandbox {

class Marketplace;
struct PageAnswer;
struct ReceivedRequest;

// Per shop: what the pages do after the member has logged in.
struct AuthOptions {
    bool phoneVerification = false; // a phone verification page first (once per login)
    bool alwaysConsent = false;     // the consent page at every authorization
    bool refuseUser = false;        // "error_description": the application may not serve this member
    bool landOnHomePage = false;    // the login leads to the member's home page, not back to the container
    bool timesAfterSession = false; // the final page has "&timestamp=" right after top_session
};

class AuthPages : public QObject
{
    Q_OBJECT
public:
    // Registers the pages with the marketplace, which owns the object.
    explicit AuthPages(Marketplace &marketplace);

    static AuthPages &of(Marketplace &marketplace);

    AuthOptions &options(const QString &nick);
    // The login page asks for a picture code ("请输入验证码").
    void setPictureCode(bool on) { m_pictureCode = on; }
    // Applications the container knows besides the two sample ones.
    void allowApplication(const QString &key, const QString &secret) { m_extraApps.insert(key, secret); }
    // The session key the last final page for the shop carried; empty before.
    QString lastSession(const QString &nick) const { return m_lastSession.value(nick); }

private:
    struct Member {
        QString nick;
        bool verified = false;
    };

    PageAnswer container(const ReceivedRequest &r);
    PageAnswer loginPage(const ReceivedRequest &r);
    PageAnswer homePage(const ReceivedRequest &r);
    PageAnswer finalPage(const QString &token, const Member &member, const QString &appKey, const QString &scope);
    PageAnswer loginForm(const QString &redirect, const QString &message) const;
    bool knownApp(const QString &key, QString *secret = nullptr) const;
    Member *memberOf(const ReceivedRequest &r, QString *token = nullptr);

    Marketplace &m_market;
    bool m_pictureCode = false;
    QHash<QString, QString> m_extraApps;
    QHash<QString, AuthOptions> m_options;
    QHash<QString, Member> m_members;      // cookie token → member
    QSet<QString> m_consents;              // nick + "|" + app key
    QHash<QString, QString> m_sessions;    // token + "|" + app key + "|" + scope → session key
    QHash<QString, QString> m_lastSession; // nick → session key
};

} // namespace yq::sandbox
