/*
 * Sends the new quantities of the checked rows to the shop, as full values or as increments, one
 * row per call or several SKUs of an item together. start() runs the safety check, resetRun()
 * fixes the mode and groups the SKU rows, and currentItem() widens the next row to a batch where
 * it can. buildRequest() and handleAnswer() are tied by m_readingBack, which tells whether an
 * answer belongs to an update or to a read-back. An increment whose call failed waits in m_inDoubt
 * and is compared with the shop's stock before it is sent again, so that it is not added twice.
 */
#include "updates/StockUpload.h"
#include "store/ObjectNames.h"

#include "store/Database.h"
#include "store/Diagnostics.h"
#include "store/Prompter.h"
#include "updates/SyncGuard.h"
#include "updates/SyncOptions.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace yq {

// At most 18 digits keep the value below the qint64 limit of about 9.2e18, so toLongLong() cannot
// overflow. " +12 " reads as 12, while an empty text, "1.5" and "9e3" give nullopt, which callers
// can tell apart from a real 0.
std::optional<qint64> ReadWholeQuantity(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

// Searches the answer for the sku record with this sku_id, or for the item record with this
// num_iid when there is no SKU. The result is nullopt when the record is missing, has no quantity
// or one that is not a whole number, or when the XML breaks off before the record ends.
std::optional<qint64> ReadBackQuantity(const QString &answer, const QString &numIid, const QString &skuId)
{
    const bool bySku = !skuId.trimmed().isEmpty();
    const QString record = bySku ? QStringLiteral("sku") : QStringLiteral("item");
    const QString key = (bySku ? skuId : numIid).trimmed();
    const QString keyName = bySku ? QStringLiteral("sku_id") : QStringLiteral("num_iid");
    const QString valueName = bySku ? QStringLiteral("quantity") : QStringLiteral("num");

    QXmlStreamReader xml(answer);
    int depth = 0;
    int recordDepth = -1;
    QString keyText;
    std::optional<QString> valueText;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (recordDepth < 0) {
                if (xml.name() == record) {
                    recordDepth = depth;
                    keyText.clear();
                    valueText.reset();
                }
            } else if (depth == recordDepth + 1 && (xml.name() == keyName || xml.name() == valueName)) {
                // Only the record's own fields: an item's SKUs carry num_iid too.
                const bool isKey = xml.name() == keyName;
                const QString text = xml.readElementText();
                // readElementText() has already consumed the end tag, so the loop will not see it
                // and the level added at the start tag is taken back here. Otherwise depth would
                // no longer equal recordDepth at the record's end.
                --depth;
                if (isKey)
                    keyText = text.trimmed();
                else
                    valueText = text;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == recordDepth) {
                // The comparison waits for the record's end because key and quantity may come in
                // either order. A record with another key is dropped and the search goes on.
                if (keyText == key && valueText)
                    return ReadWholeQuantity(*valueText);
                recordDepth = -1;
            }
            --depth;
        }
    }
    return std::nullopt;
}

namespace {

// A batch carries its rows' snapshots in extra["members"].
QVariantMap packRow(const WorkItem &w)
{
    // The fixed fields share one map with the cells under underscore keys. unpackRow() takes them
    // out again, so a member's extra comes back as it was; a field added to WorkItem has to be
    // handled in both functions.
    QVariantMap m = w.extra;
    m.insert(QStringLiteral("_id"), w.id);
    m.insert(QStringLiteral("_numIid"), w.numIid);
    m.insert(QStringLiteral("_skuId"), w.skuId);
    m.insert(QStringLiteral("_row"), w.row);
    return m;
}

WorkItem unpackRow(const QVariant &value)
{
    QVariantMap m = value.toMap();
    WorkItem w;
    w.id = m.take(QStringLiteral("_id")).toString();
    w.numIid = m.take(QStringLiteral("_numIid")).toString();
    w.skuId = m.take(QStringLiteral("_skuId")).toString();
    w.row = m.take(QStringLiteral("_row")).toInt();
    w.extra = m;
    return w;
}

bool isBatch(const WorkItem &item)
{
    return item.extra.contains(QStringLiteral("members"));
}

QList<WorkItem> membersOf(const WorkItem &item)
{
    QList<WorkItem> out;
    for (const QVariant &v : item.extra.value(QStringLiteral("members")).toList())
        out << unpackRow(v);
    return out;
}

QString groupKey(const QString &owner, const QString &numIid)
{
    // The control character keeps the two parts apart: without it, owner "a1" with id "23" and
    // owner "a" with id "123" would give the same key.
    return owner + QChar(0x1f) + numIid;
}

QString groupKey(const WorkItem &item)
{
    return groupKey(item.extra.value(QStringLiteral("owner")).toString(), item.numIid);
}

// The stock before the call, to which an increment is added and with which a read-back is
// compared.
qint64 beforeOf(const WorkItem &item)
{
    return item.extra.value(QStringLiteral("quantity")).toString().trimmed().toLongLong();
}

qint64 sentOf(const WorkItem &item)
{
    // The fallback 0 does not reach a request, since buildRequest() reads the same text through
    // checkedQuantity(), which throws.
    return ReadWholeQuantity(item.extra.value(QStringLiteral("newQuantity")).toString()).value_or(0);
}

} // namespace

// Maps sku_id to quantity for each sku record that carries both; one without an id or a whole
// quantity is left out, which writeBatch() takes as not confirmed. If an id occurs twice the later
// record wins. Broken XML ends the loop, and the records completed before it are kept.
QHash<QString, qint64> AnswerSkuQuantities(const QString &answer)
{
    QHash<QString, qint64> out;
    QXmlStreamReader xml(answer);
    QString skuId;
    std::optional<qint64> quantity;
    bool inSku = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("sku")) {
                inSku = true;
                skuId.clear();
                quantity.reset();
            } else if (inSku && xml.name() == QLatin1String("sku_id")) {
                skuId = xml.readElementText().trimmed();
            } else if (inSku && xml.name() == QLatin1String("quantity")) {
                quantity = ReadWholeQuantity(xml.readElementText());
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("sku")) {
            inSku = false;
            if (!skuId.isEmpty() && quantity)
                out.insert(skuId, *quantity);
        }
    }
    return out;
}

StockUpload::StockUpload(ChainHost &host, Database &db, MatchedViewAccess &view, const PlanHooks &plan, QObject *parent)
    : RowUpdateChain(host, db, view, plan,
                     {QString::fromLatin1(kComponentUpload), kPaceUpdateMs, 2, QStringLiteral("上传库存失败."),
                      MarketErrorPolicy::Retry, TransportErrorPolicy::RetryCountdown, names::chain::TimerUpload},
                     parent)
{
}

QString StockUpload::progressText(int percent)
{
    return QStringLiteral("正在上传最新库存数量到目标店铺...(") + QString::number(percent) + QStringLiteral("%)");
}

StartResult StockUpload::start()
{
    // Tested here as well as in startRun(), because the safety check in between may prompt the
    // user or call the plan hook, which must not happen when no run can start.
    if (!canStart())
        return StartResult::Refused;
    bool asked = false;
    if (!passesGuard(asked))
        return StartResult::Guarded;
    // A user who chose to go on past the safety check is not asked again.
    const bool quiet = planMode() || asked;
    return startRun(QString::fromUtf8(kUploadEmptyWarning), false,
                    quiet ? QString() : QString::fromUtf8(kUploadQuestion), QStringLiteral("正在上传最新库存...(0%)"));
}

// Returns whether the upload may go on. asked becomes true only when the user was shown the
// question, which lets start() leave out its own. A database error, even while loading the
// options, counts as a reason and not as a pass.
bool StockUpload::passesGuard(bool &asked)
{
    m_guardText.clear();
    QStringList reasons;
    try {
        const SyncOptions options = SyncOptions::load(db());
        if (!options.guard)
            return true;
        GuardFigures figures = ReadSourceFigures(db());
        figures.zeroing = CountZeroing(rows(), view().stockMode());
        // Without match settings the rows shown in the view stand in for the matched count.
        figures.matched = m_matchSettings ? CountMatched(db(), m_matchSettings()) : rows().rowCount();
        figures.sharePercent = options.zeroSharePercent;
        reasons = GuardReasons(figures);
    } catch (const DbError &e) {
        // Figures that cannot be read are no reason to trust the upload.
        reasons << e.text();
    }
    if (reasons.isEmpty())
        return true;
    m_guardText = GuardText(reasons);
    // In plan mode a finding ends the start without a prompt, and its text goes to the hook if one
    // is set.
    if (planMode()) {
        if (plan().uploadGuarded)
            plan().uploadGuarded(m_guardText);
        return false;
    }
    asked = true;
    return prompter().askYesNo(m_guardText + QStringLiteral("\r\n\r\n") + QString::fromUtf8(kGuardGoOnQuestion),
                               QStringLiteral("提示"), Prompter::Kind::Warning);
}

void StockUpload::resetRun()
{
    // The mode is read once and kept for the run, since request, write-back and read-back must
    // agree on whether a number is a total or a difference.
    m_mode = view().stockMode();
    // An increment still in doubt from an earlier run is read back first in
    // this one too; a full-mode run sets the values anyway.
    if (m_mode == StockUpdateMode::Full)
        m_inDoubt.clear();
    m_readingBack = false;
    m_unsure.clear();
    m_extraRowsDone = 0;
    m_noBatch.clear();
    m_groups.clear();
    try {
        m_batch = SyncOptions::load(db()).batchSkus;
    } catch (const DbError &) {
        m_batch = false;
    }
    if (!m_batch)
        return;
    // The checked SKU rows of each item, found again by Uniqid (the index a hint).
    const MatchedRows &r = rows();
    for (int row = 0; row < r.rowCount(); ++row) {
        if (!r.isChecked(row) || r.text(row, MatchedRows::SkuId).trimmed().isEmpty())
            continue;
        // The num_iid is trimmed as in snapshot(); otherwise currentItem() would not find the
        // group under its key.
        m_groups[groupKey(r.text(row, MatchedRows::Owner), r.text(row, MatchedRows::NumIid).trimmed())]
            << qMakePair(row, r.uniqid(row));
    }
}

// Widens the next row to a batch when at least two SKUs of its group can still be sent. Groups
// date from the start, so each member is tested again: with A, B and C grouped and B unchecked
// since, A and C go together, and if only A is left it goes alone. Rows in doubt are kept out,
// because each needs its own read-back.
std::optional<WorkItem> StockUpload::currentItem()
{
    std::optional<WorkItem> item = RowUpdateChain::currentItem();
    if (!item || !m_batch || item->skuId.isEmpty() || m_inDoubt.contains(item->id))
        return item;
    const QString key = groupKey(*item);
    const auto group = m_groups.constFind(key);
    if (group == m_groups.constEnd() || group->size() < 2 || m_noBatch.contains(key))
        return item;
    const MatchedRows &r = rows();
    QVariantList members;
    bool hasFirst = false;
    for (const auto &[hint, uniqid] : *group) {
        const int row = RowOfUniqid(r, uniqid, hint);
        if (row < 0 || !r.isChecked(row) || isPassed(uniqid) || m_inDoubt.contains(QString::number(uniqid)))
            continue;
        const WorkItem member = snapshot(row);
        if (member.skuId.isEmpty() || member.numIid != item->numIid)
            continue;
        // An increment of 0 is settled without a call (prepareSend).
        if (m_mode == StockUpdateMode::Increment && sentOf(member) == 0 && member.id != item->id)
            continue;
        // The batch bears the first row's id, so that row has to be among the members. A row
        // checked after the start is in no group and is sent alone.
        hasFirst = hasFirst || member.id == item->id;
        members << packRow(member);
    }
    if (members.size() < 2 || !hasFirst)
        return item;
    item->extra.insert(QStringLiteral("members"), members);
    return item;
}

QString StockUpload::rowName(const WorkItem &item)
{
    QString name = QStringLiteral("商品数字ID ") + item.numIid;
    if (!item.skuId.isEmpty())
        name += QStringLiteral(" SKUID ") + item.skuId;
    return name;
}

qint64 StockUpload::checkedQuantity(const WorkItem &item) const
{
    // A text that does not read as a whole number (a formula's "9.2e+18",
    // "abc") must not become 0 in the shop.
    const QString text = item.extra.value(QStringLiteral("newQuantity")).toString();
    // An increment may lower the stock and so may be negative; a full value may not.
    const qint64 low = m_mode == StockUpdateMode::Increment ? -kMaxUploadQuantity : 0;
    const std::optional<qint64> quantity = ReadWholeQuantity(text);
    if (!quantity || *quantity < low || *quantity > kMaxUploadQuantity)
        throw StopBeforeSend{rowName(item) + QStringLiteral(" 的源数量 \"") + text + QStringLiteral("\" 不是 ")
                             + QString::number(low) + QStringLiteral(" 到 ") + QString::number(kMaxUploadQuantity)
                             + QStringLiteral(" 之间的整数,未上传.")};
    return *quantity;
}

void StockUpload::foundNothing()
{
    if (plan().uploadFoundNothing)
        plan().uploadFoundNothing();
}

// Returns false when the row is settled here and needs no call. A row in doubt goes on regardless,
// as its read-back is still due. If the first row of a batch has increment 0, only that row is
// settled; the other members stay checked and come up next.
bool StockUpload::prepareSend(const WorkItem &item)
{
    if (m_mode != StockUpdateMode::Increment || m_inDoubt.contains(item.id))
        return true;
    // An unreadable text gives nullopt, which also differs from 0, so it goes on to buildRequest()
    // and is rejected there instead of passing for a zero increment.
    if (ReadWholeQuantity(item.extra.value(QStringLiteral("newQuantity")).toString()) != 0)
        return true;
    // Adding 0 costs a call and the pacing and changes nothing (nor the history).
    writeRow(item, item.extra.value(QStringLiteral("quantity")).toString().trimmed().toLongLong(), false);
    return false;
}

ApiRequest StockUpload::buildRequest(const WorkItem &item)
{
    // Set anew for each request, because handleAnswer() relies on it to interpret the answer to
    // this one.
    m_readingBack = m_inDoubt.contains(item.id);
    if (m_readingBack)
        return item.skuId.isEmpty() ? BuildItemsSellerListGet(item.numIid) : BuildItemSkusGet(item.numIid);
    if (isBatch(item)) {
        QStringList pairs;
        for (const WorkItem &member : membersOf(item))
            pairs << member.skuId + QLatin1Char(':') + QString::number(checkedQuantity(member));
        // The pairs are joined as sku:quantity, so SKU 11 with 5 and SKU 12 with 8 become
        // "11:5;12:8". One value out of range throws before the request is built, which holds back
        // the whole batch.
        ApiRequest request = BuildSkusQuantityUpdate(item.numIid, pairs.join(QLatin1Char(';')), int(m_mode));
        // Setting a stock to 5 twice leaves 5, but adding 5 twice leaves 10, so an increment must
        // not be marked repeatable.
        request.repeatable = m_mode != StockUpdateMode::Increment;
        return request;
    }
    const qint64 quantity = checkedQuantity(item);
    ApiRequest request = BuildItemQuantityUpdate(item.numIid, quantity, int(m_mode), item.skuId);
    request.repeatable = m_mode != StockUpdateMode::Increment;
    return request;
}

void StockUpload::onSendFailed(const WorkItem &item)
{
    // Full values can simply be sent again, and a failed read-back has changed nothing in the
    // shop. An existing entry must stay as it is, because it holds the stock from before the first
    // attempt.
    if (m_mode != StockUpdateMode::Increment || m_readingBack || m_inDoubt.contains(item.id))
        return;
    if (isBatch(item)) {
        // Each SKU of the lost batch is read back on its own before anything is resent.
        for (const WorkItem &member : membersOf(item))
            m_inDoubt.insert(member.id, InDoubt{beforeOf(member), sentOf(member)});
        return;
    }
    const qint64 before = item.extra.value(QStringLiteral("quantity")).toString().trimmed().toLongLong();
    const qint64 amount = ReadWholeQuantity(item.extra.value(QStringLiteral("newQuantity")).toString()).value_or(0);
    m_inDoubt.insert(item.id, InDoubt{before, amount});
}

CallChain::Step StockUpload::settleInDoubt(const WorkItem &item, const QString &answer)
{
    // take() also removes the entry. That is what makes the next buildRequest() after Step::Again
    // send the increment instead of reading back once more.
    const InDoubt doubt = m_inDoubt.take(item.id);
    const std::optional<qint64> now = ReadBackQuantity(answer, item.numIid, item.skuId);
    if (now && *now == doubt.before)
        return Step::Again; // not carried out: send the increment now
    // With 10 before and an increment of 3, a stock of 10 means resend and 13 means the call got
    // through. Any other number, or none, falls to the undecided case below.
    if (now && *now == doubt.before + doubt.amount)
        return writeBack(item, *now);
    // The stock moved meanwhile: whether the increment is in it nobody can
    // tell, and sending it again could add it twice.
    m_unsure << rowName(item);
    Diagnostics &diagnostics = Diagnostics::instance();
    if (diagnostics.active())
        diagnostics.append(rowName(item) + QStringLiteral(": 数量 ") + QString::number(doubt.before)
                           + QStringLiteral(", 增量 ") + QString::number(doubt.amount) + QStringLiteral(", 店铺现为 ")
                           + (now ? QString::number(*now) : QStringLiteral("-")));
    // The row stays checked but is skipped for the rest of this run; finish() names it to the
    // user.
    passRow(item);
    return cancelRequested() ? Step::Stop : Step::ItemDone;
}

CallChain::Step StockUpload::handleAnswer(const WorkItem &item, const QString &answer)
{
    if (m_readingBack)
        return settleInDoubt(item, answer);
    if (isBatch(item))
        return writeBatch(item, answer);
    // The values the request was built from, not the row's texts now: after
    // a reload the row may show other numbers.
    const qint64 sent = ReadWholeQuantity(item.extra.value(QStringLiteral("newQuantity")).toString()).value_or(0);
    const qint64 before = item.extra.value(QStringLiteral("quantity")).toString().trimmed().toLongLong();
    const bool increment = m_mode == StockUpdateMode::Increment;
    // The new stock is calculated, not read from the answer: 10 before and 3 sent give 13 for an
    // increment and 3 for a full value.
    return writeBack(item, increment ? before + sent : sent);
}

// The answer decides only which members count as set; the stored numbers come from the snapshots.
// Members it does not show are not written and stay checked, so currentItem() offers them again.
CallChain::Step StockUpload::writeBatch(const WorkItem &item, const QString &answer)
{
    const bool increment = m_mode == StockUpdateMode::Increment;
    const QHash<QString, qint64> shown = AnswerSkuQuantities(answer);
    const QList<WorkItem> members = membersOf(item);
    int written = 0;
    const Step step = applyAccepted([&] {
        written = 0;
        for (const WorkItem &member : members) {
            if (!shown.contains(member.skuId))
                continue;
            writeRow(member, increment ? beforeOf(member) + sentOf(member) : sentOf(member));
            ++written;
        }
    });
    // The row count is corrected below in either case: 3 written rows add 2 to the one the chain
    // counts for the call, and none written adds -1, which cancels it.
    if (written < members.size()) {
        // A SKU the answer does not show: whether it was set nobody can tell.
        // The item goes on SKU by SKU; an increment is read back first.
        m_noBatch.insert(groupKey(item));
        // Full values need no entry here, as sending them again gives the same stock.
        if (increment)
            for (const WorkItem &member : members)
                if (!shown.contains(member.skuId))
                    m_inDoubt.insert(member.id, InDoubt{beforeOf(member), sentOf(member)});
    }
    // The percentage counts rows: the call is one item of the chain.
    m_extraRowsDone += written - 1;
    return step;
}

// Returns true when the refusal is dealt with here. That holds for batches only: their rows stay
// checked, and the m_noBatch entry makes currentItem() offer them singly, so a bad SKU then fails
// under its own name.
bool StockUpload::settleRefusal(const WorkItem &item)
{
    if (!isBatch(item))
        return false;
    // One bad SKU must not hold the others back: the item goes on SKU by SKU.
    m_noBatch.insert(groupKey(item));
    Diagnostics &diagnostics = Diagnostics::instance();
    if (diagnostics.active())
        diagnostics.append(QStringLiteral("商品数字ID ") + item.numIid
                           + QStringLiteral(" 批量更新失败,改为逐个SKU更新: ") + host().lastErrorText());
    return true;
}

CallChain::Step StockUpload::writeBack(const WorkItem &item, qint64 quantity)
{
    return applyAccepted([&] { writeRow(item, quantity); });
}

// The database comes first, so a DbError leaves the method before this row's view cells are
// touched. Callers pass the resulting stock, not the increment. Without record no history row is
// written, as for an increment of 0.
void StockUpload::writeRow(const WorkItem &item, qint64 quantity, bool record)
{
    const qint64 uniqid = item.id.toLongLong();
    if (m_mode == StockUpdateMode::Increment)
        db().prepare(QStringLiteral("update TB_Object set num = ?, bcheck = 0 where Uniqid = ?"))
            .bindAll(quantity, uniqid)
            .exec();
    else
        db().prepare(QStringLiteral("update TB_Object set num = ? where Uniqid = ?")).bindAll(quantity, uniqid).exec();
    if (record)
        recordChange(item, HistoryField::Stock, item.extra.value(QStringLiteral("quantity")).toString(),
                     QString::number(quantity));
    // After a reload the row may stand elsewhere or be gone; the database is updated either way.
    // Unchecking takes it out of the queue, and the new quantity becomes the base for a later
    // increment.
    const int row = rowOf(item);
    if (row >= 0) {
        view().setChecked(row, false);
        view().setText(row, MatchedRows::Quantity, QString::number(quantity));
    }
}

// Gives the history the stock the refused call would have produced: 10 before and 3 sent are
// logged as 13 for an increment and as 3 for a full value.
bool StockUpload::attemptedChange(const WorkItem &item, HistoryEntry &entry) const
{
    // A refused batch goes on SKU by SKU, and those calls are recorded.
    if (isBatch(item))
        return false;
    const QString before = item.extra.value(QStringLiteral("quantity")).toString().trimmed();
    const QString sent = item.extra.value(QStringLiteral("newQuantity")).toString().trimmed();
    entry.field = HistoryField::Stock;
    entry.oldValue = before;
    entry.newValue =
        m_mode == StockUpdateMode::Increment ? QString::number(before.toLongLong() + sent.toLongLong()) : sent;
    return true;
}

void StockUpload::captionShown(const QString &caption)
{
    // Hooks may be empty, and calling an empty std::function throws, hence the test before each
    // call.
    if (plan().uploadProgress)
        plan().uploadProgress(caption);
}

void StockUpload::onTransportError()
{
    if (plan().uploadTransportError)
        plan().uploadTransportError();
}

void StockUpload::finish()
{
    // A cancelled run ends here, with neither the list of undecided rows nor the plan hook.
    if (!completeRun(QString::fromUtf8(kUploadDoneCaption)))
        return;
    if (!m_unsure.isEmpty())
        prompter().warn(QString::fromUtf8(kUploadUnsureHead) + QStringLiteral("\r\n")
                            + m_unsure.join(QStringLiteral("\r\n")),
                        QStringLiteral("提示"));
    // Called last, after the user has been told of undecided rows, so whatever the hook sets off
    // finds this run closed.
    if (planMode() && plan().uploadFinished)
        plan().uploadFinished();
}

} // namespace yq
