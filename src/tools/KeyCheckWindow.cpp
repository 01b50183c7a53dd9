/*
 * Shows two lists of association keys that occur more than once, one for the source rows and one
 * for the target rows of an account. The constructor only builds widgets, models and menus; data
 * is read when a show event leads to recompute. That step asks the callbacks for the key mode, its
 * caption and the account, runs both KeyCheck queries and puts the numbered results into the two
 * models. The menu actions carry the list they belong to, and copyCode and exportList find the
 * matching model by comparing that pointer with m_source.
 */
#include "tools/KeyCheckWindow.h"
#include "store/ObjectNames.h"

#include "store/Database.h"
#include "store/Prompter.h"
#include "tools/CheckStats.h"
#include "tools/ToolList.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace yq {

// The database and the prompter are kept by reference, the database inside m_check, so both must
// outlive the window.
KeyCheckWindow::KeyCheckWindow(Database &db, Prompter &prompter, std::function<KeyMode()> keyMode,
                               std::function<QString()> keyCaption, std::function<QString()> account, QWidget *parent)
    : QDialog(parent)
    , m_prompter(prompter)
    , m_check(db)
    , m_keyMode(std::move(keyMode))
    , m_keyCaption(std::move(keyCaption))
    , m_account(std::move(account))
{
    setObjectName(names::keyCheck::frmTotalForm1);
    setWindowTitle(QStringLiteral(" 关联值检查工具"));
    resize(760, 560);

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QHBoxLayout;
    auto *headingLabel = new QLabel(QStringLiteral("当前唯一值设置:"), this);
    headingLabel->setObjectName(names::keyCheck::lblHeading);
    m_keyLabel = new QLabel(this);
    m_keyLabel->setObjectName(names::keyCheck::lblUniqid);
    m_keyLabel->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    heading->addWidget(headingLabel);
    heading->addWidget(m_keyLabel);
    heading->addStretch(1);
    layout->addLayout(heading);

    const QStringList captions{QStringLiteral("序号"), QStringLiteral("主商家编码"), QStringLiteral("唯一值"),
                               QStringLiteral("个数")};
    // The false argument leaves out check boxes. Column 1 starts with a default caption that
    // recompute replaces.
    m_sourceModel = new ToolListModel(captions, false, this);
    m_targetModel = new ToolListModel(captions, false, this);
    m_source = MakeToolList(names::keyCheck::RzListViewSource, QStringLiteral("源宝贝关联值不唯一的宝贝"),
                            m_sourceModel, this);
    m_target = MakeToolList(names::keyCheck::RzListViewObject, QStringLiteral("目标宝贝关联值不唯一的宝贝"),
                            m_targetModel, this);

    auto *sourceLabel =
        new QLabel(QStringLiteral("以下是源宝贝关联值不唯一的宝贝,为了保证同步的准确性，请维护它."), this);
    sourceLabel->setObjectName(names::keyCheck::lblSource);
    auto *targetLabel =
        new QLabel(QStringLiteral("以下是目标宝贝关联值不唯一的宝贝,为了保证同步的准确性，请维护它."), this);
    targetLabel->setObjectName(names::keyCheck::lblObject);
    layout->addWidget(sourceLabel);
    layout->addWidget(m_source, 1);
    layout->addWidget(targetLabel);
    layout->addWidget(m_target, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(names::keyCheck::btnCancel);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The lists must exist by now because each menu becomes a child of its list, and m_targetCopy
    // must be filled before the first show, since recompute dereferences it.
    buildMenu(m_source, names::keyCheck::sourceSide, &m_sourceCopy);
    buildMenu(m_target, names::keyCheck::objectSide, &m_targetCopy);
}

// Capturing the list in the lambdas lets one function serve both sides; copyEntry hands the copy
// action back so that its text can be changed later.
void KeyCheckWindow::buildMenu(QTableView *list, QLatin1StringView prefix, QAction **copyEntry)
{
    auto *menu = new QMenu(list);
    menu->setObjectName(names::sided(names::keyCheck::mnuSide, prefix));
    *copyEntry = menu->addAction(QStringLiteral("复制主商家编码(&C)    "));
    (*copyEntry)->setObjectName(names::sided(names::keyCheck::actSideCopy, prefix));
    connect(*copyEntry, &QAction::triggered, this, [this, list] { copyCode(list); });
    QAction *exportEntry = menu->addAction(QStringLiteral("导出列表数据(&E)..."));
    exportEntry->setObjectName(names::sided(names::keyCheck::actSideExport, prefix));
    connect(exportEntry, &QAction::triggered, this, [this, list] { exportList(list); });
    // The signal depends on the custom context menu policy set in MakeToolList. Its position is
    // relative to the viewport, not to the view with its header, hence the mapping through
    // viewport().
    connect(list, &QWidget::customContextMenuRequested, this,
            [list, menu](const QPoint &at) { menu->popup(list->viewport()->mapToGlobal(at)); });
}

void KeyCheckWindow::recompute()
{
    // Calling an empty std::function would throw, so each callback is tested first and has a
    // fallback.
    const KeyMode mode = m_keyMode ? m_keyMode() : KeyMode::OuterColorSku;
    const QString code = CheckCodeCaption(mode);
    m_keyLabel->setText(m_keyCaption ? m_keyCaption() : QString());
    m_sourceModel->setCaption(1, code);
    m_targetModel->setCaption(1, code);
    // The source list's entry keeps its caption whatever the code column.
    m_targetCopy->setText(QStringLiteral("复制") + code + QStringLiteral("(&C)    "));

    // The cells must follow the order of the captions given in the constructor. Numbering starts
    // again for each list, so three keys read 1, 2 and 3.
    const auto toRows = [](const QList<DuplicateKey> &keys) {
        ToolRows rows;
        int number = 0;
        for (const DuplicateKey &key : keys)
            rows.append({QString::number(++number), key.code, key.key, QString::number(key.count)});
        return rows;
    };
    // Both queries share one try block, so a failure in the first skips the second and at most one
    // message appears per pass.
    try {
        m_sourceModel->setRows(toRows(m_check.sourceDuplicates(mode)));
        m_targetModel->setRows(toRows(m_check.targetDuplicates(mode, m_account ? m_account() : QString())));
    } catch (const DbError &e) {
        m_prompter.error(e.text(), QStringLiteral("错误"));
    }
}

// Only one code is copied even when several rows are selected; SelectedRows sorts, so it is the
// topmost one, whichever was clicked first.
void KeyCheckWindow::copyCode(QTableView *list)
{
    const QList<int> selected = SelectedRows(list);
    if (selected.isEmpty())
        return;
    // A list other than m_source counts as the target list, so callers must pass one of the two.
    const ToolListModel &model = list == m_source ? *m_sourceModel : *m_targetModel;
    CopyText(model.text(selected.first(), 1));
}

void KeyCheckWindow::exportList(QTableView *list)
{
    const ToolListModel &model = list == m_source ? *m_sourceModel : *m_targetModel;
    // The selection plays no part here: AllRows passes the whole list.
    ExportRows(m_prompter, model.captions(), model.rows(), AllRows(model.rows()), QStringLiteral("sExport"),
               QStringLiteral("完成导出列表数据,请确认"));
}

void KeyCheckWindow::showEvent(QShowEvent *event)
{
    // Qt also sends a show event when a minimized window is restored, so recompute has to be
    // repeatable; it replaces the rows rather than adding to them.
    QDialog::showEvent(event);
    recompute();
}

} // namespace yq
