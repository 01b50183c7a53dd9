#pragma once

// frmTotalForm1 " 关联值检查工具": the key values of the chosen association key
// that occur more than once, on the source side and among the current
// account's target rows. Recomputed each time it is shown.

#include "tools/KeyCheck.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QTableView;

namespace yq {

class Prompter;
class ToolListModel;

class KeyCheckWindow : public QDialog
{
    Q_OBJECT
public:
    // keyMode, keyCaption (the combo's text) and account are read at every show.
    KeyCheckWindow(Database &db, Prompter &prompter, std::function<KeyMode()> keyMode,
                   std::function<QString()> keyCaption, std::function<QString()> account, QWidget *parent = nullptr);

    ToolListModel &sourceModel() const { return *m_sourceModel; }
    ToolListModel &targetModel() const { return *m_targetModel; }
    QTableView *sourceList() const { return m_source; }
    QTableView *targetList() const { return m_target; }
    QLabel *keyLabel() const { return m_keyLabel; }

    void recompute();
    // The code of the first selected row to the clipboard.
    void copyCode(QTableView *list);
    void exportList(QTableView *list);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildMenu(QTableView *list, QLatin1StringView prefix, QAction **copyEntry);

    Prompter &m_prompter;
    KeyCheck m_check;
    std::function<KeyMode()> m_keyMode;
    std::function<QString()> m_keyCaption;
    std::function<QString()> m_account;
    QLabel *m_keyLabel;
    ToolListModel *m_sourceModel;
    ToolListModel *m_targetModel;
    QTableView *m_source;
    QTableView *m_target;
    QAction *m_sourceCopy = nullptr;
    QAction *m_targetCopy = nullptr;
};

} // namespace yq
