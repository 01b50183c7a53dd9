#pragma once

// Binds the custom price and stock lists to the main window: fills the two
// pages "自宝义商品价格列表" and "自宝义商品库存列表" of _SourcePage with
// their bars, lists and total lines, builds the shared pop-up menu
// _PopupMenuSourcePrice, the hidden drop-down button _FromFile of the two
// TB_Source imports, and follows the page changes and the source area's
// "刷新". The window's controls are found by their object names.

#include "source/CustomLists.h"
#include "source/SourceImport.h"

#include <QObject>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTableView;
class QToolButton;

namespace yq {

class Database;
class Prompter;
class ProgressDisplay;

class CustomListsController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> busy;                       // a progress panel is showing
        std::function<void()> placePanel;                 // centre panel 1 over the source area
        std::function<void(const QString &)> appendDebug; // the debug memo
        std::function<void()> refreshSource;              // source list reloaded when shown, else totals
        std::function<void()> reloadTargetView;           // the matched target view
    };

    CustomListsController(QWidget *window, Database &db, Prompter &prompter, ProgressDisplay &panel1, Hooks hooks,
                          QObject *parent = nullptr);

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

    QWidget *m_window;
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
