/*
 * Two dialogs over the account table: a list window that reads its rows into an item model, and an
 * entry dialog that hands its fields to an AccountEditor. The list window creates the entry dialog
 * once and reuses it, so a setup call has to come before each exec() to set both the fields and
 * the editor's mode. After an accepted dialog or a deletion the whole list is read again, so the
 * model is a copy of the table and is not patched row by row.
 */
#include "accounts/AccountForms.h"
#include "store/ObjectNames.h"

#include "store/Database.h"
#include "store/Prompter.h"
#include "store/TextHelpers.h"
#include "widgets/EnterAsTab.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace yq {

namespace {

// Both roles sit on the item of column 0 only; rowAt() needs them to rebuild an AccountRow without
// asking the database.
constexpr int kUniqidRole = Qt::UserRole + 1;
constexpr int kPasswordRole = Qt::UserRole + 2;

QLabel *Caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAccessibleName(text);
    return label;
}

QPushButton *Button(const QString &text, QLatin1StringView name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    // Push buttons in a QDialog are auto-default otherwise, and Enter in a field could then
    // trigger one.
    button->setAutoDefault(false);
    return button;
}

QAction *Action(const QString &text, QLatin1StringView name, QObject *parent)
{
    auto *action = new QAction(text, parent);
    action->setObjectName(name);
    return action;
}

} // namespace

// ---- frmAccountModi ----

frmAccountModi::frmAccountModi(Database &db, Prompter &prompter, QWidget *parent)
    : QDialog(parent)
    , m_editor(db, prompter)
{
    setObjectName(names::accounts::frmAccountModi);
    setFixedSize(351, 258);

    m_userName = new QLineEdit(this);
    m_userName->setObjectName(names::accounts::UserName);
    m_userName->setAccessibleName(QStringLiteral("淘宝会员名:"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(names::accounts::Password);
    m_password->setAccessibleName(QStringLiteral("密码"));
    m_password->setEchoMode(QLineEdit::Password);
    m_remark = new QPlainTextEdit(this);
    m_remark->setObjectName(names::accounts::Remark);
    m_remark->setAccessibleName(QStringLiteral("描述:"));
    // Otherwise Tab would put a tab character into the remark instead of leaving the field.
    m_remark->setTabChangesFocus(true);

    // One filter serves all three fields; as a child of the dialog it lives as long as they do.
    auto *enterAsTab = new EnterAsTabFilter(this);
    m_userName->installEventFilter(enterAsTab);
    m_password->installEventFilter(enterAsTab);
    m_remark->installEventFilter(enterAsTab);

    auto *ok = Button(QStringLiteral("确认"), names::accounts::OK, this);
    auto *cancel = Button(QStringLiteral("取消"), names::accounts::Cancel, this);
    connect(ok, &QPushButton::clicked, this, &frmAccountModi::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QVBoxLayout(this);
    grid->addWidget(Caption(QStringLiteral("淘宝会员名:"), this));
    grid->addWidget(m_userName);
    grid->addWidget(Caption(QStringLiteral("密码"), this));
    grid->addWidget(m_password);
    grid->addWidget(Caption(QStringLiteral("描述:"), this));
    grid->addWidget(m_remark, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons);

    setupNew();
}

void frmAccountModi::setupNew()
{
    setWindowTitle(QStringLiteral("添加店铺帐号"));
    // The editor's mode and the fields have to change together: save() inserts or updates by the
    // mode, whatever the caption says.
    m_editor.beginNew();
    m_userName->clear();
    m_password->clear();
    m_remark->clear();
}

void frmAccountModi::setupModify(const AccountRow &row)
{
    setWindowTitle(QStringLiteral("修改店铺帐号"));
    m_editor.beginModify(row);
    m_userName->setText(row.userName);
    // The stored password is not read for display. save() compares the text with this placeholder:
    // unchanged keeps the stored password, any other non-empty text is taken as a new one.
    m_password->setText(QLatin1String(kPasswordPlaceholder));
    m_remark->setPlainText(row.remark);
}

void frmAccountModi::confirm()
{
    // The editor has already told the user what is wrong, so this only moves the focus; the dialog
    // stays open for each result but None.
    switch (m_editor.save(m_userName->text(), m_password->text(), m_remark->toPlainText())) {
    case AccountEditor::Field::None: accept(); break;
    case AccountEditor::Field::UserName:
        m_userName->setFocus();
        m_userName->selectAll();
        break;
    case AccountEditor::Field::Password: m_password->setFocus(); break;
    case AccountEditor::Field::Remark: m_remark->setFocus(); break;
    }
}

void frmAccountModi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog object is reused, so the focus could otherwise stay where the last use left it.
    m_userName->setFocus();
}

// ---- frmAccountAdmin ----

frmAccountAdmin::frmAccountAdmin(Database &db, Prompter &prompter, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_prompter(prompter)
{
    setObjectName(names::accounts::frmAccountAdmin);
    setWindowTitle(QStringLiteral("店铺帐号管理"));
    resize(586, 364);

    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *add = Action(QStringLiteral("添加店铺帐号"), names::accounts::AddAccount, this);
    auto *modify = Action(QStringLiteral("修改店铺帐号"), names::accounts::ModifyAccount, this);
    auto *remove = Action(QStringLiteral("删除店铺帐号"), names::accounts::DeleteAccount, this);
    auto *close = Action(QStringLiteral("关闭"), names::accounts::Close, this);
    toolBar->addAction(add);
    toolBar->addAction(modify);
    toolBar->addAction(remove);
    toolBar->addAction(close);
    connect(add, &QAction::triggered, this, &frmAccountAdmin::addAccount);
    connect(modify, &QAction::triggered, this, &frmAccountAdmin::modifyAccount);
    connect(remove, &QAction::triggered, this, &frmAccountAdmin::deleteAccounts);
    connect(close, &QAction::triggered, this, &QDialog::accept);

    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("淘宝会员名"), QStringLiteral("密码"), QStringLiteral("描述")});
    m_list = new QTableView(this);
    m_list->setObjectName(names::accounts::ListView);
    m_list->setAccessibleName(QStringLiteral("店铺帐号"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // An edit made in a cell would reach the model alone and pass by the checks and the saving in
    // AccountEditor.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->setShowGrid(false);
    m_list->setColumnWidth(0, 200);
    m_list->setColumnWidth(1, 100);
    m_list->setColumnWidth(2, 238);

    auto *popup = new QMenu(this);
    popup->setObjectName(names::accounts::PopupMenu);
    auto *selectAllAction = Action(QStringLiteral("全选"), names::accounts::SelectAll, popup);
    auto *popAdd = Action(QStringLiteral("添加店铺帐号"), names::accounts::PopAdd, popup);
    auto *popModify = Action(QStringLiteral("修改店铺帐号"), names::accounts::PopModify, popup);
    auto *popDelete = Action(QStringLiteral("删除店铺帐号"), names::accounts::PopDelete, popup);
    popup->addAction(selectAllAction);
    popup->addSeparator();
    popup->addAction(popAdd);
    popup->addAction(popModify);
    popup->addAction(popDelete);
    connect(selectAllAction, &QAction::triggered, this, &frmAccountAdmin::selectAll);
    connect(popAdd, &QAction::triggered, this, &frmAccountAdmin::addAccount);
    connect(popModify, &QAction::triggered, this, &frmAccountAdmin::modifyAccount);
    connect(popDelete, &QAction::triggered, this, &frmAccountAdmin::deleteAccounts);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position relative to its viewport, so the viewport must map it;
    // mapped from the table itself the menu would be off by the height of the header.
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &pos) { popup->popup(m_list->viewport()->mapToGlobal(pos)); });

    m_status = new QLabel(this);
    m_status->setObjectName(names::accounts::Status);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_status);
}

void frmAccountAdmin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window can be kept between uses, so each showing reads the table afresh.
    reload();
}

void frmAccountAdmin::reload()
{
    // After a database error this stays empty: once the message is closed, the list is emptied and
    // the status shows 0.
    QList<AccountRow> rows;
    try {
        rows = ListAccounts(m_db);
    } catch (const DbError &e) {
        m_prompter.error(e.text());
    }
    // Removes the rows only; clear() on the model would also drop the column headings.
    m_model->removeRows(0, m_model->rowCount());
    for (const AccountRow &row : rows) {
        auto *name = new QStandardItem(row.userName);
        name->setData(row.uniqid, kUniqidRole);
        name->setData(row.password, kPasswordRole);
        // The same eight stars whatever the password's length; the stored value travels in the
        // data of the name item.
        m_model->appendRow({name, new QStandardItem(QStringLiteral("********")), new QStandardItem(row.remark)});
    }
    const QString count = QStringLiteral(" 共 ") + QString::number(rows.size()) + QStringLiteral(" 项");
    m_status->setText(count);
    m_status->setAccessibleName(count);
}

AccountRow frmAccountAdmin::rowAt(int row) const
{
    const QStandardItem *name = m_model->item(row, 0);
    return {name->data(kUniqidRole).toLongLong(), name->text(), name->data(kPasswordRole).toString(),
            m_model->item(row, 2)->text()};
}

QList<AccountRow> frmAccountAdmin::selectedRows() const
{
    QList<int> indexes;
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        indexes.append(index.row());
    // The selection model promises no list order. Clicking row 3 and then row 1 still yields 1, 3.
    std::sort(indexes.begin(), indexes.end());
    QList<AccountRow> rows;
    for (int row : indexes)
        rows.append(rowAt(row));
    return rows;
}

void frmAccountAdmin::selectAll()
{
    m_list->selectAll();
}

void frmAccountAdmin::addAccount()
{
    if (!m_dialog)
        m_dialog = new frmAccountModi(m_db, m_prompter, this);
    m_dialog->setupNew();
    if (m_dialog->exec() == QDialog::Accepted)
        reload();
}

void frmAccountAdmin::modifyAccount()
{
    const QList<AccountRow> rows = selectedRows();
    // The early return also guards rows.first() below, which must not be called on an empty list.
    if (!CheckModifySelection(m_prompter, rows.size()))
        return;
    // The row with the focus when it is selected, else the first selected one.
    const QModelIndex current = m_list->currentIndex();
    AccountRow row = rows.first();
    // A row deselected with Ctrl keeps the focus, so the focus alone is not enough. With rows 1
    // and 3 selected, focus on 3 edits 3, while focus on a deselected 5 edits 1.
    if (current.isValid() && m_list->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        row = rowAt(current.row());
    if (!m_dialog)
        m_dialog = new frmAccountModi(m_db, m_prompter, this);
    m_dialog->setupModify(row);
    if (m_dialog->exec() == QDialog::Accepted)
        reload();
}

void frmAccountAdmin::deleteAccounts()
{
    const QList<AccountRow> rows = selectedRows();
    try {
        // False has two causes: nothing was selected, where the list gets the focus, or the user
        // said No, where nothing happens. A database error leaves the list as it was.
        if (DeleteAccounts(m_db, m_prompter, rows))
            reload();
        else if (rows.isEmpty())
            m_list->setFocus();
    } catch (const DbError &e) {
        m_prompter.error(e.text());
    }
}

} // namespace yq
