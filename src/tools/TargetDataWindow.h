#pragma once

// frmTB_Object "目标店铺(我的店铺)已下载数据": the current accounts' TB_Object
// rows as the target download stored them, with search, copy, export and
// delete. The list loads a moment after each show.

#include "store/Settings.h"
#include "tools/TargetData.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QTimer;
class QUrl;

namespace yq {

class Prompter;
class ToolListModel;

// Delay between showing the viewer and loading its list.
inline constexpr SettingKey kTargetDataLoadDelayMs{"tools/target_data_load_delay_ms", "200"};

class TargetDataWindow : public QDialog
{
    Q_OBJECT
public:
    // accounts: the main window's account selector text; openUrl: the
    // desktop's open verb.
    TargetDataWindow(Database &db, Prompter &prompter, std::function<QString()> accounts,
                     std::function<void(const QUrl &)> openUrl, QWidget *parent = nullptr);

    ToolListModel &model() const { return *m_model; }
    QTableView *list() const { return m_list; }
    QMenu *popupMenu() const { return m_popup; }
    QFrame *progressPanel() const { return m_panel; }
    bool isLoading() const;

    // Reads the list from the database and the search bar; refused while the
    // progress panel shows.
    void load();
    // The progress panel's "取消": the load stops before its next row.
    void cancelLoad();
    void deleteSelected();
    void copyColumn(int column);
    void copyItemUrls();
    void openItemPage();
    void exportRows(bool selectedOnly);

protected:
    void showEvent(QShowEvent *event) override;

private:
    TargetDataFilter filter() const;
    void buildPopupMenu();

    Prompter &m_prompter;
    TargetData m_data;
    std::function<QString()> m_accounts;
    std::function<void(const QUrl &)> m_openUrl;
    bool m_cancel = false;

    ToolListModel *m_model;
    QTableView *m_list;
    QLineEdit *m_keyword;
    QCheckBox *m_first200;
    QCheckBox *m_searchOnly;
    QComboBox *m_fields;
    QLabel *m_total;
    QFrame *m_panel;
    QLabel *m_panelCaption;
    QMenu *m_popup = nullptr;
    QTimer *m_loadTimer;
};

} // namespace yq
