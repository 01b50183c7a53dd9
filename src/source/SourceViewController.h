#pragma once

// Binds the source side of the main window: the list _RzListView with its
// filter bar, total line and pop-up menu, the commands "显示源宝贝列表",
// "刷新", "配置源下载源(对方店铺)" and "下载源宝贝库存数据", and the cancel
// button of progress panel 1. The window's controls are found by their
// object names; what only the window can do comes in as hooks.

#include "source/SourceDownload.h"
#include "source/SourceView.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;

namespace yq {

class ChainHost;
class Database;
class FromDownloadDialog;
class Prompter;
class ProgressDisplay;

class SourceViewController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> expandPane;         // list, filter bar, 319 pixels
        std::function<void()> collapsePane;       // total line only
        std::function<void(bool)> enableControls; // EnableControl
        std::function<void()> placePanel;         // centre panel 1 (source area or window)
        std::function<void()> reloadTargetView;   // the matched target view
        std::function<void()> refreshQuota;       // the quota panel
        std::function<void(const QUrl &)> openUrl; // the desktop's default handler
    };

    SourceViewController(QWidget *window, Database &db, Prompter &prompter, ChainHost &host, Hooks hooks,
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

    QWidget *m_window;
    Database &m_db;
    Prompter &m_prompter;
    ChainHost &m_host;
    // The window may destroy the host first; the refresh is dropped only
    // while it still exists.
    QPointer<ChainHost> m_hostAlive;
    Hooks m_hooks;
    SourceView m_view;
    SourceDownload m_download;
    QPointer<FromDownloadDialog> m_urlList;

    QTableView *m_list = nullptr;
    QWidget *m_filterBar = nullptr;
    QLineEdit *m_keyword = nullptr;
    QCheckBox *m_fieldOnly = nullptr;
    QComboBox *m_fields = nullptr;
    QComboBox *m_keyMode = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_update = nullptr;
    QMenu *m_popup = nullptr;
};

} // namespace yq
