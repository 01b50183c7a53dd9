#pragma once

// Small builders the main window's frame and its panes share: controls made
// with their object name (what the accessibility tree and the tests see),
// the list views over a placeholder model, the total strips, the commands.

#include <QString>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QRadioButton;
class QTableView;
class QToolBar;
class QWidget;

namespace yq::frame {

QLabel *namedLabel(QLatin1StringView name, const QString &text, QWidget *parent);
QCheckBox *namedCheck(QLatin1StringView name, const QString &text, QWidget *parent);
QRadioButton *namedRadio(QLatin1StringView name, const QString &text, QWidget *parent);
QComboBox *namedCombo(QLatin1StringView name, const QStringList &items, const QString &accessibleName, QWidget *parent);
// A list view over a plain model with the given column captions; the
// features replace the model with their own when they fill the list.
QTableView *listView(QLatin1StringView name, const QStringList &columns, QWidget *parent);
// A bottom strip whose own text is the total line, with labels on the right.
QLabel *totalStrip(QLatin1StringView name, const QString &text, QWidget *parent);
// A menu entry, and a tool-bar command (owned by the bar).
QAction *addCommand(QMenu *menu, QLatin1StringView name, const QString &caption);
QAction *addToolCommand(QToolBar *bar, QLatin1StringView name, const QString &caption, bool enabled);

} // namespace yq::frame
