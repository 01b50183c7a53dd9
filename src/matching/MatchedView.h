#pragma once

// One reload of the matched target view, without a window: the duplicate key
// check, the unique-key scratch tables, the query and the loading of its rows,
// then the totals line. The window disables its controls and shows progress
// panel 2 around it, and refuses the reload while a panel is showing.

#include "matching/MatchQuery.h"
#include "matching/MatchedRows.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace yq {

class Database;
class Prompter;

enum class ReloadStatus {
    Shown,                // the rows are loaded
    TooManyDuplicateKeys, // warned; the list is empty
    BadFormula,           // a formula value its box cannot hold; warned, the list is empty
    Failed,               // a statement failed and was reported; the list is empty
};

struct ReloadOutcome {
    ReloadStatus status = ReloadStatus::Shown;
    // The line under the list; empty when the reload stopped early.
    QString totalsLine;
};

class MatchedView
{
public:
    // Captions of progress panel 2 while the reload runs.
    using CaptionSink = std::function<void(const QString &)>;

    MatchedView(Database &db, Prompter &prompter);

    // Rebuilds rows from the database. Statements go to the diagnostic pane
    // before they run. On success writes the unique-key option into
    // parameter 200 (and the data module's copy).
    ReloadOutcome reload(const MatchSettings &settings, MatchedRows &rows, const CaptionSink &caption = {});

    // The statements of the last reload, as shown in the diagnostic pane.
    const QStringList &lastStatements() const { return m_statements; }

private:
    void note(const SqlText &statement);

    Database &m_db;
    Prompter &m_prompter;
    QStringList m_statements;
};

// Number of key values shared by several target rows, up to limit + 1.
int CountDuplicateKeys(Database &db, const MatchSettings &settings);
// Refills TB_Source_Tmp and TB_Object_Tmp.
void FillUniqueKeyTables(Database &db, const MatchSettings &settings);
// Runs the reload query into rows (cleared first).
void LoadMatchedRows(Database &db, const MatchSettings &settings, MatchedRows &rows,
                     const std::function<void(int)> &progress = {});

// " 当前显示共 N 项", or with the "显示所有" filter
// " 共 N 项,其中有库存差异宝贝 D 项,无库存差异宝贝 N-D 项".
QString TotalsLine(const MatchedRows &rows, DisplayFilter filter);
// "目标店铺更新时间:" + parameter 2.
QString TargetUpdateLabel(Database &db);

} // namespace yq
