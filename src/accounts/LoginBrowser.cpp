/*
 * Supplies the browser view of the login and the page inside it. The page refuses navigation
 * outside the configured hosts and answers script dialogs itself, so that no dialog box halts a
 * login step. The view replaces its page for each new profile, hands it the current confirm
 * answer, and boils the engine's load reports down to two signals: a document is there, or the
 * site could not be reached.
 */
#include "accounts/LoginBrowser.h"

#include "accounts/AppKeyConfig.h"
#include "accounts/LoginPages.h"
#include "store/Diagnostics.h"

#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace yq {

namespace {
constexpr int kAborted = -3; // net::ERR_ABORTED: a newer navigation replaced this one

QString HostAndPort(const QUrl &url)
{
    // Spells out the default port, so an https address with no port and the same one with ":443"
    // both become "host:443" and compare as equal.
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return url.host().toLower() + QLatin1Char(':') + QString::number(port);
}

// Built anew on each call from the current settings. An entry that is no valid address with a host
// adds nothing.
QStringList AllowedHosts()
{
    const Settings &settings = Settings::instance();
    QStringList hosts;
    for (const SettingKey &key : {kLoginPageUrl, kContainerPageUrl, kApiContainerUrl, kAuthContainerUrl}) {
        const QUrl url(settings.value(key).trimmed());
        if (url.isValid() && !url.host().isEmpty())
            hosts << HostAndPort(url);
    }
    for (const QString &entry : settings.value(kLoginExtraHosts).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString host = entry.trimmed().toLower();
        if (host.isEmpty())
            continue;
        // "login.example:8443" admits that port alone, while "login.example" admits ports 80 and
        // 443. Entries are in lower case already, as HostAndPort makes its result.
        if (host.contains(QLatin1Char(':'))) {
            hosts << host;
        } else {
            hosts << host + QStringLiteral(":80") << host + QStringLiteral(":443");
        }
    }
    return hosts;
}
} // namespace

bool IsLoginBrowserAddressAllowed(const QUrl &url)
{
    if (url.toString() == QLatin1String("about:blank"))
        return true;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return AllowedHosts().contains(HostAndPort(url));
}

QuietWebPage::QuietWebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    QWebEngineSettings *s = settings();
    s->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
}

bool QuietWebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    // The frame argument is ignored, so the rule holds for frames inside a page too. Returning
    // false drops the navigation.
    if (IsLoginBrowserAddressAllowed(url))
        return true;
    Diagnostics &diagnostics = Diagnostics::instance();
    if (diagnostics.active())
        diagnostics.append(QStringLiteral("*拒绝打开: ") + MaskLoginText(url.toString()));
    return false;
}

void QuietWebPage::javaScriptAlert(const QUrl &, const QString &)
{
}

bool QuietWebPage::javaScriptConfirm(const QUrl &origin, const QString &text)
{
    return m_confirm ? m_confirm(origin, text) : false;
}

bool QuietWebPage::javaScriptPrompt(const QUrl &, const QString &, const QString &defaultValue, QString *result)
{
    // The engine gets the default text, but the false below still counts as a cancelled prompt.
    if (result)
        *result = defaultValue;
    return false;
}

void QuietWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &)
{
}

LoginBrowser::LoginBrowser(const QString &objectName, QWidget *parent)
    : QWebEngineView(parent)
{
    setObjectName(objectName);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void LoginBrowser::usePage(QWebEngineProfile *profile)
{
    auto *page = new QuietWebPage(profile, this);
    page->setConfirmAnswer(m_confirm);
    connect(page, &QWebEnginePage::loadingChanged, this, &LoginBrowser::onLoadingChanged);
    // The new page is in place before the old one goes, so the view is not left without a page.
    // The old one is disconnected first, so that nothing it reports while being deleted is taken
    // for a load of the new page.
    setPage(page);
    if (m_page) {
        m_page->disconnect(this);
        delete m_page;
    }
    m_page = page;
}

void LoginBrowser::setConfirmAnswer(std::function<bool(const QUrl &, const QString &)> answer)
{
    // Kept in the view as well, because usePage() has to pass it to pages made later.
    m_confirm = std::move(answer);
    if (m_page)
        m_page->setConfirmAnswer(m_confirm);
}

void LoginBrowser::run(const QString &script, const std::function<void(const QVariant &)> &done)
{
    // Without a page the callback runs at once, with an invalid value. Otherwise it runs later,
    // when the engine has the result, so callers must check that their state still holds.
    if (!m_page) {
        done(QVariant());
        return;
    }
    m_page->runJavaScript(script, done);
}

void LoginBrowser::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    // A load replaced by a newer navigation is passed over in silence, since the newer one reports
    // for itself. Started and stopped loads give no signal either.
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus: Q_EMIT documentComplete(); break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // An HTTP error still shows the site's own page; only a site that
        // could not be reached gets the engine's error page.
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
            Q_EMIT documentComplete();
        else if (info.errorCode() != kAborted)
            Q_EMIT networkFailure();
        break;
    default: break;
    }
}

} // namespace yq
