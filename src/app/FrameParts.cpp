/*
 * Makes the frame's controls and commands in one uniform way, so that panes and menus need not
 * repeat the same setup. Each builder gives its object a name and a Qt parent that owns it;
 * callers keep plain pointers and delete nothing. The names matter beyond display, since actions
 * are looked up by them and get their icons through them.
 */
#include "app/FrameParts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>

namespace yq::frame {

QLabel *namedLabel(QLatin1StringView name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QCheckBox *namedCheck(QLatin1StringView name, const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

QRadioButton *namedRadio(QLatin1StringView name, const QString &text, QWidget *parent)
{
    auto *radio = new QRadioButton(text, parent);
    radio->setObjectName(name);
    return radio;
}

QComboBox *namedCombo(QLatin1StringView name, const QStringList &items, const QString &accessibleName, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setAccessibleName(accessibleName);
    return box;
}

QTableView *listView(QLatin1StringView name, const QStringList &columns, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    // setModel() does not take ownership, so the view is made the parent. A model that a feature
    // replaces therefore lives on until the view is destroyed.
    auto *model = new QStandardItemModel(0, int(columns.size()), view);
    model->setHorizontalHeaderLabels(columns);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setDefaultSectionSize(18);
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}

QLabel *totalStrip(QLatin1StringView name, const QString &text, QWidget *parent)
{
    auto *strip = namedLabel(name, text, parent);
    strip->setFrameShape(QFrame::StyledPanel);
    strip->setMinimumHeight(22);
    strip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The label paints its own text at the left. The stretch fills the row first, so widgets added
    // to this layout later line up at the right edge.
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 0, 6, 0);
    row->addStretch(1);
    return strip;
}

QAction *addCommand(QMenu *menu, QLatin1StringView name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

QAction *addToolCommand(QToolBar *bar, QLatin1StringView name, const QString &caption, bool enabled)
{
    // Adding an action to a tool bar does not transfer ownership, so the bar is passed as parent
    // to delete it.
    auto *action = new QAction(caption, bar);
    action->setObjectName(name);
    action->setEnabled(enabled);
    bar->addAction(action);
    return action;
}

} // namespace yq::frame
