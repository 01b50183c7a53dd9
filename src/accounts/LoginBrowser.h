#pragma once

// The embedded browsers of the login: a page that keeps script dialogs and
// console errors to itself (scripts go on) and goes only to the marketplace's
// configured hosts, and a view that reports each finished main-frame load
// once, telling a site that could not be reached from a page that was shown.
//
// Script dialogs are answered as a careful person would: an alert is
// dismissed, a prompt cancelled, a confirm answered "no" unless the login
// flow said it expects that question (setConfirmAnswer).

#include <QWebEnginePage>
#include <QWebEngineView>

#include "store/Settings.h"

#include <functional>

class QWebEngineLoadingInfo;
class QWebEngineProfile;

namespace yq {

// Hosts the login browser may also go to, besides those of the marketplace
// pages configured (login page, containers): "host" or "host:port",
// comma-separated, for a marketplace that moves a step of its login.
inline constexpr SettingKey kLoginExtraHosts{"login/extra_hosts", ""};

// http(s) on the host and port of a configured marketplace page or of
// kLoginExtraHosts; also about:blank.
bool IsLoginBrowserAddressAllowed(const QUrl &url);

class QuietWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    QuietWebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    // What a confirm() of a page answers; none: "no".
    void setConfirmAnswer(std::function<bool(const QUrl &origin, const QString &text)> answer)
    {
        m_confirm = std::move(answer);
    }

protected:
    // Other hosts are refused, and logged in the diagnostic pane.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    std::function<bool(const QUrl &, const QString &)> m_confirm;
};

class LoginBrowser : public QWebEngineView
{
    Q_OBJECT
public:
    explicit LoginBrowser(const QString &objectName, QWidget *parent = nullptr);

    // A fresh page on `profile`; the earlier page is deleted, so its profile
    // may go afterwards. The current page is a child of the view.
    void usePage(QWebEngineProfile *profile);

    // Passed to every page of this view (QuietWebPage::setConfirmAnswer).
    void setConfirmAnswer(std::function<bool(const QUrl &origin, const QString &text)> answer);

    // Runs a script in the main frame; the callback gets its result.
    void run(const QString &script, const std::function<void(const QVariant &)> &done);

Q_SIGNALS:
    // A main-frame document finished loading (an HTTP error page included).
    void documentComplete();
    // The site could not be reached (DNS, refused, reset, time-out, ...).
    void networkFailure();

private:
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    QuietWebPage *m_page = nullptr;
    std::function<bool(const QUrl &, const QString &)> m_confirm;
};

} // namespace yq
