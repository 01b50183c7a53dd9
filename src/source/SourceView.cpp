/*
 * Fills and maintains the list of TB_Source rows, with a total line and an update-time line that
 * are announced through textsChanged(). GetData_TB_Source() guards against overlapping loads and
 * calls fill(), which turns the query into SQL, reads the rows into the model and sets both texts.
 * The table's totals come from that read where possible, otherwise from requestTotals(), which
 * counts on a second connection in a thread and posts the result back to this object. Two counters
 * decide whether such a result is still wanted: one moves with every new total text, the other
 * with every threaded request. The remaining methods delete, copy, export and sort the rows shown.
 */
#include "source/SourceView.h"

#include "store/ShellServices.h"

#include "matching/AssociationKey.h"
#include "source/ListLoad.h"
#include "source/ListTexts.h"
#include "store/CsvExport.h"
#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/ProgressDisplay.h"
#include "store/Prompter.h"
#include "store/TextCodec.h"

#include <sqlite3.h>

namespace yq {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The comparison yields 1 or 0, so the sum counts the rows with an outer id. Over an empty table
// sum() is NULL, which coalesce turns into 0.
const QString kTotalsSql = QStringLiteral("select count(*), coalesce(sum(outer_id<>''), 0) from TB_Source");

// Columns compared by the "仅搜索" field, in the order of SearchFieldCaptions().
// "SKU商家编码" searches the column the list shows under that caption.
const char *const kSearchColumns[] = {"title", "outer_id", "color", "sku", "outer_id_sku", "num_iid", "oldcode"};

} // namespace

SourceView::SourceView(Database &db, Prompter &prompter, ProgressDisplay &panel1, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_prompter(prompter)
    , m_panel(panel1)
{
}

// The position of a caption is the value of SourceQuery::field, so this list and kSearchColumns
// must change together.
QStringList SourceView::SearchFieldCaptions()
{
    return {QStringLiteral("宝贝名称"),  QStringLiteral("主商家编码"),  QStringLiteral("颜色"),
            QStringLiteral("SKU(尺码)"), QStringLiteral("SKU商家编码"), QStringLiteral("商品数字ID"),
            QStringLiteral("货号")};
}

SourceView::~SourceView()
{
    // The thread uses this object's members and must have ended before they go; destroying a
    // std::thread that is still joinable ends the program.
    endTotalsCount();
}

void SourceView::setTotal(const QString &text)
{
    // Marks a count still running in the thread as outdated, so its late result cannot overwrite
    // the text set here.
    ++m_totalGeneration;
    m_totalText = text;
    Q_EMIT textsChanged();
}

void SourceView::setUpdate(const QString &text)
{
    m_updateText = text;
    Q_EMIT textsChanged();
}

// False means that no load was started, because one is running or the shell is busy. A load that
// was cancelled or met a database error still returns true.
bool SourceView::GetData_TB_Source(const SourceQuery &query)
{
    if (m_loading || (m_shell && m_shell->busy()))
        return false;
    // Set before anything else, so a call that arrives while this load is under way is turned
    // away.
    m_loading = true;
    m_cancel = false;
    if (m_shell) {
        m_shell->enableControls(false);
        m_shell->placeProgress(ShellServices::Side::Source);
    }
    BeginListLoad(m_panel, m_model);
    // A database error ends the load here, shown like any other, with the
    // window's controls given back and the rows read so far kept.
    try {
        fill(query);
    } catch (const DbError &e) {
        m_panel.hidePanel();
        showError(e);
    }
    // Reached after success and after a database error alike, so the controls do not stay
    // disabled.
    if (m_shell)
        m_shell->enableControls(true);
    m_loading = false;
    return true;
}

// Collects the conditions, reads the rows and then sets the texts. Conditions are joined with
// "and", and user text enters the SQL only as the bound parameter ?1.
void SourceView::fill(const SourceQuery &query)
{
    QStringList where;
    switch (query.outerId) {
    case SourceQuery::OuterIdFilter::All: break;
    case SourceQuery::OuterIdFilter::WithOuterId: where << QStringLiteral("a.outer_id<>''"); break;
    case SourceQuery::OuterIdFilter::WithoutOuterId: where << QStringLiteral("a.outer_id=''"); break;
    case SourceQuery::OuterIdFilter::NotInTarget: {
        // The same key mode builds the expression on both sides, so source and target rows are
        // compared by like keys, ignoring the case of ASCII letters.
        const auto mode = KeyModeFromText(QString::number(query.keyMode));
        where << QStringLiteral("(%1) collate nocase not in (select %2 from TB_Object o)")
                     .arg(KeyExpression(mode, QStringLiteral("a")), KeyExpression(mode, QStringLiteral("o")));
        break;
    }
    }
    const QString keyword = query.keyword.trimmed();
    QString pattern;
    if (query.fieldOnly) {
        // An index outside the list is moved to the nearest valid one, so the column name always
        // comes from kSearchColumns.
        const int field = qBound(0, query.field, int(std::size(kSearchColumns)) - 1);
        where << QStringLiteral("a.%1 like ?1").arg(QLatin1String(kSearchColumns[field]));
        // Used as the whole pattern: "red" finds only values equal to it apart from case, and the
        // user may type % or _ as wildcards.
        pattern = keyword;
    } else if (!keyword.isEmpty()) {
        // All columns refer to the same ?1, so one bound value serves the whole group.
        QStringList any;
        for (const char *column : {"title", "outer_id", "color", "sku", "num_iid", "oldcode", "sku_id"})
            any << QStringLiteral("a.%1 like ?1 escape '\\'").arg(QLatin1String(column));
        where << QLatin1Char('(') + any.join(QLatin1String(" or ")) + QLatin1Char(')');
        pattern = LikeContains(keyword);
    }
    const QString from =
        QStringLiteral(" from TB_Source a")
        + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where.join(QLatin1String(" and ")));

    // Uniqid comes last to give rows with equal outer id, color and sku a settled order.
    ListSelect select{
        SourceViewRows::selectList(), from, QStringLiteral(" order by a.outer_id, a.color, a.sku, a.Uniqid"), {}, {}};
    // An empty keyword with fieldOnly still puts ?1 into the SQL, so the empty pattern has to be
    // bound as well.
    if (!pattern.isEmpty() || query.fieldOnly)
        select.binds << pattern;
    // The counts the total line needs are taken with the rows, off the
    // window's thread where the rows' statements run on a reader. Rows of the
    // whole table count themselves: a last column tells which have an outer id.
    const bool totalsForm = query.listShown && query.outerId == SourceQuery::OuterIdFilter::All;
    // Holds only without any condition; with a keyword the rows read are a part of the table, and
    // the totals need their own statement.
    const bool totalsFromRows = totalsForm && where.isEmpty();
    const bool hiddenCounted = query.countHidden && !where.isEmpty();
    if (totalsFromRows)
        select.columns += QStringLiteral(", a.outer_id<>''");
    else if (totalsForm)
        select.counts << kTotalsSql;
    // Added after the totals statement. When both are present the totals are the first result and
    // this count the last, as they are read below.
    if (hiddenCounted)
        select.counts << QStringLiteral("select count(*) from TB_Source");
    qint64 withOuterId = 0;
    const ListReadEnd read = ReadListRows(
        m_db, m_panel, m_model, select, SourceViewRows(),
        [&](SourceViewRows &rows, sqlite3_stmt *st, int) {
            rows.append(st);
            // The flag was appended behind the regular columns, so it is found from the end
            // whatever their number.
            if (totalsFromRows)
                withOuterId += sqlite3_column_int(st, sqlite3_column_count(st) - 1);
        },
        [this] { return m_cancel; });
    m_cancel = false;
    const bool cancelled = read.cancelled;

    setUpdate(QStringLiteral("源宝贝库存更新时间:") + GetParameter(m_db, nm::LastSourceDownload));
    m_panel.hidePanel();
    QString total = ShownCountText(m_model.rowCount());
    if (hiddenCounted && !cancelled) {
        // With 1000 rows in the table and 40 shown, 960 are hidden. A cancelled load is left out,
        // since its rows are only part of the matches.
        const qint64 hidden = read.counts.last().value(0) - m_model.rowCount();
        if (hidden > 0)
            total += QStringLiteral("(当前筛选隐藏了 ") + QString::number(hidden) + QStringLiteral(" 项)");
    }
    // Comes before requestTotals(), which notes the generation: a later setTotal() would make the
    // requested count outdated.
    setTotal(total);
    // Otherwise the short text stays; the long form below replaces it.
    if (!totalsForm)
        return;
    if (totalsFromRows ? cancelled : read.counts.isEmpty()) {
        // Cancelled before the table was counted: the count follows.
        requestTotals();
        return;
    }
    // Both sources give the same pair: all rows first, then those with an outer id.
    const QList<qint64> counted = totalsFromRows ? QList<qint64>{m_model.rowCount(), withOuterId} : read.counts.first();
    showTotals({counted.value(0), counted.value(1)});
    setUpdate(QStringLiteral("更新时间:") + GetParameter(m_db, nm::LastSourceDownload));
}

void SourceView::showError(const DbError &e)
{
    m_prompter.error(e.text(), QStringLiteral("错误"));
}

// Works only on the connection passed in and touches no member, because the counting thread calls
// it too. The aggregate returns one row even for an empty table.
SourceView::Totals SourceView::countTotals(Database &db)
{
    Statement st = db.prepare(kTotalsSql);
    st.step();
    return {st.int64(0), st.int64(1)};
}

// The third number is the difference: 100 rows with 70 outer ids leave 30 without.
void SourceView::showTotals(const Totals &totals)
{
    setTotal(QStringLiteral(" 共 ") + QString::number(totals.all) + QStringLiteral(" 项,其中有商家编码 ")
             + QString::number(totals.withOuterId) + QStringLiteral(" 项,") + QStringLiteral("无商家编码 ")
             + QString::number(totals.all - totals.withOuterId) + QStringLiteral(" 项"));
}

// Counts on the window's own connection and holds the caller until done. It also serves as the
// fallback when a count in the thread is impossible or has failed.
void SourceView::GetTotal_Source()
{
    try {
        showTotals(countTotals(m_db));
        setUpdate(QStringLiteral("更新时间:") + GetParameter(m_db, nm::LastSourceDownload));
    } catch (const DbError &e) {
        showError(e);
    }
}

void SourceView::requestTotals()
{
    try {
        setUpdate(QStringLiteral("更新时间:") + GetParameter(m_db, nm::LastSourceDownload));
    } catch (const DbError &e) {
        showError(e);
        return;
    }
    // An in-memory or temporary database has no file name, so a second connection could not open
    // the same data; the count is done right here.
    const char *file = sqlite3_db_filename(m_db.handle(), "main");
    if (!file || !*file) {
        GetTotal_Source();
        return;
    }
    // The previous thread must be joined first: assigning to a std::thread that is still joinable
    // ends the program.
    endTotalsCount();
    m_countingTotals = true;
    const QString path = QString::fromUtf8(file);
    const quint64 generation = m_totalGeneration;
    const quint64 request = ++m_totalsRequest;
    // WAL lets this connection read the last committed rows while the
    // window's connection goes on; the thread ends before this object does.
    m_totalsThread = std::thread([this, path, generation, request] {
        std::optional<Totals> totals;
        try {
            auto reader = Database::open(path);
            {
                // Publishes the connection so that endTotalsCount() can interrupt the count; the
                // mutex covers every use of m_reader.
                std::lock_guard lock(m_readerMutex);
                m_reader = reader->handle();
            }
            // The inner try makes sure that m_reader is cleared after a failed count too, before
            // `reader` closes the connection; an interrupt must not reach a closed one.
            try {
                totals = countTotals(*reader);
            } catch (const DbError &) {
            }
            std::lock_guard lock(m_readerMutex);
            m_reader = nullptr;
        } catch (const DbError &) {
        }
        // Queued, so totalsCounted() runs in this object's thread. Qt drops the call if the object
        // is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, totals, generation, request] { totalsCounted(totals, generation, request); },
            Qt::QueuedConnection);
    });
}

void SourceView::totalsCounted(std::optional<Totals> totals, quint64 generation, quint64 request)
{
    // A count that a later request replaced has already been waited for.
    if (request != m_totalsRequest)
        return;
    // Posting this call was the last thing the thread had to do, so the wait is short.
    if (m_totalsThread.joinable())
        m_totalsThread.join();
    m_countingTotals = false;
    // The total line was set anew while the count ran, and the newer text stays.
    if (generation != m_totalGeneration)
        return;
    // A count that failed on its own connection is done here, so a broken
    // database still says why.
    if (!totals) {
        GetTotal_Source();
        return;
    }
    showTotals(*totals);
}

void SourceView::endTotalsCount()
{
    if (!m_totalsThread.joinable())
        return;
    {
        // The lock ends before the join. The thread needs the same mutex to clear m_reader, so
        // holding it while waiting would block both for good.
        std::lock_guard lock(m_readerMutex);
        if (m_reader)
            sqlite3_interrupt(m_reader);
    }
    m_totalsThread.join();
}

// False tells the caller that no row had the focus. Being busy, or a deletion that was not carried
// out, counts as handled and returns true.
bool SourceView::deleteRows(const QList<int> &selected, int focusedRow)
{
    if (m_shell && m_shell->busy())
        return true;
    const ListDeletion done =
        DeleteListRows(m_db, m_prompter, m_model, QStringLiteral("TB_Source"), selected, focusedRow, [this](int row) {
            return m_model.cellText(row, SourceViewRows::OuterId) + QLatin1Char('.')
                   + m_model.cellText(row, SourceViewRows::Title);
        });
    if (done == ListDeletion::NothingFocused)
        return false;
    if (done == ListDeletion::Kept)
        return true;
    // Shows the short count and, through setTotal(), drops a count of the table that started
    // before the deletion.
    setTotal(ShownCountText(m_model.rowCount()));
    return true;
}

void SourceView::clearAll()
{
    if (m_shell && m_shell->busy())
        return;
    if (!m_prompter.askYesNo(QStringLiteral("是否要清空源店铺所有已下载数据?"), QStringLiteral("提示"),
                             Prompter::Kind::Question))
        return;
    try {
        m_db.exec(QStringLiteral("delete from TB_Source"));
    } catch (const DbError &e) {
        showError(e);
        return;
    }
    m_prompter.inform(QStringLiteral("完成清空源店铺所有已下载数据，请确认."), QStringLiteral("提示"));
    // The list is emptied only after the table, so a refused deletion leaves the rows on screen.
    m_model.clear();
    setTotal(ShownCountText(0));
}

// One value per row in the order given, with no line break after the last; no rows give an empty
// text.
QString SourceView::copyText(const QList<int> &rows, int subItem) const
{
    QStringList values;
    for (int row : rows)
        values << m_model.cellText(row, SourceViewRows::subItemColumn(subItem));
    return values.join(kCrLf);
}

QString SourceView::itemPageAddresses(const QList<int> &rows) const
{
    QStringList values;
    for (int row : rows)
        values << ItemPageAddress(m_model.cellText(row, SourceViewRows::NumIid));
    return values.join(kCrLf);
}

// Without a value all rows are exported. An empty list is something else: it is passed on as a
// selection of no rows.
void SourceView::exportRows(const std::optional<QList<int>> &rows)
{
    ExportCsv(m_prompter,
              {QStringLiteral("另存为"), QStringLiteral("sExport"), SourceViewRows::captions(),
               SourceViewRows::ColumnCount,
               rows ? QStringLiteral("完成选中项另存为,请确认") : QStringLiteral("完成导出列表数据,请确认")},
              rows ? *rows : RowRange(m_model.rowCount()),
              [this](int row, int column) { return m_model.cellText(row, column); });
}

void SourceView::sortByColumn(int column)
{
    // One flag serves all columns, so the direction flips with each call, also when another column
    // is chosen.
    m_model.sortByColumn(column, m_descending);
    m_descending = !m_descending;
}

} // namespace yq
