#pragma once

// The URL list window "配置下载源" (frmFromDownload): one window for both
// sides, opened modally in source or target mode. It only binds controls;
// the commands live in UrlListConfig. Create it once and keep it.

#include "source/UrlListConfig.h"

#include <QDialog>

#include <functional>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

namespace yq {

class CaptionFrame;

class Database;
class Prompter;

class FromDownloadDialog : public QDialog
{
    Q_OBJECT
public:
    // Opens the item page reader for adding entries to `group`; true when it
    // closed with OK (the list is then reloaded).
    using SearchDialogFactory =
        std::function<bool(QWidget *parent, const UrlGroup &group, UrlListMode mode, const QString &caption)>;

    FromDownloadDialog(Database &db, Prompter &prompter, QWidget *parent = nullptr);

    // Prepares the window for `mode` with the opening command's caption and
    // runs it modally. The list loads a moment after the window shows.
    int openModal(UrlListMode mode, const QString &caption);
    // Sets the mode and the opening state without running the dialog.
    void prepare(UrlListMode mode, const QString &caption);

    // The shop-list download (target mode) is only possible while a shop is
    // logged in.
    void setShopLoggedIn(bool loggedIn);
    void setSearchDialogFactory(SearchDialogFactory factory) { m_searchFactory = std::move(factory); }

    UrlListConfig &config() { return m_config; }
    QTableView *listView() const { return m_view; }
    QMenu *popupMenu() const { return m_popup; }
    // The window's own progress panel over the list (_ProcessPanel) and the
    // part it disables while the panel shows (_MainPanel).
    CaptionFrame *progressFrame() const { return m_panel; }
    QWidget *mainPanel() const { return m_main; }

Q_SIGNALS:
    // "下载当前店铺销售中的列表" (onSale) / "下载当前店铺仓库中的列表"; q is the
    // keyword box "下载条件:".
    void shopListDownloadRequested(bool onSale, const QString &q);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Every command of the window runs through here: nothing while the
    // window's progress panel shows; database and file errors become messages.
    void guarded(const std::function<void()> &command);
    QList<int> selectedRows() const;
    int focusedRow() const;
    void reload();
    void rebuildGroupMenu();
    void updateGroupCaption();
    void updateStatus();
    void placePanel();
    void searchAdd();
    void moveToGroup();
    void copyColumn(int column);
    void openFocusedPage();

    Prompter &m_prompter;
    UrlListConfig m_config;
    SearchDialogFactory m_searchFactory;
    bool m_loadPending = false;

    QWidget *m_main = nullptr;
    QPushButton *m_searchUrl = nullptr;
    QToolButton *m_shopList = nullptr;
    QLabel *m_qLabel = nullptr;
    QLineEdit *m_q = nullptr;
    QCheckBox *m_select = nullptr;
    QToolButton *m_group = nullptr;
    QMenu *m_groupMenu = nullptr;
    QLineEdit *m_keyword = nullptr;
    QCheckBox *m_objectConfig = nullptr;
    QTableView *m_view = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_uncheckedHint = nullptr;
    QMenu *m_popup = nullptr;
    QAction *m_setNull = nullptr;
    QAction *m_generate = nullptr;
    QAction *m_fromSourceTitle = nullptr;
    CaptionFrame *m_panel = nullptr;
    QLabel *m_panelCaption = nullptr;
};

// The "移动到组..." dialog: the groups of the window's mode, the first chosen.
class MoveToGroupDialog : public QDialog
{
    Q_OBJECT
public:
    MoveToGroupDialog(UrlListConfig &config, Prompter &prompter, QList<int> rows, QWidget *parent = nullptr);

private:
    UrlListConfig &m_config;
    Prompter &m_prompter;
    QList<int> m_rows;
};

} // namespace yq
