/*
 * A dialog that shows code counts in a summary list and the SKU rows of a chosen code in two
 * detail lists. Showing the dialog or changing a control reads the controls and the two callbacks
 * into one options value, runs the statistics query and refills the summary; a double-click fills
 * the detail lists in the same way. Database errors from these queries end in a message box
 * instead of leaving the event handler. The copy and export entries work on the rows already held
 * in the models, except for the address copy, which queries again.
 */
#include "tools/CheckStatsWindow.h"
#include "store/ObjectNames.h"

#include "store/Database.h"
#include "store/Prompter.h"
#include "tools/ToolList.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace yq {

namespace {

const QString kOp1Caption = QStringLiteral("源宝贝列表(对方店铺)");
const QString kOp2Caption = QStringLiteral("自定义商品库存列表");

QRadioButton *radio(QLatin1StringView name, const QString &caption, QWidget *parent)
{
    auto *button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QAction *addEntry(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

} // namespace

// Builds the widgets first and connects the signals last, so the initial setChecked() calls
// trigger no query. The first computation happens when the dialog is shown.
CheckStatsWindow::CheckStatsWindow(Database &db, Prompter &prompter, std::function<KeyMode()> keyMode,
                                   std::function<QString()> account, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_prompter(prompter)
    , m_stats(db)
    , m_keyMode(std::move(keyMode))
    , m_account(std::move(account))
{
    setObjectName(names::checkStats::frmTotalForm);
    setWindowTitle(QStringLiteral("源与目标宝贝检查统计工具"));
    resize(900, 560);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *sourceGroup = new QGroupBox(QStringLiteral("源数据"), this);
    sourceGroup->setObjectName(names::checkStats::grpSource);
    auto *sourceLayout = new QHBoxLayout(sourceGroup);
    // Radio buttons with the same parent exclude each other, so the two source buttons and the two
    // listing buttons need separate group boxes to be chosen independently.
    m_op1 = radio(names::checkStats::OP1, kOp1Caption, sourceGroup);
    m_op2 = radio(names::checkStats::OP2, kOp2Caption, sourceGroup);
    m_op1->setChecked(true);
    sourceLayout->addWidget(m_op1);
    sourceLayout->addWidget(m_op2);
    top->addWidget(sourceGroup);

    auto *statGroup = new QGroupBox(this);
    statGroup->setObjectName(names::checkStats::grpTotal);
    auto *statLayout = new QHBoxLayout(statGroup);
    // Both start without text because their captions contain the code name, which applyCaptions()
    // fills in.
    m_bySource = radio(names::checkStats::optotal1, QString(), statGroup);
    m_byTarget = radio(names::checkStats::optotal2, QString(), statGroup);
    m_bySource->setChecked(true);
    statLayout->addWidget(m_bySource);
    statLayout->addWidget(m_byTarget);
    top->addWidget(statGroup);

    m_onlyDifferences = new QCheckBox(QStringLiteral("只显示存在差异的宝贝"), this);
    m_onlyDifferences->setObjectName(names::checkStats::chkOnly);
    top->addWidget(m_onlyDifferences);
    top->addStretch(1);
    layout->addLayout(top);

    auto *hint = new QLabel(QStringLiteral("请双击列表项,显示明细:"), this);
    hint->setObjectName(names::checkStats::lblHint);
    layout->addWidget(hint);

    const QStringList detailCaptions{QStringLiteral("NO"), QStringLiteral("主商家编码"), QStringLiteral("颜色"),
                                     QStringLiteral("SKU尺码")};
    // The caption of column 1 is provisional here as well: applyCaptions() replaces it in all
    // three models whenever the key mode is read.
    m_summaryModel = new ToolListModel(
        {QStringLiteral("NO"), QStringLiteral("主商家编码"), QStringLiteral("源:个数"), QStringLiteral("目标:个数")},
        false, this);
    m_sourceModel = new ToolListModel(detailCaptions, false, this);
    m_targetModel = new ToolListModel(detailCaptions, false, this);
    m_summary =
        MakeToolList(names::checkStats::RzListView, QStringLiteral("请双击列表项,显示明细:"), m_summaryModel, this);
    m_source = MakeToolList(names::checkStats::RzListViewSource, kOp1Caption, m_sourceModel, this);
    m_target =
        MakeToolList(names::checkStats::RzListViewObject, QStringLiteral("目标店铺(我的店铺):"), m_targetModel, this);
    m_source->setStyleSheet(QStringLiteral("QTableView { background-color: rgb(255, 251, 240); }"));

    auto *lists = new QHBoxLayout;
    lists->addWidget(m_summary, 1);
    auto *details = new QVBoxLayout;
    m_sourceHeading = new QLabel(kOp1Caption, this);
    m_sourceHeading->setObjectName(names::checkStats::lblSourceHeading);
    auto *targetHeading = new QLabel(QStringLiteral("目标店铺(我的店铺):"), this);
    targetHeading->setObjectName(names::checkStats::lblObjectHeading);
    details->addWidget(m_sourceHeading);
    details->addWidget(m_source, 1);
    details->addWidget(targetHeading);
    details->addWidget(m_target, 1);
    lists->addLayout(details, 1);
    layout->addLayout(lists, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(names::checkStats::btnCancel);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *summaryMenu = new QMenu(m_summary);
    summaryMenu->setObjectName(names::checkStats::mnuSummary);
    connect(addEntry(summaryMenu, names::checkStats::actCopyCodes, QStringLiteral("复制主商家编码(&C)    ")),
            &QAction::triggered, this, &CheckStatsWindow::copyCodes);
    connect(addEntry(summaryMenu, names::checkStats::actExportSummary, QStringLiteral("导出列表数据(&E)...")),
            &QAction::triggered, this, [this] { exportList(m_summary); });
    connect(addEntry(summaryMenu, names::checkStats::actCopyUrls, QStringLiteral("复制URL链接")), &QAction::triggered,
            this, &CheckStatsWindow::copyItemUrls);
    // The position arrives in viewport coordinates, so it is mapped through the viewport; mapping
    // it through the list itself would shift the menu by the height of the header.
    connect(m_summary, &QWidget::customContextMenuRequested, this,
            [this, summaryMenu](const QPoint &at) { summaryMenu->popup(m_summary->viewport()->mapToGlobal(at)); });
    detailMenu(m_source, names::checkStats::sourceSide);
    detailMenu(m_target, names::checkStats::objectSide);

    connect(m_summary, &QAbstractItemView::doubleClicked, this, &CheckStatsWindow::showDetails);
    for (QAbstractButton *button :
         {static_cast<QAbstractButton *>(m_op1), static_cast<QAbstractButton *>(m_op2),
          static_cast<QAbstractButton *>(m_bySource), static_cast<QAbstractButton *>(m_byTarget)}) {
        // One click toggles two buttons, the old one off and the new one on. Reacting only to the
        // one switched on gives a single recomputation per change.
        connect(button, &QAbstractButton::toggled, this, [this](bool on) {
            if (on)
                recompute();
        });
    }
    connect(m_onlyDifferences, &QAbstractButton::toggled, this, [this] { recompute(); });
    // Choosing either source button toggles m_op1, so one connection covers both directions. By
    // the time the signal arrives m_op2 already has its new state. The accessible name of the list
    // follows the heading.
    connect(m_op1, &QAbstractButton::toggled, this, [this] {
        m_sourceHeading->setText(m_op2->isChecked() ? kOp2Caption : kOp1Caption);
        m_source->setAccessibleName(m_sourceHeading->text());
    });
    // Gives the radio buttons and headers a text before the first computation, which then sets the
    // captions for the key mode in force.
    applyCaptions(KeyMode::OuterColorSku);
}

// Builds the context menu of one detail list. The prefix keeps the object names of the two sides
// apart, and the menu belongs to its list.
QMenu *CheckStatsWindow::detailMenu(QTableView *list, QLatin1StringView prefix)
{
    auto *menu = new QMenu(list);
    menu->setObjectName(names::sided(names::checkStats::mnuSide, prefix));
    const struct {
        const char *caption;
        int column;
    } entries[] = {{"复制 商家编码", 0}, {"复制 颜色", 1}, {"复制 SKU尺码", 2}};
    for (const auto &entry : entries) {
        // Copied into a local so the handler can capture it by value; the entries array is gone
        // once this method returns.
        const int column = entry.column;
        connect(addEntry(menu, names::sided(names::checkStats::actSideCopyN, prefix).arg(column),
                         QString::fromUtf8(entry.caption)),
                &QAction::triggered, this, [this, list, column] { copyDetailColumn(list, column); });
    }
    connect(
        addEntry(menu, names::sided(names::checkStats::actSideExport, prefix), QStringLiteral("导出列表数据(&E)...")),
        &QAction::triggered, this, [this, list] { exportList(list); });
    connect(list, &QWidget::customContextMenuRequested, this,
            [list, menu](const QPoint &at) { menu->popup(list->viewport()->mapToGlobal(at)); });
    return menu;
}

// Takes a snapshot of controls and callbacks, so one computation works with a single consistent
// set of options. An empty callback is not called, as that would throw; the default key mode or an
// empty account is used instead.
CheckStatsOptions CheckStatsWindow::options() const
{
    CheckStatsOptions o;
    o.keyMode = m_keyMode ? m_keyMode() : KeyMode::OuterColorSku;
    o.source = m_op2->isChecked() ? CheckSource::StockList : CheckSource::Download;
    o.byTarget = m_byTarget->isChecked();
    o.onlyDifferences = m_onlyDifferences->isChecked();
    o.account = m_account ? m_account() : QString();
    return o;
}

void CheckStatsWindow::applyCaptions(KeyMode mode)
{
    const QString code = CheckCodeCaption(mode);
    for (ToolListModel *model : {m_summaryModel, m_sourceModel, m_targetModel})
        model->setCaption(1, code);
    m_bySource->setText(QStringLiteral("以源") + code + QStringLiteral("统计"));
    m_byTarget->setText(QStringLiteral("以目标") + code + QStringLiteral("统计"));
}

// Runs a database step and reports a DbError to the user. The step stops where it threw and the
// caller carries on after run(), so callers must leave their state usable for that case. Other
// exceptions pass through.
void CheckStatsWindow::run(const std::function<void()> &step)
{
    try {
        step();
    } catch (const DbError &e) {
        m_prompter.error(e.text(), QStringLiteral("错误"));
    }
}

void CheckStatsWindow::recompute(bool keepDetails)
{
    const CheckStatsOptions o = options();
    applyCaptions(o.keyMode);
    // Details belong to the options they were read with, so a changed control empties them. On
    // show they are kept.
    if (!keepDetails) {
        m_sourceModel->clear();
        m_targetModel->clear();
    }
    ToolRows rows;
    // The query finishes before the first row is appended. If it throws, rows is still empty and
    // the summary is cleared rather than left with outdated counts.
    run([&] {
        int number = 0;
        for (const CodeCount &count : m_stats.summary(o))
            rows.append({QString::number(++number), count.code, count.sourceCount, count.targetCount}, count.differs());
    });
    m_summaryModel->setRows(std::move(rows));
}

void CheckStatsWindow::showDetails()
{
    const QList<int> selected = SelectedRows(m_summary);
    if (selected.isEmpty())
        return;
    // Emptied before the query, so a failure leaves both detail lists blank instead of showing the
    // rows of an earlier code. With several rows selected only the first is looked up.
    m_sourceModel->clear();
    m_targetModel->clear();
    const CheckStatsOptions o = options();
    const QString code = m_summaryModel->text(selected.first(), 1);
    run([&] {
        const CodeDetails details = m_stats.details(o, code);
        ToolRows target;
        int number = 0;
        // Each row carries more cells than the four captions: the joined text in cell 4, and on
        // the source side a "1" or "0" in cell 5 for a row missing from the target.
        for (const CodeSku &sku : details.target)
            target.append({QString::number(++number), sku.code, sku.color, sku.sku, sku.joined()});
        ToolRows source;
        number = 0;
        for (const CodeSku &sku : details.source)
            source.append({QString::number(++number), sku.code, sku.color, sku.sku, sku.joined(),
                           sku.missing ? QStringLiteral("1") : QStringLiteral("0")},
                          sku.missing);
        // Both models are filled only after both sides are built, so they change together or not
        // at all.
        m_targetModel->setRows(std::move(target));
        m_sourceModel->setRows(std::move(source));
    });
}

void CheckStatsWindow::copyCodes()
{
    const QList<int> selected = SelectedRows(m_summary);
    if (!selected.isEmpty())
        CopyText(JoinColumn(m_summaryModel->rows(), selected, 1));
}

void CheckStatsWindow::copyItemUrls()
{
    // No row selected: no code to look up, the clipboard stays as it is.
    const QList<int> selected = SelectedRows(m_summary);
    if (selected.isEmpty())
        return;
    QStringList codes;
    for (int row : selected)
        codes << m_summaryModel->text(row, 1);
    // The lookup runs before CopyText() is entered, so a database error leaves the clipboard
    // alone. Codes without a URL entry add nothing; if none has one, the copied text is empty.
    run([&] { CopyText(m_stats.itemPageUrls(codes).join(QStringLiteral("\r\n"))); });
}

void CheckStatsWindow::copyDetailColumn(QTableView *list, int column)
{
    // Menu tags 0..2 name the code, colour and size columns after "NO".
    CopyText(JoinColumn(modelOf(list).rows(), SelectedRows(list), column + 1));
}

void CheckStatsWindow::exportList(QTableView *list)
{
    // Exports the whole list, whatever is selected.
    const ToolListModel &model = modelOf(list);
    ExportRows(m_prompter, model.captions(), model.rows(), AllRows(model.rows()), QStringLiteral("sExport"),
               QStringLiteral("完成导出列表数据,请确认"));
}

// Any list other than the two detail lists maps to the summary model.
ToolListModel &CheckStatsWindow::modelOf(QTableView *list) const
{
    return list == m_source ? *m_sourceModel : list == m_target ? *m_targetModel : *m_summaryModel;
}

void CheckStatsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The tables may have changed since the last show, so the counts are read again; passing true
    // keeps the details already on display.
    recompute(true);
}

} // namespace yq
