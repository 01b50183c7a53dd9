#include "matching/MatchedView.h"

#include "store/DataModule.h"
#include "store/Database.h"
#include "store/Diagnostics.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Prompter.h"

namespace yq {

int CountDuplicateKeys(Database &db, const MatchSettings &settings)
{
    Statement st = DuplicateKeySql(settings).prepare(db);
    return st.step() ? st.integer(0) : 0;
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
    rows.appendFrom(st.handle(), CheckedRule(settings), progress ? +report : nullptr, const_cast<std::function<void(int)> *>(&progress));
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
    : m_db(db), m_prompter(prompter)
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
        LoadMatchedRows(m_db, settings, rows, [&](int read) {
            show(QStringLiteral("读取数据中...(%1)").arg(read));
        });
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
