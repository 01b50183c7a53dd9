#pragma once

// The behaviour of the URL list window "配置下载源", without widgets: the
// groups of one side and their filter, the listed entries and every command
// on them. Source mode works on tag 0 (read by the source download), target
// mode on tag 1 (read by the target download). All user texts go through the
// Prompter; row arguments are rows of the model, in ascending order.

#include "source/ProgressPump.h"
#include "source/UrlListModel.h"
#include "store/Settings.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace yq {

class Database;
class Prompter;

// Delay between showing the window and loading its list.
inline constexpr SettingKey kUrlListLoadDelayMs{"ui/url_list_load_delay_ms", "500"};

enum class UrlListMode { Source = 0, Target = 1 };

struct UrlGroup {
    qint64 uniqid = 0;
    QString name; // trimmed, as the filter shows it
    bool checked = false;
};

// The outer id cut from the right end of a title: ASCII letters, digits and
// the separators space - _ /; leading non-code characters and separators are
// skipped, the first other character after the code ends it.
QString CutCodeFromTitle(const QString &title);

class UrlListConfig
{
public:
    UrlListConfig(Database &db, Prompter &prompter);

    // Progress of long steps: panel shown/hidden and its caption. Captions
    // come at the caption's pace (store/CaptionPace.h), and always the first;
    // the window's events run at the finer pace of the events meanwhile (so
    // the panel's cancel button works).
    void setProgressCallbacks(std::function<void(bool visible)> panel, std::function<void(const QString &)> caption);
    void requestCancel() { m_cancel = true; }
    void clearCancel() { m_cancel = false; }
    bool busy() const { return m_busy; }

    UrlListModel &model() { return m_model; }

    // Mode and the opening steps: unticks the filter of missing entries,
    // empties the keyword, loads the groups (the list is loaded later).
    void open(UrlListMode mode);
    UrlListMode mode() const { return m_mode; }
    int tag() const { return int(m_mode); }

    // ---- groups
    void loadGroups();
    const QList<UrlGroup> &groups() const { return m_groups; }
    // A change of the filter ticks is saved to parameter 4 / 5 at once.
    void setGroupChecked(int index, bool checked);
    void setAllGroupsChecked(bool checked);
    // The ticked names joined by ",", as the filter shows them.
    QString checkedGroupText() const;
    void newGroup();
    void renameGroup();
    void deleteGroup();

    // ---- the list
    void setKeyword(const QString &keyword) { m_keyword = keyword; }
    QString keyword() const { return m_keyword; }
    // Only entries whose outer id the other side's list does not have.
    void setOnlyMissing(bool on) { m_onlyMissing = on; }
    bool onlyMissing() const { return m_onlyMissing; }
    void loadList();
    // " 共 N 项  ,  当前显示M 项"
    QString statusText() const;
    // Only ticked entries are downloaded: while shown entries are unticked,
    // the window says so (empty when none is).
    QString uncheckedHint() const;
    void saveTicks();
    void setAllTicked(bool ticked);
    void setTicked(const QList<int> &rows, bool ticked);
    // Flips the one direction flag and sorts by the column's text.
    void sortByColumn(int column);

    // ---- entry commands
    // Warns when nothing is selected; true when the move dialog may open.
    bool canMove(const QList<int> &rows);
    // The dialog's "确定": group index into groups(), or nullopt when none is
    // chosen. True when the entries were moved (the dialog then closes).
    bool moveToGroup(const QList<int> &rows, std::optional<int> groupIndex);
    void deleteEntries(const QList<int> &rows);
    void clearOuterIds(const QList<int> &rows);
    void setOuterIdsNull(const QList<int> &rows);         // target mode
    void generateOuterIds(const QList<int> &rows);        // source mode
    void outerIdsFromSourceTitle(const QList<int> &rows); // target mode
    void cutOuterIdsFromTitle(const QList<int> &rows);
    void numIidsAsOuterIds(const QList<int> &rows);
    // The focused entry; -1 when there is none.
    void customOuterId(int row);

    // ---- files
    void importOuterIds();
    void saveImportTemplate();
    void exportSelected(const QList<int> &rows);
    void exportList();
    // One column's texts of the rows, joined by CR LF.
    QString copyText(const QList<int> &rows, int column) const;

    // The group for the add-by-search dialog (the first ticked one); warns
    // and gives nullopt when no group is ticked.
    std::optional<UrlGroup> searchGroup();

private:
    bool warnIfNone(const QList<int> &rows, const QString &text);
    void showPanel(const QString &caption);
    void hidePanel();
    void caption(const QString &text, bool force = false);
    void saveGroupFilter();
    void refreshRow(int row, const QString &outerId2);

    Database &m_db;
    Prompter &m_prompter;
    UrlListModel m_model;
    UrlListMode m_mode = UrlListMode::Source;
    QList<UrlGroup> m_groups;
    QString m_keyword;
    int m_total = 0; // entries of the mode's tag, all groups
    bool m_onlyMissing = false;
    bool m_ascending = false; // flipped before each sort: the first click sorts ascending
    bool m_cancel = false;
    bool m_busy = false;
    PassPump m_pump;
    std::function<void(bool)> m_panel;
    std::function<void(const QString &)> m_caption;
};

} // namespace yq
