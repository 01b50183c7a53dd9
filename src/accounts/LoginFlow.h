#pragma once

// Capturing a shop's marketplace session by logging in through the embedded
// browsers: the hidden frame browser loads the authorization container, the
// visible one (in the floating browser panel) the member login page, where the
// selected account's name and deciphered password are filled in and sent,
// then the consent or verification pages the user finishes, and the final
// page, whose top_session becomes the session key. Also logout, the short
// authorization that price updates need (its wider session replaces the
// login's for the rest of that login), and the commands a session enables.
//
// The window gives the controls; the flow talks to the user through a Prompter.

#include "accounts/LoginBrowser.h"

#include <QObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QWebEngineProfile;
class QWidget;

namespace yq {

class ShellServices;

class ProgressDisplay;
class Prompter;
struct PageFacts;

struct LoginControls {
    QWidget *window = nullptr;             // the browser panel is centred in it
    QFrame *browserPanel = nullptr;        // _PanelWebBrowser1
    QWidget *browserHost = nullptr;        // where _WebBrowser goes (a layout of its own)
    QWidget *framePanel = nullptr;         // _PanelWebBrowser2, where _WebBrowserFrame goes
    QLabel *closeLabel = nullptr;          // "关闭" of the browser panel
    QAbstractButton *regoButton = nullptr; // _rego "强制获得淘宝授权"
    ProgressDisplay *progress = nullptr;   // _ProcessPanel2
    QComboBox *accountBox = nullptr;       // _users
    QAction *loginAction = nullptr;        // _Login, tag 1 while logged in
    QAction *shortAuthAction = nullptr;    // _UserGrade, tag 1 in short-authorization mode
    QAction *updatePriceAction = nullptr;  // _updateprice
    QList<QAction *> sessionCommands;      // enabled by login, disabled by logout
    QCheckBox *permissionCheck = nullptr;  // chkLogin
    ShellServices *shell = nullptr;        // busy while a progress panel is visible
    std::function<void()> clearTargetList;
    std::function<void()> refreshTargetList;
    std::function<QString()> browserVersion; // the engine version text; empty when unknown
};

class LoginFlow : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPanelHeight = 313;
    static constexpr int kBrowserHeight = 269;
    static constexpr int kConsentPanelHeight = 613;
    static constexpr int kConsentBrowserHeight = 569;

    LoginFlow(LoginControls controls, Prompter &prompter, QObject *parent = nullptr);
    ~LoginFlow() override;

    LoginBrowser *frameBrowser() const { return m_frame; } // _WebBrowserFrame
    LoginBrowser *browser() const { return m_browser; }    // _WebBrowser
    bool isLoggedIn() const;
    bool isShortAuthMode() const;
    bool isStopped() const { return m_stop; }
    QString loginPageAddress() const { return m_loginPageAddress; }

public Q_SLOTS:
    // "登录" / "注销登录": starts a login or asks to log out; nothing while a
    // progress panel is visible.
    void loginClick();
    // "获取短授权(更新价格需先获取短授权)"; nothing while a progress panel is visible.
    void userGradeClick();
    // "强制获得淘宝授权": the container page in the visible browser.
    void regoClick();
    // "关闭": the panel goes back at its normal size; the target list is refreshed.
    void closeClick();

Q_SIGNALS:
    void loggedIn();
    void loggedOut();
    void shortAuthorized();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startLogin();
    void logout();
    void freshSession();
    void setSessionCommandsEnabled(bool enabled);
    QString accountName() const;

    void frameComplete();
    void handleContainerFrame(const PageFacts &facts);
    void browserComplete();
    void handlePage(const PageFacts &facts);
    void fillLoginForm();
    void handleContainerPage(const PageFacts &facts);
    void authorizationResult(const QString &result, const PageFacts &facts);
    void networkFailed();
    void guarded(const char *step, const std::function<void()> &work);

    void bringPanelToFront();
    void sendPanelToBack();
    void setPanelSize(bool consent);
    void centrePanel();
    void diagnose(const QString &line, const QString &sessionKey = QString()) const;

    LoginControls m_c;
    Prompter &m_prompter;
    QWebEngineProfile *m_profile = nullptr;
    QPointer<LoginBrowser> m_frame;
    QPointer<LoginBrowser> m_browser;
    int m_generation = 0;       // a newer start makes older page callbacks moot
    bool m_frameActive = false; // the frame browser's container page is awaited
    bool m_stop = false;
    bool m_submitted = false; // the login form was sent in this login
    QString m_loginPageAddress;
    QString m_password; // read for the login form; masked in the diagnostic pane
};

} // namespace yq
