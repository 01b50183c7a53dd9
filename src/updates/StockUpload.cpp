#include "updates/StockUpload.h"

#include "store/Database.h"
#include "store/Diagnostics.h"
#include "store/Prompter.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace yq {

std::optional<qint64> ReadWholeQuantity(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

std::optional<qint64> ReadBackQuantity(const QString &answer, const QString &numIid,
                                       const QString &skuId)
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
                --depth;
                if (isKey)
                    keyText = text.trimmed();
                else
                    valueText = text;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == recordDepth) {
                if (keyText == key && valueText)
                    return ReadWholeQuantity(*valueText);
                recordDepth = -1;
            }
            --depth;
        }
    }
    return std::nullopt;
}

StockUpload::StockUpload(ChainHost &host, Database &db, MatchedViewAccess &view,
                         const PlanHooks &plan, QObject *parent)
    : RowUpdateChain(host, db, view, plan,
                     {QString::fromLatin1(kComponentUpload), kPaceUpdateMs, 2,
                      QStringLiteral("上传库存失败."), MarketErrorPolicy::Retry,
                      TransportErrorPolicy::RetryCountdown, QStringLiteral("_TimerUpload")},
                     parent)
{
}

QString StockUpload::progressText(int percent)
{
    return QStringLiteral("正在上传最新库存数量到目标店铺...(") + QString::number(percent)
           + QStringLiteral("%)");
}

StartResult StockUpload::start()
{
    const bool quiet = planMode();
    return startRun(QString::fromUtf8(kUploadEmptyWarning), false,
                    quiet ? QString() : QString::fromUtf8(kUploadQuestion),
                    QStringLiteral("正在上传最新库存...(0%)"));
}

void StockUpload::resetRun()
{
    m_mode = view().stockMode();
    // An increment still in doubt from an earlier run is read back first in
    // this one too; a full-mode run sets the values anyway.
    if (m_mode == StockUpdateMode::Full)
        m_inDoubt.clear();
    m_readingBack = false;
    m_unsure.clear();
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
    const qint64 low = m_mode == StockUpdateMode::Increment ? -kMaxUploadQuantity : 0;
    const std::optional<qint64> quantity = ReadWholeQuantity(text);
    if (!quantity || *quantity < low || *quantity > kMaxUploadQuantity)
        throw StopBeforeSend{rowName(item) + QStringLiteral(" 的源数量 \"") + text
                             + QStringLiteral("\" 不是 ") + QString::number(low)
                             + QStringLiteral(" 到 ") + QString::number(kMaxUploadQuantity)
                             + QStringLiteral(" 之间的整数,未上传.")};
    return *quantity;
}

void StockUpload::foundNothing()
{
    if (plan().uploadFoundNothing)
        plan().uploadFoundNothing();
}

bool StockUpload::prepareSend(const WorkItem &item)
{
    if (m_mode != StockUpdateMode::Increment || m_inDoubt.contains(item.id))
        return true;
    if (ReadWholeQuantity(item.extra.value(QStringLiteral("newQuantity")).toString()) != 0)
        return true;
    // Adding 0 costs a call and the pacing and changes nothing.
    writeRow(item, item.extra.value(QStringLiteral("quantity")).toString().trimmed().toLongLong());
    return false;
}

ApiRequest StockUpload::buildRequest(const WorkItem &item)
{
    m_readingBack = m_inDoubt.contains(item.id);
    if (m_readingBack)
        return item.skuId.isEmpty() ? BuildItemsSellerListGet(item.numIid)
                                    : BuildItemSkusGet(item.numIid);
    const qint64 quantity = checkedQuantity(item);
    ApiRequest request = BuildItemQuantityUpdate(item.numIid, quantity, int(m_mode), item.skuId);
    request.repeatable = m_mode != StockUpdateMode::Increment;
    return request;
}

void StockUpload::onSendFailed(const WorkItem &item)
{
    if (m_mode != StockUpdateMode::Increment || m_readingBack || m_inDoubt.contains(item.id))
        return;
    const qint64 before = item.extra.value(QStringLiteral("quantity")).toString().trimmed().toLongLong();
    const qint64 amount = ReadWholeQuantity(item.extra.value(QStringLiteral("newQuantity")).toString()).value_or(0);
    m_inDoubt.insert(item.id, InDoubt{before, amount});
}

CallChain::Step StockUpload::settleInDoubt(const WorkItem &item, const QString &answer)
{
    const InDoubt doubt = m_inDoubt.take(item.id);
    const std::optional<qint64> now = ReadBackQuantity(answer, item.numIid, item.skuId);
    if (now && *now == doubt.before)
        return Step::Again; // not carried out: send the increment now
    if (now && *now == doubt.before + doubt.amount)
        return writeBack(item, *now);
    // The stock moved meanwhile: whether the increment is in it nobody can
    // tell, and sending it again could add it twice.
    m_unsure << rowName(item);
    Diagnostics &diagnostics = Diagnostics::instance();
    if (diagnostics.active())
        diagnostics.append(rowName(item) + QStringLiteral(": 数量 ") + QString::number(doubt.before)
                           + QStringLiteral(", 增量 ") + QString::number(doubt.amount)
                           + QStringLiteral(", 店铺现为 ")
                           + (now ? QString::number(*now) : QStringLiteral("-")));
    passRow(item);
    return cancelRequested() ? Step::Stop : Step::ItemDone;
}

CallChain::Step StockUpload::handleAnswer(const WorkItem &item, const QString &answer)
{
    if (m_readingBack)
        return settleInDoubt(item, answer);
    // The values the request was built from, not the row's texts now: after
    // a reload the row may show other numbers.
    const qint64 sent = ReadWholeQuantity(item.extra.value(QStringLiteral("newQuantity")).toString()).value_or(0);
    const qint64 before = item.extra.value(QStringLiteral("quantity")).toString().trimmed().toLongLong();
    const bool increment = m_mode == StockUpdateMode::Increment;
    return writeBack(item, increment ? before + sent : sent);
}

CallChain::Step StockUpload::writeBack(const WorkItem &item, qint64 quantity)
{
    return applyAccepted([&] { writeRow(item, quantity); });
}

void StockUpload::writeRow(const WorkItem &item, qint64 quantity)
{
    const qint64 uniqid = item.id.toLongLong();
    if (m_mode == StockUpdateMode::Increment)
        db().prepare(QStringLiteral("update TB_Object set num = ?, bcheck = 0 where Uniqid = ?"))
            .bindAll(quantity, uniqid)
            .exec();
    else
        db().prepare(QStringLiteral("update TB_Object set num = ? where Uniqid = ?"))
            .bindAll(quantity, uniqid)
            .exec();
    const int row = rowOf(item);
    if (row >= 0) {
        view().setChecked(row, false);
        view().setText(row, MatchedRows::Quantity, QString::number(quantity));
    }
}

void StockUpload::captionShown(const QString &caption)
{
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
    if (!completeRun(QString::fromUtf8(kUploadDoneCaption)))
        return;
    if (!m_unsure.isEmpty())
        prompter().warn(QString::fromUtf8(kUploadUnsureHead) + QStringLiteral("\r\n")
                            + m_unsure.join(QStringLiteral("\r\n")),
                        QStringLiteral("提示"));
    if (planMode() && plan().uploadFinished)
        plan().uploadFinished();
}

} // namespace yq
