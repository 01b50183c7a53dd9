/*
 * Turns what a marketplace page shows into answers a login flow can act on, without touching a
 * browser. Two functions build scripts for the page to run: one returns its facts, which
 * PageFacts::fromVariant unpacks, the other fills in the login form. The address tests compare a
 * URL with prefixes read from the settings at each call, while the text tests look for fixed
 * phrases in page text. AuthorizationResultText picks the answer out of the facts, and
 * SessionKeyFromResult cuts the key from it. MaskLoginText hides secrets before text is displayed.
 */
#include "accounts/LoginPages.h"

#include "accounts/AppKeyConfig.h"
#include "api/ApiRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <QVariantMap>

namespace yq {

PageFacts PageFacts::fromVariant(const QVariant &value)
{
    PageFacts facts;
    // Anything but a map leaves every field empty, so isValid() is false; a missing key likewise
    // gives an empty string.
    if (value.typeId() != QMetaType::QVariantMap)
        return facts;
    const QVariantMap map = value.toMap();
    facts.url = map.value(QStringLiteral("url")).toString();
    facts.html = map.value(QStringLiteral("html")).toString();
    facts.text = map.value(QStringLiteral("text")).toString();
    facts.loginFrame = map.value(QStringLiteral("loginFrame")).toString();
    facts.preText = map.value(QStringLiteral("pre")).toString();
    return facts;
}

QString PageFactsScript()
{
    // The property names must match the keys fromVariant looks up. Each lookup is guarded because
    // a document may lack a body, the iframe or a <pre>, and an exception would lose all the
    // facts.
    return QStringLiteral("(function () {"
                          " var b = document.body;"
                          " var f = document.getElementById('J_loginIframe');"
                          " var p = document.getElementsByTagName('pre')[0];"
                          " return { url: String(location.href),"
                          "  html: document.documentElement ? document.documentElement.outerHTML : '',"
                          "  text: b ? b.innerText : '',"
                          "  loginFrame: (f && f.src) ? String(f.src) : '',"
                          "  pre: p ? p.innerText : '' };"
                          "})()");
}

QString FillLoginFormScript(const QString &memberName, const QString &password, bool submit)
{
    // The values travel as one JSON array, so no text of theirs becomes script.
    const QString args =
        QString::fromUtf8(QJsonDocument(QJsonArray{memberName, password, submit}).toJson(QJsonDocument::Compact));
    // The button is looked up last, so if it is missing the fields are already filled when the
    // error text comes back. A single arg() call inserts the values, so a "%1" inside a password
    // is not expanded again.
    return QStringLiteral("(function (a) {"
                          " try {"
                          "  var named = function (n) { var e = document.getElementsByName(n)[0];"
                          "   if (!e) throw new Error(n + ' not found'); return e; };"
                          "  named('TPL_username').value = a[0];"
                          "  var safe = document.getElementById('J_SafeLoginCheck');"
                          "  if (safe) { safe.setAttribute('checked', true); safe.click(); }"
                          "  named('TPL_password').value = a[1];"
                          "  if (a[2]) { var s = document.getElementById('J_SubmitStatic');"
                          "   if (!s) throw new Error('J_SubmitStatic not found'); s.click(); }"
                          "  return '';"
                          " } catch (e) { return String(e && e.message ? e.message : e); }"
                          "})(%1)")
        .arg(args);
}

namespace {

QString normalised(const SettingKey &key)
{
    // An empty setting makes an invalid QUrl and comes back as empty text, which startsWith
    // rejects.
    const QString text = Settings::instance().value(key).trimmed();
    const QUrl url(text);
    return url.isValid() ? url.toString() : text;
}

bool startsWith(const QString &url, const QString &prefix)
{
    // Without the empty check, a blank setting would match every address. Matching by prefix lets
    // a page's query string follow the configured address.
    return !prefix.isEmpty() && url.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

QString LoginPagePrefix()
{
    return normalised(kLoginPageUrl);
}
QString ContainerPagePrefix()
{
    return normalised(kContainerPageUrl);
}

bool IsLoginPage(const QString &url)
{
    return startsWith(url, LoginPagePrefix());
}

bool IsContainerPage(const QString &url)
{
    return startsWith(url, normalised(kApiContainerUrl)) || startsWith(url, ContainerPagePrefix())
           || startsWith(url, normalised(kAuthContainerUrl));
}

bool FailsPermissionTest(const QString &url)
{
    // Narrower than IsContainerPage: an address under one of the other two container settings
    // fails unless it also begins with ContainerPagePrefix().
    return !IsLoginPage(url) && !startsWith(url, ContainerPagePrefix());
}

bool IsNetworkFailureText(const QString &text)
{
    return text.contains(QStringLiteral("您可以尝试以下操作:"));
}
bool IsPictureCodePage(const QString &text)
{
    return text.contains(QStringLiteral("请输入验证码"));
}
bool IsMemberHomePage(const QString &text)
{
    return text.contains(QStringLiteral("个人主页"));
}

bool IsPhoneVerificationPage(const QString &text)
{
    // All three phrases must be present, whereas one is enough for IsConsentPage.
    return text.contains(QStringLiteral("手机有效性")) && text.contains(QStringLiteral("二次验证"))
           && text.contains(QStringLiteral("安全验证"));
}

bool IsConsentPage(const QString &text)
{
    return text.contains(QStringLiteral("您授权后，此应用可以")) || text.contains(QStringLiteral("可以直接获得授权"))
           || text.contains(QStringLiteral("将获得以下权限"));
}

bool IsErrorDescriptionPage(const QString &text)
{
    return text.contains(QStringLiteral("error_description"));
}
bool IsUserRefusedText(const QString &text)
{
    return text.contains(QStringLiteral("此应用不允许当前用户访问"));
}

QString AuthorizationResultText(const PageFacts &facts)
{
    const QString body = facts.text.trimmed();
    if (body.startsWith(QStringLiteral("top_appkey=")))
        return body;
    // The fallback is not checked for "top_appkey=", so a non-empty result does not prove that
    // authorization succeeded.
    return facts.preText.trimmed();
}

QString SessionKeyFromResult(const QString &result)
{
    static const QString marker = QStringLiteral("top_session=");
    const qsizetype at = result.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype from = at + marker.size();
    qsizetype end = from;
    // For "top_appkey=12&top_session=ab3×tamp=9" the marker is at 14, the value starts at 26 and
    // the scan stops at the "×" at 29, giving "ab3".
    while (end < result.size()) {
        const QChar c = result.at(end);
        if (c == QLatin1Char('&') || c == QChar(0x00D7) || c.isSpace())
            break;
        ++end;
    }
    return result.mid(from, end - from);
}

bool SubmitsLoginForm(const QString &browserVersion)
{
    // The comparison is exact, so an empty or unknown version text submits the form.
    return browserVersion != QLatin1String("9.0000") && browserVersion != QLatin1String("10.0000");
}

QString MaskLoginText(const QString &text, const QString &extraSecret, const QString &password)
{
    // Quotes and "<" also end a match, so the markup around a key in HTML survives.
    static const QRegularExpression topSession(QStringLiteral("top_session=[^&\\s\\x{00D7}\"'<]+"));
    QString masked = MaskSession(text);
    masked.replace(topSession, QStringLiteral("top_session=****"));
    for (const QString &secret : {extraSecret, password}) {
        // An empty search text would match at every position and fill the result with asterisks.
        if (secret.isEmpty())
            continue;
        masked.replace(secret, QStringLiteral("****"));
        // Addresses carry the percent-encoded form: "p@ss" appears there as "p%40ss", which the
        // plain replacement misses.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
        if (encoded != secret)
            masked.replace(encoded, QStringLiteral("****"));
    }
    return masked;
}

QString PermissionFailureMessage()
{
    return QStringLiteral("淘宝授权失败，你使用的淘宝授权证书无法管理店铺,") + QStringLiteral("\r\n")
           + QStringLiteral("请向淘宝申请应用服务：") + QLatin1Char('"') + QStringLiteral("商家后台系统标签”,")
           + QStringLiteral("\r\n") + QStringLiteral("地址为：") + Settings::instance().value(kOpenPlatformUrl);
}

QString UserRefusedMessage(const QString &accountName)
{
    return QLatin1Char('"') + accountName + QLatin1Char('"') + QStringLiteral("登录失败.") + QStringLiteral("\r\n")
           + QStringLiteral("原因:此应用不允许当前用户访问,请检查淘宝是否授权.");
}

} // namespace yq
