#include "matching/MatchedView.h"

#include "store/DataModule.h"
#include "store/Database.h"
#include "store/Diagnostics.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Prompter.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace yq {

namespace {

// Appends a value so that two values land on the same bytes exactly when
// NOCASE calls them equal: same length, and the same bytes with ASCII
// letters folded up to the first NUL (NOCASE stops comparing there).
// NULL is a value of its own, as in a GROUP BY.
void appendNocaseValue(std::string &out, sqlite3_stmt *st, int column)
{
    if (sqlite3_column_type(st, column) == SQLITE_NULL) {
        out += 'n';
        return;
    }
    const auto *text = sqlite3_column_text(st, column);
    const int length = sqlite3_column_bytes(st, column);
    out += 't';
    out.append(reinterpret_cast<const char *>(&length), sizeof length);
    for (int i = 0; i < length; ++i) {
        const unsigned char c = text[i];
        out += char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        if (c == 0)
            break;
    }
}

} // namespace

int CountDuplicateKeys(Database &db, const MatchSettings &settings)
{
    // Grouped here, in one pass over the rows and a sort of fixed-size
    // entries: a GROUP BY on the joined key text sorts a temporary b-tree,
    // and the key indexes cannot serve it ("A"+"BC" and "AB"+"C" are one
    // joined key).
    Statement st = DuplicateKeySql(settings).prepare(db);
    sqlite3_stmt *handle = st.handle();
    const int columns = sqlite3_column_count(handle);
    struct Entry {
        size_t hash;
        size_t offset;
        quint32 length;
    };
    std::string keys;
    std::vector<Entry> entries;
    std::string key;
    int rc;
    while ((rc = sqlite3_step(handle)) == SQLITE_ROW) {
        key.clear();
        for (int c = 0; c < columns; ++c)
            appendNocaseValue(key, handle, c);
        entries.push_back({std::hash<std::string_view>()(key), keys.size(), quint32(key.size())});
        keys += key;
    }
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(handle))));
    const auto text = [&](const Entry &e) { return std::string_view(keys.data() + e.offset, e.length); };
    std::sort(entries.begin(), entries.end(),
              [&](const Entry &x, const Entry &y) { return x.hash != y.hash ? x.hash < y.hash : text(x) < text(y); });
    int duplicated = 0;
    for (size_t i = 0; i < entries.size();) {
        size_t j = i + 1;
        while (j < entries.size() && entries[j].hash == entries[i].hash && text(entries[j]) == text(entries[i]))
            ++j;
        if (j - i > 1 && ++duplicated > kDuplicateKeyLimit)
            break;
        i = j;
    }
    return duplicated;
}

void FillUniqueKeyTables(Database &db, const MatchSettings &settings)
{
    Transaction tx(db);
    for (const SqlText &statement : UniqueKeySql(settings))
        statement.prepare(db).exec();
    tx.commit();
}

void LoadMatchedRows(Database &db, const MatchSettings &settings, MatchedRows &rows,
                     const std::function<void(int)> &progress)
{
    rows.clear();
    Statement st = MatchedViewSql(settings).prepare(db);
    auto report = [](void *context, int read) { (*static_cast<const std::function<void(int)> *>(context))(read); };
    rows.appendFrom(st.handle(), CheckedRule(settings), progress ? +report : nullptr,
                    const_cast<std::function<void(int)> *>(&progress));
}

QString TotalsLine(const MatchedRows &rows, DisplayFilter filter)
{
    const int n = rows.rowCount();
    if (filter != DisplayFilter::All)
        return QStringLiteral(" 当前显示共 %1 项").arg(n);
    const int d = rows.quantityDifferenceCount();
    return QStringLiteral(" 共 %1 项,其中有库存差异宝贝 %2 项,无库存差异宝贝 %3 项").arg(n).arg(d).arg(n - d);
}

QString TargetUpdateLabel(Database &db)
{
    return QStringLiteral("目标店铺更新时间:") + GetParameter(db, nm::LastTargetRun);
}

MatchedView::MatchedView(Database &db, Prompter &prompter)
    : m_db(db)
    , m_prompter(prompter)
{
}

void MatchedView::note(const SqlText &statement)
{
    const QString text = statement.diagnosticText();
    m_statements << text;
    if (Diagnostics::instance().active())
        Diagnostics::instance().append(text);
}

ReloadOutcome MatchedView::reload(const MatchSettings &settings, MatchedRows &rows, const CaptionSink &caption)
{
    auto show = [&](const QString &text) {
        if (caption)
            caption(text);
    };
    m_statements.clear();
    rows.clear();
    ReloadOutcome outcome;
    if (AppliesFormula(settings)) {
        // New values from a number the formula boxes cannot show are never
        // offered for upload.
        const QStringList problems = FormulaProblems(settings.formula);
        if (!problems.isEmpty()) {
            m_prompter.warn(QStringLiteral("自定义公式有误,列表未载入:\r\n") + problems.join(QStringLiteral("\r\n")),
                            QStringLiteral("提示"));
            outcome.status = ReloadStatus::BadFormula;
            return outcome;
        }
    }
    try {
        if (RunsDuplicateKeyCheck(settings)) {
            show(QStringLiteral("读取数据中...(检查关联值)"));
            note(DuplicateKeySql(settings));
            if (CountDuplicateKeys(m_db, settings) > kDuplicateKeyLimit) {
                m_prompter.warn(kDuplicateKeyWarning, QStringLiteral("提示"));
                outcome.status = ReloadStatus::TooManyDuplicateKeys;
                return outcome;
            }
        }
        if (settings.uniqueKeysOnly) {
            for (const SqlText &statement : UniqueKeySql(settings))
                note(statement);
            FillUniqueKeyTables(m_db, settings);
        }
        show(QStringLiteral("读取数据中..."));
        note(MatchedViewSql(settings));
        LoadMatchedRows(m_db, settings, rows, [&](int read) { show(QStringLiteral("读取数据中...(%1)").arg(read)); });
        outcome.totalsLine = TotalsLine(rows, settings.filter);
        const int option = settings.uniqueKeysOnly ? 1 : 0;
        SetParameter(m_db, nm::HideNonUnique, QString::number(option));
        DataModule::instance().setHideNonUniqueOption(option);
    } catch (const DbError &e) {
        rows.clear();
        m_prompter.error(e.text(), QStringLiteral("错误"));
        outcome.status = ReloadStatus::Failed;
        outcome.totalsLine.clear();
    }
    return outcome;
}

} // namespace yq
