/*
 * Builds the group box, fills its controls from SyncOptions::load and writes every change straight
 * back. The controls themselves hold the current state: a save reads them all into a fresh
 * SyncOptions, so no second copy can drift from the screen. Signals are connected only after the
 * stored values are in place, so building the box writes nothing. The box owns its controls
 * through Qt parentage, while db and prompter are only pointed to and have to outlive it.
 */
#include "updates/SyncOptionsBox.h"
#include "store/ObjectNames.h"

#include "store/Database.h"
#include "store/Prompter.h"
#include "updates/SyncHistoryWindow.h"
#include "updates/SyncOptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

namespace yq {

QWidget *BuildSyncOptionsBox(Database &db, Prompter &prompter, QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral("同步选项"), parent);
    box->setObjectName(names::syncOptions::grpSyncOptions);
    SyncOptions options;
    try {
        options = SyncOptions::load(db);
    } catch (const DbError &) {
        // The defaults, as for a database without these rows.
    }

    auto *guard = new QCheckBox(QString::fromUtf8(kGuardCaption), box);
    guard->setObjectName(names::syncOptions::chkSyncGuard);
    guard->setChecked(options.guard);
    guard->setToolTip(QStringLiteral("源数据为空、下载有丢失或上传会把过多SKU的库存改为0时,停止上传并说明原因"));
    auto *share = new QSpinBox(box);
    share->setObjectName(names::syncOptions::spnGuardZeroShare);
    share->setRange(0, 100);
    share->setSuffix(QStringLiteral("%"));
    share->setValue(options.zeroSharePercent);
    share->setAccessibleName(QStringLiteral("清零比例上限"));

    auto *batch = new QCheckBox(QString::fromUtf8(kBatchCaption), box);
    batch->setObjectName(names::syncOptions::chkBatchSkuUpdate);
    batch->setChecked(options.batchSkus);
    batch->setToolTip(QStringLiteral("同一宝贝的多个SKU用一次调用更新库存,减少调用次数和等待时间"));

    auto *history = new QCheckBox(QString::fromUtf8(kHistoryCaption), box);
    history->setObjectName(names::syncOptions::chkSyncHistory);
    history->setChecked(options.history);
    history->setToolTip(QStringLiteral("记录每次上传库存、更新价格、上下架的变更和失败的调用"));
    auto *days = new QSpinBox(box);
    days->setObjectName(names::syncOptions::spnHistoryDays);
    // The range has to come before the value: a new QSpinBox stops at 99, so a stored 365 would be
    // cut to 99. A stored value outside 1..3650 shows as the nearer bound.
    days->setRange(1, 3650);
    days->setValue(options.retentionDays);
    days->setAccessibleName(QStringLiteral("保留天数"));
    auto *show = new QPushButton(QStringLiteral("查看同步记录..."), box);
    show->setObjectName(names::syncOptions::btnSyncHistory);

    auto *layout = new QGridLayout(box);
    layout->addWidget(guard, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("清零比例上限"), box), 0, 1);
    layout->addWidget(share, 0, 2);
    layout->addWidget(history, 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("保留天数"), box), 1, 1);
    layout->addWidget(days, 1, 2);
    layout->addWidget(show, 1, 3);
    layout->addWidget(batch, 2, 0);
    layout->setColumnStretch(4, 1);

    // Pointers, because the lambdas capture by copy: capturing the reference parameters that way
    // would copy the objects themselves.
    Database *database = &db;
    Prompter *ask = &prompter;
    // One handler serves all five controls, so changing one option writes the other four again as
    // they stand on screen. A failed write is reported, and the control keeps its new value.
    const auto save = [=] {
        SyncOptions o;
        o.guard = guard->isChecked();
        o.zeroSharePercent = share->value();
        o.history = history->isChecked();
        o.retentionDays = days->value();
        o.batchSkus = batch->isChecked();
        try {
            o.save(*database);
        } catch (const DbError &e) {
            ask->error(e.text(), QStringLiteral("提示"));
        }
    };
    QObject::connect(guard, &QCheckBox::toggled, box, save);
    QObject::connect(history, &QCheckBox::toggled, box, save);
    QObject::connect(batch, &QCheckBox::toggled, box, save);
    QObject::connect(share, &QSpinBox::valueChanged, box, save);
    QObject::connect(days, &QSpinBox::valueChanged, box, save);
    // The history window is made on the first click and kept.
    QPointer<SyncHistoryWindow> kept;
    // The lambda's own QPointer remembers the window between clicks, hence mutable. It turns null
    // if the window is destroyed, and the next click then makes a new one. Reloading on each click
    // brings a kept window up to date.
    QObject::connect(show, &QPushButton::clicked, box, [box, database, ask, window = kept]() mutable {
        if (!window)
            window = new SyncHistoryWindow(*database, *ask, box);
        window->reload();
        window->show();
        window->raise();
    });
    return box;
}

} // namespace yq
