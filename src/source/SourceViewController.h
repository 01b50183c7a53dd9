#pragma once

// Binds the source side of the main window: the list _RzListView with its
// filter bar, total line and pop-up menu, the commands "显示源宝贝列表",
// "刷新", "配置源下载源(对方店铺)" and "下载源宝贝库存数据", and the cancel
// button of progress panel 1. The window passes the controls and commands
// (SourceViewControls), its common services (ShellServices) and the modes in
// force; the pane's shape and the matched view are the hooks.

#include "source/SourceDownload.h"
#include "source/SourceView.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace yq {

class ChainHost;
class Database;
class FromDownloadDialog;
class MatchModes;
class Prompter;
class ProgressDisplay;
class ShellServices;

// The window's controls and commands of the source list; every one required.
struct SourceViewControls {
    QTableView *list = nullptr;  // _RzListView
    QTabWidget *pages = nullptr; // _SourcePage
    // The outer id filter in SourceQuery::OuterIdFilter order (_chkouterid1 ... 4).
    std::array<QRadioButton *, 4> outerIdFilters{};
    QLineEdit *keyword = nullptr;     // _SourceKeyword
    QPushButton *search = nullptr;    // _SourceSearch
    QCheckBox *fieldOnly = nullptr;   // chkSearch
    QComboBox *fields = nullptr;      // _fields
    QLabel *total = nullptr;          // _PanelSource_Total
    QLabel *updateLabel = nullptr;    // _lblSourceUpdate
    QCheckBox *simpleSku = nullptr;   // _chkEasy: ticked, the download leaves the alias properties
    QAction *showList = nullptr;      // _ShowSourcePage
    QAction *showListMenu = nullptr;  // actShowSourceList
    QAction *refresh = nullptr;       // _RefreshData_Source
    QAction *download = nullptr;      // _FromDownload
    QAction *downloadMenu = nullptr;  // actFromDownload
    QAction *configure = nullptr;     // _SourceConfig (its caption titles the URL list window)
    QAction *configureMenu = nullptr; // actSourceConfig
};

class SourceViewController : public QObject
{
    Q_OBJECT
public:
    // The pane's shape and the matched view, which the window and the
    // composition own.
    struct Hooks {
        std::function<void()> expandPane;       // list, filter bar, 319 pixels
        std::function<void()> collapsePane;     // total line only
        std::function<void()> reloadTargetView; // the matched target view
    };

    // dialogParent: the owner of the URL list window. Throws
    // std::logic_error when a control is missing.
    SourceViewController(const SourceViewControls &controls, QWidget *dialogParent, Database &db, Prompter &prompter,
                         ChainHost &host, ShellServices &shell, const MatchModes &modes, Hooks hooks,
                         QObject *parent = nullptr);
    ~SourceViewController() override;

    SourceView &view() { return m_view; }
    SourceDownload &download() { return m_download; }
    QMenu *popupMenu() const { return m_popup; }
    // The URL list window, created on first use.
    FromDownloadDialog &urlListDialog();

    bool isListShown() const;
    // GetData_TB_Source with the filter bar's state and the trimmed keyword.
    void load();
    // GetTotal_Source.
    void showTotals();
    // GetTotal_Source without the window waiting for the count (start-up).
    void showTotalsLater();
    // "显示源宝贝列表" / "隐藏源宝贝列表".
    void toggleList();
    // After a download or an import: reload when shown, else the totals.
    void refreshAfterChange();

    // Pop-up commands on the list's selection.
    QList<int> selectedRows() const;
    void copyColumn(int subItem);
    void copyItemPages();
    void openFocusedItemPage();
    void deleteSelected();
    void clearAll();

private:
    void bindFilterBar();
    void buildPopupMenu();
    void wireCommands();
    void updateLabels();
    void cancelRefresh();
    void openUrlList();
    SourceQuery currentQuery() const;

    SourceViewControls m_c;
    QWidget *m_dialogParent;
    Database &m_db;
    Prompter &m_prompter;
    ChainHost &m_host;
    ShellServices &m_shell;
    const MatchModes &m_modes;
    // The window may destroy the host first; the refresh is dropped only
    // while it still exists.
    QPointer<ChainHost> m_hostAlive;
    Hooks m_hooks;
    SourceView m_view;
    SourceDownload m_download;
    QPointer<FromDownloadDialog> m_urlList;

    QTableView *m_list = nullptr;
    QMenu *m_popup = nullptr;
};

} // namespace yq
