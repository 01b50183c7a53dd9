#pragma once

// Binds the custom price and stock lists to the main window: fills the two
// pages "自宝义商品价格列表" and "自宝义商品库存列表" of _SourcePage with
// their bars, lists and total lines, builds the shared pop-up menu
// _PopupMenuSourcePrice, the hidden drop-down button _FromFile of the two
// TB_Source imports, and follows the page changes and the source area's
// "刷新". The window passes the pages and controls (CustomListsControls),
// its common services (ShellServices) and the modes in force.

#include "source/CustomLists.h"
#include "source/SourceImport.h"

#include <QObject>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;

namespace yq {

class Database;
class MatchModes;
class Prompter;
class ProgressDisplay;
class ShellServices;

// Where the lists go in the window. Without the pages the lists still work
// on hidden pages of their own (tests, tools).
struct CustomListsControls {
    QWidget *window = nullptr;              // owner of the popup and of pages made here
    QTabWidget *pages = nullptr;            // _SourcePage
    QWidget *pricePage = nullptr;           // tabSourcePrice
    QWidget *stockPage = nullptr;           // tabSourceStock
    QAction *refresh = nullptr;             // _RefreshData_Source
    QToolBar *sourceToolbar = nullptr;      // _SourceToolbar, parent of the hidden _FromFile
    QRadioButton *showAllSources = nullptr; // _chkouterid1, set after a TB_Source import
};

class CustomListsController : public QObject
{
    Q_OBJECT
public:
    // The other views a TB_Source import changes.
    struct Hooks {
        std::function<void()> refreshSource;    // source list reloaded when shown, else totals
        std::function<void()> reloadTargetView; // the matched target view
    };

    CustomListsController(const CustomListsControls &controls, Database &db, Prompter &prompter, ShellServices &shell,
                          const MatchModes &modes, Hooks hooks, QObject *parent = nullptr);

    CustomList &priceList() { return m_price; }
    CustomList &stockList() { return m_stock; }
    SourceImport &imports() { return m_import; }
    QMenu *popupMenu() const { return m_popup; }

    // GetData_TB_Source_Price / GetData_TB_Source_Stock with the controls'
    // state (the price keyword trimmed, the stock keyword as typed).
    void loadPrice();
    void loadStock();

private:
    void buildPricePage(QWidget *page);
    void buildStockPage(QWidget *page);
    void buildPopupMenu();
    void buildSourceImportButton();
    void pageChanged(int index);
    void afterSourceImport();
    CustomList &visibleList();
    QTableView *visibleView() const;
    QList<int> selectedRows(QTableView *view) const;
    void bindList(QTableView *view, CustomList &list, QLabel *total);
    CustomListQuery priceQuery() const;
    CustomListQuery stockQuery() const;

    CustomListsControls m_c;
    ShellServices &m_shell;
    const MatchModes &m_modes;
    Hooks m_hooks;
    CustomList m_price;
    CustomList m_stock;
    SourceImport m_import;

    QTabWidget *m_pages = nullptr;
    QWidget *m_pricePage = nullptr;
    QWidget *m_stockPage = nullptr;
    QTableView *m_priceView = nullptr;
    QTableView *m_stockView = nullptr;
    QLineEdit *m_priceKeyword = nullptr;
    QLineEdit *m_stockKeyword = nullptr;
    QLineEdit *m_filterText = nullptr;
    QCheckBox *m_priceTitle = nullptr;
    QCheckBox *m_priceAppend = nullptr;
    QCheckBox *m_priceNotInTarget = nullptr;
    QCheckBox *m_stockTitle = nullptr;
    QCheckBox *m_stockAppend = nullptr;
    QCheckBox *m_stockNotInTarget = nullptr;
    QMenu *m_popup = nullptr;
    QList<QAction *> m_priceEntries;
    QList<QAction *> m_stockEntries;
    QToolButton *m_fromFile = nullptr;
};

} // namespace yq
