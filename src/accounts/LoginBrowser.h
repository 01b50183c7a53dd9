#pragma once

// The embedded browsers of the login: a page that keeps script dialogs and
// console errors to itself (scripts go on), and a view that reports each
// finished main-frame load once, telling a site that could not be reached
// from a page that was shown.

#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

class QWebEngineLoadingInfo;
class QWebEngineProfile;

namespace yq {

class QuietWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    QuietWebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

protected:
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;
};

class LoginBrowser : public QWebEngineView {
    Q_OBJECT
public:
    explicit LoginBrowser(const QString &objectName, QWidget *parent = nullptr);

    // A fresh page on `profile`; the earlier page is deleted, so its profile
    // may go afterwards. The current page is a child of the view.
    void usePage(QWebEngineProfile *profile);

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
};

} // namespace yq
