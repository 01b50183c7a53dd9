/*
 * Carries out the commands of a URL list over two tables, TB_Groups for the groups and TB_URL for
 * the entries, both divided by Tag. Control starts at open, which sets the mode that decides the
 * tag and loads the groups; loadList then queries the entries through the ticked groups, the
 * keyword and the missing filter and hands them to the model. Entry commands turn model rows into
 * Uniqid values, write to the database and then either reload the list or patch the changed rows.
 * Loading and importing are the long steps: they hold m_busy, report through m_pump and watch
 * m_cancel.
 */
#include "source/UrlListConfig.h"

#include "source/SkuRowWriter.h"
#include "store/CsvExport.h"
#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Prompter.h"
#include "store/TextCodec.h"
#include "store/TextHelpers.h"

namespace yq {

namespace {

const QString kTextFilter = QStringLiteral("文本文件或csv 文件(*.txt;*.csv) (*.csv *.txt)");
const QString kCrLf = QStringLiteral("\r\n");

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool isCodeChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u' ' || u == u'-'
           || u == u'_' || u == u'/';
}

// A subset of isCodeChar: these characters may stand inside a code but can't be its right end.
bool isSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'-' || u == u'_' || u == u'/';
}

} // namespace

// Scans from the right in two phases: skip until a letter or digit is found, then collect until a
// non-code character. "连衣裙 AB-12(红)" skips ")", "红" and "(", collects "2" back to the space before
// "A", stops at "裙" and gives "AB-12". A title without ASCII letters or digits gives an empty
// string.
QString CutCodeFromTitle(const QString &title)
{
    const QString text = title.trimmed();
    QString code;
    bool taking = false;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (!taking) {
            // Separators are skipped only in this first phase, so "AB-12 /" ends at "2"; once
            // taking is set they belong to the code.
            if (!isCodeChar(c) || isSeparator(c))
                continue;
            taking = true;
        } else if (!isCodeChar(c)) {
            break;
        }
        code.prepend(c);
    }
    // The space between the title words and the code counts as a code character and has been
    // collected, so it is cut off here.
    return code.trimmed();
}

UrlListConfig::UrlListConfig(Database &db, Prompter &prompter)
    : m_db(db)
    , m_prompter(prompter)
{
}

void UrlListConfig::setProgressCallbacks(std::function<void(bool)> panel, std::function<void(const QString &)> caption)
{
    m_panel = std::move(panel);
    m_caption = std::move(caption);
}

// Sets m_busy before the first caption, because the pump may run window events and a command
// started from there must already find the list busy. Pair it with hidePanel on every way out,
// otherwise loadList, importOuterIds and setAllTicked keep returning at once.
void UrlListConfig::showPanel(const QString &text)
{
    m_busy = true;
    if (m_panel)
        m_panel(true);
    caption(text, true);
}

void UrlListConfig::hidePanel()
{
    m_busy = false;
    if (m_panel)
        m_panel(false);
}

// A forced caption restarts the pump first, so a new long step doesn't inherit the pace of the
// previous one. Without force the pump decides whether the text is delivered, which lets loops
// call this on each pass.
void UrlListConfig::caption(const QString &text, bool force)
{
    if (force)
        m_pump.restart(true);
    m_pump([&] {
        if (m_caption)
            m_caption(text);
    });
}

// The mode must be set first, since tag(), loadGroups and the count below depend on it. The model
// is left empty; only the total is read here, so statusText can already give it before loadList
// runs.
void UrlListConfig::open(UrlListMode mode)
{
    m_mode = mode;
    m_onlyMissing = false;
    m_keyword.clear();
    m_cancel = false;
    m_model.clear();
    m_model.setTinted(mode == UrlListMode::Source);
    loadGroups();
    auto count = m_db.prepare(QStringLiteral("select count(*) from TB_URL where Tag=?"));
    count.bind(1, tag());
    m_total = count.step() ? count.integer(0) : 0;
}

// ------------------------------------------------------------------ groups

void UrlListConfig::loadGroups()
{
    m_groups.clear();
    auto st = m_db.prepare(QStringLiteral("select Uniqid, GroupName from TB_Groups where Tag=? order by Uniqid"));
    st.bind(1, tag());
    while (st.step())
        m_groups.append({st.int64(0), st.text(1).trimmed(), false});
    // The saved filter holds group names, not ids, with one parameter for each mode. A saved name
    // that matches no loaded group is ignored here and vanishes from the parameter at the next
    // saveGroupFilter.
    const QStringList ticked =
        GetParameter(m_db, m_mode == UrlListMode::Source ? nm::SourceGroup : nm::TargetGroup).split(QLatin1Char(','));
    for (UrlGroup &g : m_groups)
        g.checked = ticked.contains(g.name);
}

void UrlListConfig::saveGroupFilter()
{
    SetParameter(m_db, m_mode == UrlListMode::Source ? nm::SourceGroup : nm::TargetGroup, checkedGroupText());
}

void UrlListConfig::setGroupChecked(int index, bool checked)
{
    if (index < 0 || index >= m_groups.size())
        return;
    m_groups[index].checked = checked;
    saveGroupFilter();
}

void UrlListConfig::setAllGroupsChecked(bool checked)
{
    for (UrlGroup &g : m_groups)
        g.checked = checked;
    saveGroupFilter();
}

QString UrlListConfig::checkedGroupText() const
{
    QStringList names;
    for (const UrlGroup &g : m_groups) {
        if (g.checked)
            names << g.name;
    }
    return names.join(QLatin1Char(','));
}

// Names are unique within one tag, so both modes may have a group of the same name. A cancelled
// input ends silently, while a blank one gets a message.
void UrlListConfig::newGroup()
{
    const std::optional<QString> name =
        m_prompter.askText(QStringLiteral("新建组"), QStringLiteral("请输入新组名:      "));
    if (!name)
        return;
    if (name->trimmed().isEmpty()) {
        m_prompter.inform(QStringLiteral("新建失败,组名不能为空."));
        return;
    }
    auto exists = m_db.prepare(QStringLiteral("select 1 from TB_Groups where Tag=? and GroupName=?"));
    exists.bindAll(tag(), *name);
    if (exists.step()) {
        m_prompter.warn(quoted(*name) + QStringLiteral("该组已存在,请重新输入组名."));
        return;
    }
    m_db.prepare(QStringLiteral("insert into TB_Groups (GroupName, Tag) values (?, ?)")).bindAll(*name, tag()).exec();
    m_prompter.inform(QStringLiteral("新建组完成,请确认."));
    // The new group starts unticked, so the saved filter stays as it is and needs no writing.
    m_groups.append({m_db.lastInsertRowId(), name->trimmed(), false});
}

// Works on the first ticked group in Uniqid order; other ticked groups keep their names and ticks.
void UrlListConfig::renameGroup()
{
    int index = -1;
    for (int i = 0; i < m_groups.size() && index < 0; ++i) {
        if (m_groups[i].checked)
            index = i;
    }
    if (index < 0) {
        m_prompter.warn(QStringLiteral("请选择组.(如果选择多组,将以第一个组为准)"));
        return;
    }
    // A copy, not a reference: loadGroups below clears m_groups, and the id is still needed after
    // that to find the group again.
    const UrlGroup group = m_groups[index];
    const std::optional<QString> name = m_prompter.askText(QStringLiteral("修改组名:") + quoted(group.name),
                                                           QStringLiteral("请输入新组名:       "), group.name);
    if (!name)
        return;
    if (name->trimmed().isEmpty()) {
        m_prompter.inform(QStringLiteral("修改失败,组名不能为空."));
        return;
    }
    if (*name == group.name)
        return;
    // The group's own id is left out, so only another group of the same tag can block the name.
    auto taken = m_db.prepare(QStringLiteral("select 1 from TB_Groups where Tag=? and GroupName=? and Uniqid<>?"));
    taken.bindAll(tag(), *name, group.uniqid);
    if (taken.step()) {
        m_prompter.warn(quoted(*name) + QStringLiteral("该组已存在,请重新输入组名."));
        return;
    }
    m_db.prepare(QStringLiteral("update TB_Groups set GroupName=? where Uniqid=?")).bindAll(*name, group.uniqid).exec();
    m_prompter.inform(QStringLiteral("修改组名完成,请确认."));
    // The saved filter still holds the old name, so loadGroups brings the renamed group back
    // unticked. It is ticked again by id, and only then is the filter saved under the new name.
    loadGroups();
    // The renamed group stays ticked under its new name.
    for (UrlGroup &g : m_groups) {
        if (g.uniqid == group.uniqid)
            g.checked = true;
    }
    saveGroupFilter();
}

// Deletes the ticked groups together with their entries, in one transaction so that both tables
// change together. Ids are collected before the question, and the question lists the same ticked
// names.
void UrlListConfig::deleteGroup()
{
    QList<qint64> ids;
    for (const UrlGroup &g : m_groups) {
        if (g.checked)
            ids << g.uniqid;
    }
    if (ids.isEmpty()) {
        m_prompter.warn(QStringLiteral("请选择组."));
        return;
    }
    const QString question = QStringLiteral("是否要删除所选组:") + quoted(checkedGroupText()) + kCrLf + kCrLf
                             + QStringLiteral("注意:删除组将会删除该组下所有人员,是否继续?");
    if (!m_prompter.askYesNo(question, QStringLiteral("提示"), Prompter::Kind::Warning))
        return;
    {
        Transaction tx(m_db);
        auto entries = m_db.prepare(QStringLiteral("delete from TB_URL where uGroup=?"));
        auto groups = m_db.prepare(QStringLiteral("delete from TB_Groups where Uniqid=?"));
        for (qint64 id : ids) {
            entries.bind(1, id).exec();
            groups.bind(1, id).exec();
        }
        tx.commit();
    }
    m_prompter.inform(QStringLiteral("删除组完成,请确认."));
    // The order matters: loadGroups drops the deleted groups, saveGroupFilter then writes a filter
    // without their names, and loadList queries with it. As the ticked groups are gone, that
    // filter is empty and the list shows the remaining groups.
    loadGroups();
    saveGroupFilter();
    loadList();
}

// ---------------------------------------------------------------- the list

void UrlListConfig::loadList()
{
    if (m_busy)
        return;
    showPanel(QStringLiteral("读取数据中..."));
    m_model.clear();

    // The outer ids in use on the other side: outer_id2 where it is filled, else outer_id.
    const QString other = QStringLiteral("(select case when o.outer_id2<>'' then o.outer_id2 else o.outer_id end "
                                         "from TB_URL o where o.Tag=:other)");
    // The inner join decides what can be listed: an entry appears only if its group exists and
    // carries the mode's tag.
    QString sql =
        QStringLiteral("select u.Uniqid, u.bCheck, u.num_iid, u.title, u.detail_url, u.outer_id, u.outer_id2, "
                       "u.approve_status, u.nick from TB_URL u join TB_Groups g on g.Uniqid=u.uGroup "
                       "where g.Tag=:tag");
    QStringList ticked;
    for (const UrlGroup &g : m_groups) {
        if (g.checked)
            ticked << g.name;
    }
    // No ticked group means no restriction, not an empty list. Names are bound as :g0, :g1 and so
    // on, so quotes in a name can't disturb the statement. The column is trimmed because UrlGroup
    // keeps trimmed names.
    if (!ticked.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < ticked.size(); ++i)
            marks << QStringLiteral(":g%1").arg(i);
        sql += QStringLiteral(" and trim(g.GroupName) in (%1)").arg(marks.join(QLatin1Char(',')));
    }
    // An empty keyword switches the whole condition off. instr looks for the literal text, so "%"
    // and "_" in a keyword are ordinary characters, unlike with LIKE.
    sql += QStringLiteral(
        " and (:kw='' or instr(lower(u.outer_id), lower(:kw))>0 or instr(lower(u.outer_id2), lower(:kw))>0"
        " or instr(lower(u.num_iid), lower(:kw))>0 or instr(lower(u.title), lower(:kw))>0"
        " or instr(lower(u.detail_url), lower(:kw))>0)");
    // An entry counts as missing when neither of its two ids occurs on the other side; an empty id
    // counts as not occurring. An entry with outer_id "A1" and an empty outer_id2 is therefore
    // listed unless the other side uses "A1".
    if (m_onlyMissing)
        sql +=
            QStringLiteral(" and (u.outer_id='' or u.outer_id not in %1) and (u.outer_id2='' or u.outer_id2 not in %1)")
                .arg(other);
    sql += QStringLiteral(" order by u.outer_id");

    QList<UrlEntry> rows;
    auto st = m_db.prepare(sql);
    st.bind(st.parameterIndex(":tag"), tag());
    st.bind(st.parameterIndex(":kw"), m_keyword);
    // The :other parameter exists only when the missing filter was added, so it is bound under the
    // same condition. 1 - tag() swaps the sides: 0 gives 1 and 1 gives 0.
    if (m_onlyMissing)
        st.bind(st.parameterIndex(":other"), 1 - tag());
    for (int i = 0; i < ticked.size(); ++i)
        st.bind(st.parameterIndex(QStringLiteral(":g%1").arg(i).toUtf8().constData()), ticked[i]);
    while (st.step()) {
        UrlEntry e;
        e.uniqid = st.int64(0);
        e.checked = st.int64(1) != 0;
        e.numIid = st.text(2);
        e.title = st.text(3);
        e.detailUrl = st.text(4);
        e.outerId = st.text(5);
        e.outerId2 = st.text(6);
        e.approveStatus = st.text(7);
        e.nick = st.text(8);
        rows << std::move(e);
    }

    // The rows are read beforehand so that the caption can show the position against the full
    // count, such as 3/250.
    QList<UrlEntry> shown;
    shown.reserve(rows.size());
    const QString count = QString::number(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        caption(QStringLiteral("读取数据中...") + QString::number(i + 1) + QLatin1Char('/') + count);
        // Cancelling keeps what has been copied so far: noticed at i = 20, it leaves the rows 0 to
        // 19 in the list. The flag is cleared so that the next load isn't cut short as well.
        if (m_cancel) {
            m_cancel = false;
            break;
        }
        shown << rows[i];
    }
    m_model.setEntries(std::move(shown));

    // Counts the whole tag, regardless of groups, keyword and cancelling, so statusText can set it
    // against the number shown.
    auto total = m_db.prepare(QStringLiteral("select count(*) from TB_URL where Tag=?"));
    total.bind(1, tag());
    m_total = total.step() ? total.integer(0) : 0;
    hidePanel();
}

QString UrlListConfig::statusText() const
{
    return QStringLiteral(" 共 ") + QString::number(m_total) + QStringLiteral(" 项  ,  当前显示")
           + QString::number(m_model.rowCount()) + QStringLiteral(" 项");
}

// Counts the ticks as they stand in the model, including changes that saveTicks hasn't written
// yet.
QString UrlListConfig::uncheckedHint() const
{
    qsizetype unticked = 0;
    for (const UrlEntry &e : m_model.entries())
        unticked += e.checked ? 0 : 1;
    if (unticked == 0)
        return {};
    return QString::number(unticked) + QStringLiteral(" 项未勾选: 只下载勾选的宝贝,勾选后请点击\"保存配置\"");
}

// Writes the ticks of the listed entries only. Entries hidden by a filter keep their stored
// bCheck.
void UrlListConfig::saveTicks()
{
    {
        Transaction tx(m_db);
        auto st = m_db.prepare(QStringLiteral("update TB_URL set bCheck=? where Uniqid=?"));
        for (const UrlEntry &e : m_model.entries())
            st.bindAll(e.checked ? 1 : 0, e.uniqid).exec();
        tx.commit();
    }
    m_prompter.inform(QStringLiteral("保存配置下载源完成,请确认"));
}

void UrlListConfig::setAllTicked(bool ticked)
{
    if (m_busy)
        return;
    m_model.setAllChecked(ticked);
}

void UrlListConfig::setTicked(const QList<int> &rows, bool ticked)
{
    for (int row : rows)
        m_model.setChecked(row, ticked);
}

// One flag serves all columns: sorting column 0 ascending and then column 2 gives a descending
// order there. Loading the list doesn't reset the flag, although the query returns the rows by
// outer_id again.
void UrlListConfig::sortByColumn(int column)
{
    m_ascending = !m_ascending;
    m_model.sortByText(column, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---------------------------------------------------------- entry commands

bool UrlListConfig::warnIfNone(const QList<int> &rows, const QString &text)
{
    if (!rows.isEmpty())
        return false;
    m_prompter.warn(text);
    return true;
}

bool UrlListConfig::canMove(const QList<int> &rows)
{
    return !warnIfNone(rows, QStringLiteral("请选择要移动到组的项"));
}

// The index is checked first because the dialog may come back without a choice. False covers both
// a bad choice and a declined question. After the move the list is reloaded, as moved entries may
// no longer match the ticked groups.
bool UrlListConfig::moveToGroup(const QList<int> &rows, std::optional<int> groupIndex)
{
    if (!groupIndex || *groupIndex < 0 || *groupIndex >= m_groups.size()) {
        m_prompter.warn(QStringLiteral("请选择组."));
        return false;
    }
    const UrlGroup group = m_groups[*groupIndex];
    const QString count = QString::number(rows.size());
    if (!m_prompter.askYesNo(QStringLiteral("确定要将所选的 ") + count + QStringLiteral(" 项移动到组")
                             + quoted(group.name) + QStringLiteral(" 吗?")))
        return false;
    {
        Transaction tx(m_db);
        auto st = m_db.prepare(QStringLiteral("update TB_URL set uGroup=? where Uniqid=?"));
        for (int row : rows)
            st.bindAll(group.uniqid, m_model.entry(row).uniqid).exec();
        tx.commit();
    }
    m_prompter.inform(QStringLiteral("完成移动到组,共移动 ") + count + QStringLiteral(" 项，请确认."));
    loadList();
    return true;
}

// A single entry is named by its URL in the question, several only by their number. The rows are
// resolved to ids before the reload renumbers them.
void UrlListConfig::deleteEntries(const QList<int> &rows)
{
    if (warnIfNone(rows, QStringLiteral("请选择要删除的项")))
        return;
    const QString question = rows.size() == 1 ? QStringLiteral("是否要删除: ") + m_model.entry(rows.first()).detailUrl
                                              : QStringLiteral("是否要删除选中的 ") + QString::number(rows.size())
                                                    + QStringLiteral(" 个项?");
    if (!m_prompter.askYesNo(question))
        return;
    {
        Transaction tx(m_db);
        auto st = m_db.prepare(QStringLiteral("delete from TB_URL where Uniqid=?"));
        for (int row : rows)
            st.bind(1, m_model.entry(row).uniqid).exec();
        tx.commit();
    }
    loadList();
}

// Patches one row after its database update. Unlike loadList it keeps the order, the other rows
// and their unsaved ticks, and it doesn't apply the filters again.
void UrlListConfig::refreshRow(int row, const QString &outerId2)
{
    UrlEntry e = m_model.entry(row);
    e.outerId2 = outerId2;
    m_model.setEntry(row, e);
}

// Empties both id columns. Clearing outer_id2 alone would leave outer_id in place as the entry's
// id.
void UrlListConfig::clearOuterIds(const QList<int> &rows)
{
    if (warnIfNone(rows, QStringLiteral("请选择要清除的项")))
        return;
    const QString question = rows.size() == 1 ? QStringLiteral("是否要对: ") + m_model.entry(rows.first()).detailUrl
                                                    + QStringLiteral(" 进行 \"清除商家编码\" 操作?")
                                              : QStringLiteral("是否要对选中的 ") + QString::number(rows.size())
                                                    + QStringLiteral(" 个项进行 \"清除商家编码\" 操作?");
    if (!m_prompter.askYesNo(question))
        return;
    {
        Transaction tx(m_db);
        auto st = m_db.prepare(QStringLiteral("update TB_URL set outer_id='', outer_id2='' where Uniqid=?"));
        for (int row : rows)
            st.bind(1, m_model.entry(row).uniqid).exec();
        tx.commit();
    }
    loadList();
}

// Stores the four-letter text null, not an SQL NULL. customOuterId leaves this text out of its
// duplicate check, so many entries can carry it.
void UrlListConfig::setOuterIdsNull(const QList<int> &rows)
{
    if (warnIfNone(rows, QStringLiteral("请选择要处理的项")))
        return;
    if (!m_prompter.askYesNo(QStringLiteral("是否要将选中的 ") + QString::number(rows.size())
                             + QStringLiteral(" 个项主商家编码设为空?")))
        return;
    Transaction tx(m_db);
    auto st = m_db.prepare(QStringLiteral("update TB_URL set outer_id2='null' where Uniqid=?"));
    for (int row : rows)
        st.bind(1, m_model.entry(row).uniqid).exec();
    tx.commit();
    // The model follows only after the commit, so an update that throws leaves the shown values as
    // they were.
    for (int row : rows)
        refreshRow(row, QStringLiteral("null"));
}

void UrlListConfig::generateOuterIds(const QList<int> &rows)
{
    if (warnIfNone(rows, QStringLiteral("请选择要处理的项")))
        return;
    if (!m_prompter.askYesNo(QStringLiteral("是否要将选中的 ") + QString::number(rows.size())
                             + QStringLiteral(" 个项批量生成主商家编码?")))
        return;
    {
        Transaction tx(m_db);
        auto st = m_db.prepare(QStringLiteral("update TB_URL set outer_id2=? where Uniqid=?"));
        for (int row : rows) {
            const qint64 id = m_model.entry(row).uniqid;
            // Pads the entry's id to ten digits: id 42 gives QZ0000000042. The code is unique
            // among generated ones because Uniqid is, and generating it again gives the same
            // value.
            st.bindAll(QStringLiteral("QZ%1").arg(id, 10, 10, QLatin1Char('0')), id).exec();
        }
        tx.commit();
    }
    loadList();
}

// Copies outer_id2 from the tag 0 entry with the same title; among several such entries the lowest
// Uniqid wins. When no title matches, the value is empty and still replaces the old outer_id2.
void UrlListConfig::outerIdsFromSourceTitle(const QList<int> &rows)
{
    if (warnIfNone(rows, QStringLiteral("请选择要处理的项")))
        return;
    if (!m_prompter.askYesNo(QStringLiteral("是否要将选中的 ") + QString::number(rows.size())
                             + QStringLiteral(" 个项-与源标题关联生成自定义商家编码?")))
        return;
    {
        Transaction tx(m_db);
        // Exact title: the column itself ignores letter case.
        auto source = m_db.prepare(QStringLiteral("select outer_id2 from TB_URL where Tag=0 and title=? collate binary "
                                                  "order by Uniqid limit 1"));
        auto st = m_db.prepare(QStringLiteral("update TB_URL set outer_id2=? where Uniqid=?"));
        for (int row : rows) {
            // The query is reused for each row, so it is reset before a new title is bound, and
            // reset again after reading so that it isn't left open on TB_URL during the update.
            source.reset();
            source.bind(1, m_model.entry(row).title);
            const QString value = source.step() ? source.text(0).trimmed() : QString();
            source.reset();
            st.bindAll(value, m_model.entry(row).uniqid).exec();
        }
        tx.commit();
    }
    loadList();
}

void UrlListConfig::cutOuterIdsFromTitle(const QList<int> &rows)
{
    if (warnIfNone(rows, QStringLiteral("请选择要处理的项")))
        return;
    if (!m_prompter.askYesNo(QStringLiteral("是否要 选中项自动截取标题中商家编码 ?") + kCrLf
                             + QStringLiteral("(软件处理逻辑：自动根据标题从右到左进行识别是否为字母、数字及- _ / "
                                              "空格，如遇到非以上内容即结束)")))
        return;
    // Runs parallel to rows: codes[i] belongs to rows[i], so the model later receives exactly the
    // values that were stored.
    QStringList codes;
    {
        Transaction tx(m_db);
        auto st = m_db.prepare(QStringLiteral("update TB_URL set outer_id2=? where Uniqid=?"));
        for (int row : rows) {
            codes << CutCodeFromTitle(m_model.entry(row).title);
            st.bindAll(codes.last(), m_model.entry(row).uniqid).exec();
        }
        tx.commit();
    }
    for (int i = 0; i < rows.size(); ++i)
        refreshRow(rows[i], codes[i]);
}

void UrlListConfig::numIidsAsOuterIds(const QList<int> &rows)
{
    if (warnIfNone(rows, QStringLiteral("请选择要处理的项")))
        return;
    if (!m_prompter.askYesNo(QStringLiteral("是否要 选中项-将宝贝数字ID设为主商家编码 ?")))
        return;
    Transaction tx(m_db);
    auto st = m_db.prepare(QStringLiteral("update TB_URL set outer_id2=? where Uniqid=?"));
    for (int row : rows)
        st.bindAll(m_model.entry(row).numIid.trimmed(), m_model.entry(row).uniqid).exec();
    tx.commit();
    // Reading numIid again is fine here, since refreshRow changes nothing but outerId2.
    for (int row : rows)
        refreshRow(row, m_model.entry(row).numIid.trimmed());
}

// Sets one typed id for one entry. Unlike the batch commands it writes outer_id and outer_id2
// alike, and it refuses a value already held as outer_id2 by another entry of the same tag.
void UrlListConfig::customOuterId(int row)
{
    if (row < 0 || row >= m_model.rowCount()) {
        m_prompter.warn(QStringLiteral("请选择项"));
        return;
    }
    const UrlEntry entry = m_model.entry(row);
    const std::optional<QString> answer = m_prompter.askText(QStringLiteral("自定义商家编码 URL:") + entry.detailUrl,
                                                             QStringLiteral("请输入商家编码:             "),
                                                             EffectiveOuterId(entry.outerId, entry.outerId2));
    if (!answer)
        return;
    const QString value = answer->trimmed();
    if (value.isEmpty()) {
        m_prompter.warn(QStringLiteral("自定义商家编码不能为空,请重新输入."));
        return;
    }
    // The last condition exempts the text null: if that is typed, no row can satisfy both
    // comparisons, so it is accepted however often it occurs.
    auto taken = m_db.prepare(QStringLiteral("select 1 from TB_URL where Tag=? and Uniqid<>? and trim(outer_id2)=? "
                                             "and trim(outer_id2)<>'null'"));
    taken.bindAll(tag(), entry.uniqid, value);
    if (taken.step()) {
        m_prompter.warn(QStringLiteral("自定义商家编码失败,原因:") + quoted(value) + QStringLiteral("商家编码已存在."));
        return;
    }
    m_db.prepare(QStringLiteral("update TB_URL set outer_id=?, outer_id2=? where Uniqid=?"))
        .bindAll(value, value, entry.uniqid)
        .exec();
    UrlEntry changed = entry;
    changed.outerId = value;
    changed.outerId2 = value;
    m_model.setEntry(row, changed);
}

// ------------------------------------------------------------------- files

void UrlListConfig::importOuterIds()
{
    if (m_busy)
        return;
    const QString path = m_prompter.openFileName(QString(), kTextFilter);
    if (path.isEmpty())
        return;
    if (!m_prompter.askYesNo(QStringLiteral("导入后，将自动更改对应宝贝的主商家编码,是否继续?")))
        return;
    showPanel(QStringLiteral("正在处理中..."));
    try {
        const QStringList lines = ReadAnsiLines(path);
        if (lines.isEmpty() || (lines.size() == 1 && lines.first().trimmed().isEmpty())) {
            // This return skips the common ending, so the panel and m_busy must be released here.
            hidePanel();
            m_prompter.warn(QStringLiteral("没发现任何内容，请重新选择文件导入.(注：第一行为标题行.)"));
            return;
        }
        Transaction tx(m_db);
        auto st = m_db.prepare(QStringLiteral("update TB_URL set outer_id2=? where Tag=? and num_iid=?"));
        const QString count = QString::number(lines.size());
        try {
            for (int n = 1; n < lines.size(); ++n) {
                caption(QStringLiteral("正在处理中...(") + QString::number(n) + QLatin1Char('/') + count
                        + QLatin1Char(')'));
                // Leaving the loop this way still reaches the commit below, so lines handled
                // before the cancel stay applied.
                if (m_cancel)
                    break;
                const QString line = lines[n].trimmed();
                if (line.isEmpty())
                    continue;
                const qsizetype comma = line.indexOf(QLatin1Char(','));
                const QString outerId = comma < 0 ? QString() : line.left(comma).trimmed();
                const QString numIid =
                    comma < 0 ? QString() : line.mid(comma + 1).section(QLatin1Char(','), 0, 0).trimmed();
                if (!IsDecimalText(numIid)) {
                    hidePanel();
                    m_prompter.warn(QStringLiteral("导入被中断.") + kCrLf + QStringLiteral("原因:第 ")
                                    + QString::number(n) + QStringLiteral(" 行 数据非宝贝数字ID"));
                    break;
                }
                st.bindAll(outerId, tag(), numIid).exec();
            }
        } catch (const DbError &) {
            tx.commit(); // the lines before the failing one stay applied
            // Passes the error on to the outer handler, which closes the panel and shows the
            // reason.
            throw;
        }
        tx.commit();
        // Must come before loadList, which does nothing while m_busy is set. m_cancel is cleared
        // for a similar reason: a cancel meant for the import would otherwise cut the reload
        // short.
        hidePanel();
        m_prompter.inform(QStringLiteral("完成导入，请确认"));
        m_cancel = false;
        loadList();
    } catch (const FileError &e) {
        hidePanel();
        m_prompter.warn(QStringLiteral("导入失败.") + kCrLf + QStringLiteral("原因:请检查导入文件格式是否正确.") + kCrLf
                        + e.text());
    } catch (const DbError &e) {
        hidePanel();
        m_prompter.warn(QStringLiteral("导入失败.") + kCrLf + QStringLiteral("原因:请检查导入文件格式是否正确.") + kCrLf
                        + e.text());
    }
}

void UrlListConfig::saveImportTemplate()
{
    const QString path = m_prompter.saveFileName(QStringLiteral("下载导入模版"), kTextFilter,
                                                 QStringLiteral("商家编码导入模版.txt"), QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    try {
        // Only the title row, with the columns in the order importOuterIds reads them.
        WriteAnsiLines(path, {QStringLiteral("主商家编码,宝贝数字ID")});
    } catch (const FileError &e) {
        m_prompter.error(e.text(), QStringLiteral("提示"));
        return;
    }
    m_prompter.inform(QStringLiteral("下载完成，请确认."));
}

void UrlListConfig::exportSelected(const QList<int> &rows)
{
    ExportCsv(m_prompter, {QStringLiteral("导出"), QStringLiteral("urlExport"), {}, UrlListModel::UniqidColumn, {}},
              rows, [this](int row, int column) { return m_model.cellText(row, column); });
}

// Exports the rows now in the model, in their current sort order; entries kept out by the filters
// aren't included.
void UrlListConfig::exportList()
{
    ExportCsv(m_prompter,
              {QStringLiteral("导出"), QStringLiteral("sExport"), UrlListModel::visibleCaptions(),
               UrlListModel::UniqidColumn, QStringLiteral("完成导出列表数据,请确认")},
              RowRange(m_model.rowCount()), [this](int row, int column) { return m_model.cellText(row, column); });
}

// Values follow the order of rows, with no line break after the last one.
QString UrlListConfig::copyText(const QList<int> &rows, int column) const
{
    QStringList values;
    for (int row : rows)
        values << m_model.cellText(row, column);
    return values.join(kCrLf);
}

std::optional<UrlGroup> UrlListConfig::searchGroup()
{
    for (const UrlGroup &g : m_groups) {
        if (g.checked)
            return g;
    }
    m_prompter.warn(QStringLiteral("使用搜索添加宝贝链接地址(URL)前,请先选择组.(如果选择多组,将以第一个组为准)"));
    return std::nullopt;
}

} // namespace yq
