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

QLabel *namedLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QCheckBox *namedCheck(const char *name, const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QRadioButton *namedRadio(const char *name, const QString &text, QWidget *parent)
{
    auto *radio = new QRadioButton(text, parent);
    radio->setObjectName(QString::fromLatin1(name));
    return radio;
}

QComboBox *namedCombo(const char *name, const QStringList &items, const QString &accessibleName, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setAccessibleName(accessibleName);
    return box;
}

QTableView *listView(const char *name, const QStringList &columns, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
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

QLabel *totalStrip(const char *name, const QString &text, QWidget *parent)
{
    auto *strip = namedLabel(name, text, parent);
    strip->setFrameShape(QFrame::StyledPanel);
    strip->setMinimumHeight(22);
    strip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 0, 6, 0);
    row->addStretch(1);
    return strip;
}

QAction *addCommand(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QAction *addToolCommand(QToolBar *bar, const char *name, const QString &caption, bool enabled)
{
    auto *action = new QAction(caption, bar);
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(enabled);
    bar->addAction(action);
    return action;
}

} // namespace yq::frame
