#include "accounts/LoginBrowser.h"

#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace yq {

namespace {
constexpr int kAborted = -3; // net::ERR_ABORTED: a newer navigation replaced this one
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

void QuietWebPage::javaScriptAlert(const QUrl &, const QString &) {}
bool QuietWebPage::javaScriptConfirm(const QUrl &, const QString &) { return true; }

bool QuietWebPage::javaScriptPrompt(const QUrl &, const QString &, const QString &defaultValue, QString *result)
{
    if (result)
        *result = defaultValue;
    return false;
}

void QuietWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) {}

LoginBrowser::LoginBrowser(const QString &objectName, QWidget *parent)
    : QWebEngineView(parent)
{
    setObjectName(objectName);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void LoginBrowser::usePage(QWebEngineProfile *profile)
{
    auto *page = new QuietWebPage(profile, this);
    connect(page, &QWebEnginePage::loadingChanged, this, &LoginBrowser::onLoadingChanged);
    setPage(page);
    if (m_page) {
        m_page->disconnect(this);
        delete m_page;
    }
    m_page = page;
}

void LoginBrowser::run(const QString &script, const std::function<void(const QVariant &)> &done)
{
    if (!m_page) {
        done(QVariant());
        return;
    }
    m_page->runJavaScript(script, done);
}

void LoginBrowser::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        emit documentComplete();
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // An HTTP error still shows the site's own page; only a site that
        // could not be reached gets the engine's error page.
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
            emit documentComplete();
        else if (info.errorCode() != kAborted)
            emit networkFailure();
        break;
    default:
        break;
    }
}

} // namespace yq
