#pragma once

// The source pane of the main window (_PanelSource): the page control with
// the supplier's list (its filter bar, the list, the total line) and the two
// pages the custom price and stock lists fill. The window collapses it to
// the total line and expands it again; the source features fill it.

#include "source/SourceViewController.h"

#include <QFrame>

class QLabel;
class QTabWidget;
class QTableView;

namespace yq {

class SourcePane : public QFrame
{
    Q_OBJECT
public:
    explicit SourcePane(QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }         // _SourcePage
    QWidget *filterBar() const { return m_filterBar; }    // _SourcePanelTop
    QTableView *list() const { return m_list; }           // _RzListView
    QLabel *total() const { return m_total; }             // _PanelSource_Total
    QLabel *updateLabel() const { return m_updateLabel; } // _lblSourceUpdate
    QWidget *pricePage() const { return m_pricePage; }    // tabSourcePrice
    QWidget *stockPage() const { return m_stockPage; }    // tabSourceStock
    // The source view's controls that live here (the commands and the
    // simple SKU box are the window's).
    const SourceViewControls &viewControls() const { return m_controls; }

private:
    QTabWidget *m_pages = nullptr;
    QWidget *m_filterBar = nullptr;
    QTableView *m_list = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_updateLabel = nullptr;
    QWidget *m_pricePage = nullptr;
    QWidget *m_stockPage = nullptr;
    SourceViewControls m_controls;
};

} // namespace yq
