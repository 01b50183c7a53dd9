#pragma once

// The window "添加单个宝贝链接(URL)" (frmFormAddURL): item page addresses
// pasted into a memo, or found by searching a shop's own search pages in an
// embedded browser, become entries of the URL list's mode and group. Opened
// from the URL list window; created once per URL list window and kept.

#include "source/FromDownloadDialog.h"
#include "source/ItemPageReader.h"

#include <QDialog>
#include <QPointer>
#include <QWebEnginePage>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class QWebEngineProfile;

namespace yq {

class Database;
class Prompter;

// The search browser's page: script dialogs and console output stay hidden,
// and the main frame never leaves the hosts of the two shop domains.
class ShopSearchPage : public QWebEnginePage
{
    Q_OBJECT
public:
    ShopSearchPage(QWebEngineProfile *profile, QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}
};

class AddUrlDialog : public QDialog
{
    Q_OBJECT
public:
    AddUrlDialog(Database &db, Prompter &prompter, QWidget *parent = nullptr);
    ~AddUrlDialog() override;

    // The opening steps for `group` of the URL list's `mode`: missing
    // parameter rows created, the saved search settings filled in, the memo
    // emptied. openFor() then runs the window modally.
    void prepare(const UrlGroup &group, UrlListMode mode, const QString &caption);
    int openFor(const UrlGroup &group, UrlListMode mode, const QString &caption);

    // "搜索", "添加至下载源", the progress panel's "取消".
    void search();
    void addToSource();
    void cancelSearch();
    bool isSearching() const { return m_searching; }

    QPlainTextEdit *memo() const { return m_memo; }

Q_SIGNALS:
    // A search ended: finished (after its question), cancelled or failed.
    void searchEnded();

private:
    void fetch(int page);
    void tryRead();
    void pageRead(const ShopPageFacts &facts);
    void searchDone();
    void stopSearch();
    void dropBrowser();
    void showPanel(const QString &caption);
    void hidePanel();
    void setCaption(const QString &caption);
    int memoLineCount() const;
    void updateStatus();
    void debug(const QString &text);
    int modeKey(int source, int target) const;

    Database &m_db;
    Prompter &m_prompter;
    UrlGroup m_group;
    UrlListMode m_mode = UrlListMode::Source;

    // search state
    bool m_searching = false;
    bool m_cancel = false;
    bool m_loaded = false;
    bool m_delayDone = false;
    bool m_waiting = false; // a page is loading
    int m_page = 1;
    int m_found = -1;
    int m_pages = -1;
    ShopType m_type = ShopType::Normal;
    QString m_shop;
    QString m_encodedKeyword;

    QLineEdit *m_address = nullptr;
    QComboBox *m_typeBox = nullptr;
    QLineEdit *m_keyword = nullptr;
    QCheckBox *m_check = nullptr;
    QCheckBox *m_delay = nullptr;
    QCheckBox *m_https = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QPlainTextEdit *m_debug = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_main = nullptr;
    QFrame *m_panel = nullptr;
    QLabel *m_panelCaption = nullptr;
    QWebEngineProfile *m_profile = nullptr;
    // The page that reads the shop's result pages: made for one search and
    // deleted after it (see the constructor).
    ShopSearchPage *m_browser = nullptr;
    QTimer *m_delayTimer = nullptr;
    QTimer *m_nextTimer = nullptr;
};

// The add-by-search factory of a URL list window: one AddUrlDialog per
// window, created on first use.
FromDownloadDialog::SearchDialogFactory MakeAddUrlDialogFactory(Database &db, Prompter &prompter);

} // namespace yq
