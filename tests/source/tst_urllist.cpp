/*
 * Runs the commands of UrlListConfig without a window, against an in-memory database and a
 * prompter that gives prepared answers and records what it was asked. A test enters rows in
 * TB_Groups and TB_URL through Fixture, opens a mode, loads the list and then calls commands with
 * row numbers of the loaded model. It checks the table, the cells shown and the prompts, since a
 * command may change any of them. Answers have to be queued before the command that asks for them.
 */
#include "source/UrlListConfig.h"
#include "store/Database.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Schema.h"
#include "ScriptedPrompter.h"
#include "store/TextCodec.h"

#include <QTemporaryDir>
#include <QTest>

#include "TestMain.h"

using namespace yq;

namespace {

// Config is built from the database and the prompter, so it has to stay the last member: members
// are constructed in this order and destroyed in the reverse one.
struct Fixture {
    std::unique_ptr<Database> db = Database::openMemory();
    ScriptedPrompter prompter;
    UrlListConfig config{*db, prompter};

    Fixture()
    {
        // Config has already been constructed at this point, so its constructor has to manage
        // without these tables.
        CreateBaseTables(*db);
        RunMigration(*db);
    }
    // Returns the Uniqid of the group of that name on the given side and creates it when missing.
    // The lookup comes first so that several entries can share a group without doubling it.
    qint64 group(int tag, const QString &name)
    {
        auto st = db->prepare(QStringLiteral("select Uniqid from TB_Groups where Tag=? and GroupName=?"));
        st.bindAll(tag, name);
        if (st.step())
            return st.int64(0);
        db->prepare(QStringLiteral("insert into TB_Groups (Tag, GroupName) values (?, ?)")).bindAll(tag, name).exec();
        return db->lastInsertRowId();
    }
    // Adds an entry, with its group if need be, and returns its Uniqid. The tests keep this id, as
    // the entry's row number depends on what the list shows.
    qint64 entry(int tag, const QString &groupName, const QString &numIid, const QString &title = {},
                 const QString &outerId = {}, const QString &outerId2 = {})
    {
        db->prepare(QStringLiteral("insert into TB_URL (Tag, uGroup, num_iid, title, detail_url, outer_id, outer_id2) "
                                   "values (?,?,?,?,?,?,?)"))
            .bindAll(tag, group(tag, groupName), numIid, title, QStringLiteral("http://item/") + numIid, outerId,
                     outerId2)
            .exec();
        // group() may insert a row too, but it runs as an argument, before exec(), so the last id
        // is that of the TB_URL row.
        return db->lastInsertRowId();
    }
    QString value(const QString &sql, qint64 id)
    {
        auto st = db->prepare(sql);
        st.bind(1, id);
        return st.step() ? st.text(0) : QStringLiteral("<none>");
    }
    QString outerId2(qint64 id) { return value(QStringLiteral("select outer_id2 from TB_URL where Uniqid=?"), id); }
    // Commands take row numbers, so an id is turned into one after loading; -1 means that the
    // filter hides the entry.
    int rowOf(qint64 id)
    {
        for (int r = 0; r < config.model().rowCount(); ++r) {
            if (config.model().entry(r).uniqid == id)
                return r;
        }
        return -1;
    }
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < config.model().rowCount(); ++r)
            out << config.model().cellText(r, c);
        return out;
    }
    // Tests that need a filter before loading call the two steps themselves.
    void openAndLoad(UrlListMode mode)
    {
        config.open(mode);
        config.loadList();
    }
};

// Has to be the exact name of the shipped group; group() would otherwise create a second one that
// the shipped filter does not tick.
const QString kDefault = QStringLiteral("默认组");

} // namespace

class TestUrlList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listShowsEffectiveOuterIdAndFollowsGroupFilter()
    {
        Fixture f;
        // The four entries cover a replacement of "null" (shown empty), one with blanks (shown as
        // C), a group that is not ticked, and the other side.
        f.entry(0, kDefault, QStringLiteral("1"), QStringLiteral("t1"), QStringLiteral("A"), QStringLiteral("null"));
        f.entry(0, kDefault, QStringLiteral("2"), QStringLiteral("t2"), QStringLiteral("B"), QStringLiteral(" C "));
        f.entry(0, QStringLiteral("二组"), QStringLiteral("3"), QStringLiteral("t3"), QStringLiteral("D"));
        f.entry(1, kDefault, QStringLiteral("4"), QStringLiteral("t4"), QStringLiteral("E"));

        // The shipped filter ticks the default group only.
        f.openAndLoad(UrlListMode::Source);
        QCOMPARE(f.column(UrlListModel::OuterIdColumn), QStringList({QStringLiteral(""), QStringLiteral("C")}));
        // The total of 3 counts the source entries of both groups; the target entry is in neither
        // number.
        QCOMPARE(f.config.statusText(), QStringLiteral(" 共 3 项  ,  当前显示2 项"));
        QVERIFY(f.config.model().tinted());

        // No group ticked: every group of the mode, none of the other side.
        f.config.setAllGroupsChecked(false);
        // The choice of groups is stored when it changes, before the list is loaded again.
        QCOMPARE(GetParameter(*f.db, nm::SourceGroup), QString());
        f.config.loadList();
        QCOMPARE(f.column(UrlListModel::NumIidColumn),
                 QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

        // The argument is a position in the group list, not the group's Uniqid; the stored filter
        // holds the name.
        f.config.setGroupChecked(1, true);
        QCOMPARE(GetParameter(*f.db, nm::SourceGroup), QStringLiteral("二组"));
        // The title is "t3", so the keyword must match without regard to case for the entry to
        // stay.
        f.config.setKeyword(QStringLiteral("T3"));
        f.config.loadList();
        QCOMPARE(f.column(UrlListModel::NumIidColumn), QStringList({QStringLiteral("3")}));
    }

    // Entries are compared by their effective outer id. Item 1 meets A on the other side; item 3
    // meets C, since the replacement stands for X here and for Z there. Item 2 with B is left.
    void onlyMissingHidesEntriesTheOtherSideHas()
    {
        Fixture f;
        f.entry(0, kDefault, QStringLiteral("1"), {}, QStringLiteral("A"));
        f.entry(0, kDefault, QStringLiteral("2"), {}, QStringLiteral("B"));
        f.entry(0, kDefault, QStringLiteral("3"), {}, QStringLiteral("X"), QStringLiteral("C"));
        f.entry(1, kDefault, QStringLiteral("9"), {}, QStringLiteral("A"));
        f.entry(1, kDefault, QStringLiteral("8"), {}, QStringLiteral("Z"), QStringLiteral("C"));
        f.config.open(UrlListMode::Source);
        f.config.setOnlyMissing(true);
        f.config.loadList();
        QCOMPARE(f.column(UrlListModel::NumIidColumn), QStringList({QStringLiteral("2")}));
    }

    void ticksAreSavedOnlyByTheSaveCommand()
    {
        Fixture f;
        const qint64 a = f.entry(0, kDefault, QStringLiteral("1"));
        const qint64 b = f.entry(0, kDefault, QStringLiteral("2"));
        f.openAndLoad(UrlListMode::Source);
        // Changes the loaded list alone; the table still has 0 until saveTicks() writes it.
        f.config.setTicked({f.rowOf(a)}, true);
        const QString tick = QStringLiteral("select bCheck from TB_URL where Uniqid=?");
        QCOMPARE(f.value(tick, a), QStringLiteral("0"));
        f.config.saveTicks();
        QCOMPARE(f.value(tick, a), QStringLiteral("1"));
        QCOMPARE(f.value(tick, b), QStringLiteral("0"));
        QCOMPARE(f.prompter.lastText(), QStringLiteral("保存配置下载源完成,请确认"));
    }

    void groupCommands()
    {
        Fixture f;
        f.entry(0, kDefault, QStringLiteral("1"));
        f.entry(0, QStringLiteral("二组"), QStringLiteral("2"));
        f.entry(0, QStringLiteral("三组"), QStringLiteral("3"));
        f.openAndLoad(UrlListMode::Source);

        // Three answers in turn: a name in use, an empty name and a new one. The first two are
        // refused with a message, the third is added at the end of the list.
        f.prompter.answerText(QStringLiteral("二组"));
        f.config.newGroup();
        QCOMPARE(f.prompter.lastText(), QStringLiteral("\"二组\"该组已存在,请重新输入组名."));
        f.prompter.answerText(QString());
        f.config.newGroup();
        QCOMPARE(f.prompter.lastText(), QStringLiteral("新建失败,组名不能为空."));
        f.prompter.answerText(QStringLiteral("四组"));
        f.config.newGroup();
        QCOMPARE(f.prompter.lastText(), QStringLiteral("新建组完成,请确认."));
        QCOMPARE(f.config.groups().last().name, QStringLiteral("四组"));

        // Deleting the ticked groups deletes their entries; the others stay.
        f.config.setAllGroupsChecked(false);
        // Positions 0 and 1 are the default group and 二组, which are the names the question must
        // list.
        f.config.setGroupChecked(0, true);
        f.config.setGroupChecked(1, true);
        f.prompter.answerYes();
        f.config.deleteGroup();
        // The last prompt is the message of completion, so the question is the one before it.
        const auto &asked = f.prompter.shown().at(f.prompter.shown().size() - 2);
        QCOMPARE(asked.text,
                 QStringLiteral("是否要删除所选组:\"默认组,二组\"\r\n\r\n注意:删除组将会删除该组下所有人员,是否继续?"));
        QCOMPARE(asked.kind, Prompter::Kind::Warning);
        QCOMPARE(f.prompter.lastText(), QStringLiteral("删除组完成,请确认."));
        QCOMPARE(f.db->scalar(QStringLiteral("select group_concat(num_iid) from TB_URL")).toString(),
                 QStringLiteral("3"));
        // 三组 and 四组 are left, the latter without entries.
        QCOMPARE(f.config.groups().size(), 2);
        // The test does not load again: deleteGroup() has refreshed the list, and with no ticked
        // group left it shows item 3, which the shipped filter had hidden.
        QCOMPARE(f.column(UrlListModel::NumIidColumn), QStringList({QStringLiteral("3")}));
    }

    void moveToGroup()
    {
        Fixture f;
        const qint64 a = f.entry(0, kDefault, QStringLiteral("1"));
        const qint64 target = f.group(0, QStringLiteral("二组"));
        f.openAndLoad(UrlListMode::Source);
        // An empty selection and a missing group are each refused with a message, before any
        // question is asked.
        QVERIFY(!f.config.canMove({}));
        QCOMPARE(f.prompter.lastText(), QStringLiteral("请选择要移动到组的项"));
        QVERIFY(!f.config.moveToGroup({0}, std::nullopt));
        QCOMPARE(f.prompter.lastText(), QStringLiteral("请选择组."));
        f.prompter.answerYes();
        // 1 is the position of 二组 in the group list; the table must get the group's Uniqid, which
        // is compared below.
        QVERIFY(f.config.moveToGroup({f.rowOf(a)}, 1));
        // The first two prompts are the refusals above, so mid(2) leaves the question and the
        // final message.
        QCOMPARE(f.prompter.texts().mid(2), QStringList({QStringLiteral("确定要将所选的 1 项移动到组\"二组\" 吗?"),
                                                         QStringLiteral("完成移动到组,共移动 1 项，请确认.")}));
        QCOMPARE(f.value(QStringLiteral("select uGroup from TB_URL where Uniqid=?"), a).toLongLong(), target);
    }

    void generatedOuterIdHasTenDigits()
    {
        Fixture f;
        // Inserted by hand to fix Uniqid at 7, from which the code is made. The row names group 1
        // without a call of group(), so it relies on the shipped default group.
        f.db->exec(QStringLiteral("insert into TB_URL (Uniqid, Tag, uGroup, num_iid) values (7, 0, 1, '77')"));
        f.openAndLoad(UrlListMode::Source);
        f.config.generateOuterIds({0});
        QCOMPARE(f.prompter.texts().first(), QStringLiteral("是否要将选中的 1 个项批量生成主商家编码?"));
        // The Uniqid is filled up with zeros to ten digits behind "QZ": 7 becomes 0000000007.
        QCOMPARE(f.outerId2(7), QStringLiteral("QZ0000000007"));
        QCOMPARE(f.column(0), QStringList({QStringLiteral("QZ0000000007")}));
    }

    void cutFromTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("code");
        // The blanks beside the Chinese words are not part of the code, while the hyphen between
        // letters and digits is.
        QTest::newRow("chinese after the code") << "春装 ABC-12 新款"
                                                << "ABC-12";
        QTest::newRow("joined to chinese on the left") << "新款AB12"
                                                       << "AB12";
        // Slash, underscore, blank and hyphen all stay when letters or digits follow, so this is
        // one code and not several.
        QTest::newRow("separators kept inside") << "女装 K/2_3 4-5"
                                                << "K/2_3 4-5";
        QTest::newRow("trailing separators skipped") << "连衣裙X9--"
                                                     << "X9";
        // A separator alone makes no code, so the result is empty.
        QTest::newRow("no letter or digit") << "春装 - 新款"
                                            << "";
    }

    void cutFromTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, code);
        QCOMPARE(CutCodeFromTitle(title), code);
    }

    void outerIdCommandsPatchTheRow()
    {
        Fixture f;
        // The item number has blanks around it and the title equals that of the source entry
        // below; later steps depend on both.
        const qint64 a = f.entry(1, kDefault, QStringLiteral(" 42 "), QStringLiteral("裙子 Q-1"), QStringLiteral("O"));
        f.entry(0, kDefault, QStringLiteral("5"), QStringLiteral("裙子 Q-1"), {}, QStringLiteral(" S1 "));
        f.openAndLoad(UrlListMode::Target);
        QVERIFY(!f.config.model().tinted());
        const int row = f.rowOf(a);

        // With nothing selected the command only tells the user so.
        f.config.cutOuterIdsFromTitle({});
        QCOMPARE(f.prompter.lastText(), QStringLiteral("请选择要处理的项"));
        f.config.cutOuterIdsFromTitle({row});
        QCOMPARE(f.outerId2(a), QStringLiteral("Q-1"));
        // The cell shows the new code without another load, which also keeps row valid for the
        // next commands.
        QCOMPARE(f.config.model().cellText(row, 0), QStringLiteral("Q-1"));

        f.config.numIidsAsOuterIds({row});
        // The blanks of the stored number " 42 " are removed.
        QCOMPARE(f.outerId2(a), QStringLiteral("42"));
        f.config.setOuterIdsNull({row});
        QCOMPARE(f.outerId2(a), QStringLiteral("null"));
        // The table holds the text "null", but the list shows the effective code, which is empty.
        QCOMPARE(f.config.model().cellText(row, 0), QString());

        // The source entry with the same title is found, and its replacement " S1 " is taken
        // without blanks.
        f.config.outerIdsFromSourceTitle({row});
        QCOMPARE(f.outerId2(a), QStringLiteral("S1"));

        f.config.clearOuterIds({f.rowOf(a)});
        // The question is the last prompt, so no message follows the clearing. It quotes the
        // stored address, whose trailing blank gives the two spaces.
        QCOMPARE(f.prompter.shown().at(f.prompter.shown().size() - 1).text,
                 QStringLiteral("是否要对: http://item/ 42  进行 \"清除商家编码\" 操作?"));
        // In SQLite, joining with NULL gives NULL, so "|" proves that both columns hold empty
        // strings.
        QCOMPARE(f.value(QStringLiteral("select outer_id || '|' || outer_id2 from TB_URL where Uniqid=?"), a),
                 QStringLiteral("|"));
    }

    void customOuterIdMustBeUnique_data()
    {
        QTest::addColumn<QString>("otherOuterId");
        QTest::addColumn<QString>("otherOuterId2");
        QTest::addColumn<bool>("accepted");
        // K1 is refused only where another entry of the same side has it as its replacement. The
        // plain outer id of another entry does not count, nor does the target entry with K1 that
        // every row has.
        QTest::newRow("another replacement") << "X"
                                             << "K1" << false;
        QTest::newRow("another plain outer id") << "K1"
                                                << "" << true;
        QTest::newRow("other side's replacement") << ""
                                                  << "" << true;
    }

    void customOuterIdMustBeUnique()
    {
        QFETCH(QString, otherOuterId);
        QFETCH(QString, otherOuterId2);
        QFETCH(bool, accepted);
        Fixture f;
        const qint64 a = f.entry(0, kDefault, QStringLiteral("1"), {}, QStringLiteral("OLD"));
        f.entry(0, kDefault, QStringLiteral("2"), {}, otherOuterId, otherOuterId2);
        f.entry(1, kDefault, QStringLiteral("3"), {}, {}, QStringLiteral("K1"));
        f.openAndLoad(UrlListMode::Source);

        // Entered with blanks, compared and stored without them.
        f.prompter.answerText(QStringLiteral(" K1 "));
        f.config.customOuterId(f.rowOf(a));
        QCOMPARE(f.prompter.shown().first().title, QStringLiteral("自定义商家编码 URL:http://item/1"));
        if (accepted) {
            // On success the input itself is the single prompt; no message follows.
            QCOMPARE(f.prompter.shown().size(), 1);
            // Unlike the commands that set the replacement alone, this one writes the code to both
            // columns, so OLD is gone.
            QCOMPARE(f.value(QStringLiteral("select outer_id || '|' || outer_id2 from TB_URL where Uniqid=?"), a),
                     QStringLiteral("K1|K1"));
            QCOMPARE(f.config.model().cellText(f.rowOf(a), 0), QStringLiteral("K1"));
        } else {
            QCOMPARE(f.prompter.lastText(), QStringLiteral("自定义商家编码失败,原因:\"K1\"商家编码已存在."));
            QCOMPARE(f.outerId2(a), QString());
        }
    }

    void importStopsAtALineWithoutItemNumber()
    {
        Fixture f;
        const qint64 a = f.entry(0, kDefault, QStringLiteral("100"));
        const qint64 b = f.entry(0, kDefault, QStringLiteral("300"));
        const qint64 t = f.entry(1, kDefault, QStringLiteral("100"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ids.csv"));
        // After the captions come a good line with a surplus column, an empty line, a line without
        // item number and one more good line.
        WriteAnsiLines(path, {QStringLiteral("主商家编码,宝贝数字ID"), QStringLiteral("编码1,100,x"), QString(),
                              QStringLiteral("A1,,5"), QStringLiteral("X3,300")});
        f.openAndLoad(UrlListMode::Source);
        f.prompter.answerFile(path);
        f.config.importOuterIds();
        // The line reported is 3: captions are not counted, but the skipped empty line is. The
        // message of completion follows even after the import was broken off.
        QCOMPARE(f.prompter.texts(), QStringList({QStringLiteral("导入后，将自动更改对应宝贝的主商家编码,是否继续?"),
                                                  QStringLiteral("导入被中断.\r\n原因:第 3 行 数据非宝贝数字ID"),
                                                  QStringLiteral("完成导入，请确认")}));
        // What was imported before the break stays, item 300 behind it is not reached, and the
        // target entry with the same number 100 is left alone.
        QCOMPARE(f.outerId2(a), QStringLiteral("编码1"));
        QCOMPARE(f.outerId2(b), QString());
        QCOMPARE(f.outerId2(t), QString());
        // The busy state must end after a broken import too.
        QVERIFY(!f.config.busy());
    }

    void templateAndExportFiles()
    {
        Fixture f;
        f.entry(0, kDefault, QStringLiteral("1"), QStringLiteral("标题"), QStringLiteral("A"));
        // Fixture::entry leaves these two columns unset, and the export prints both; "onsale"
        // comes out as 销售中.
        f.db->exec(QStringLiteral("update TB_URL set approve_status='onsale', nick='店'"));
        f.openAndLoad(UrlListMode::Source);
        QTemporaryDir dir;
        f.prompter.answerFile(dir.filePath(QStringLiteral("t.txt")));
        f.config.saveImportTemplate();
        QCOMPARE(ReadAnsiLines(dir.filePath(QStringLiteral("t.txt"))),
                 QStringList({QStringLiteral("主商家编码,宝贝数字ID")}));
        QCOMPARE(f.prompter.lastText(), QStringLiteral("下载完成，请确认."));

        f.prompter.answerFile(dir.filePath(QStringLiteral("l.csv")));
        f.config.exportList();
        QCOMPARE(ReadAnsiLines(dir.filePath(QStringLiteral("l.csv"))),
                 QStringList({QStringLiteral("主商家编码,宝贝数字ID,宝贝名称,宝贝链接地址(URL),宝贝状态,卖家昵称"),
                              QStringLiteral("A,1,标题,http://item/1,销售中,店")}));
        QCOMPARE(f.prompter.lastText(), QStringLiteral("完成导出列表数据,请确认"));
        // The two exports propose different file names, which is how the test tells them apart.
        QVERIFY(f.prompter.proposedNames().last().startsWith(QStringLiteral("sExport")));

        // The selected rows: no captions line and no final message.
        const int shown = int(f.prompter.texts().size());
        f.prompter.answerFile(dir.filePath(QStringLiteral("s.csv")));
        f.config.exportSelected({0});
        QCOMPARE(ReadAnsiLines(dir.filePath(QStringLiteral("s.csv"))),
                 QStringList({QStringLiteral("A,1,标题,http://item/1,销售中,店")}));
        // The count of prompts is unchanged, so the export of selected rows ended without a
        // message.
        QCOMPARE(f.prompter.texts().size(), shown);
        QVERIFY(f.prompter.proposedNames().last().startsWith(QStringLiteral("urlExport")));
    }
};

YQ_REGISTER_TEST(TestUrlList)
#include "tst_urllist.moc"
