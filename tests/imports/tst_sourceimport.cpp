// The CSV imports: the price and stock lists and the two TB_Source forms,
// from small fixture files (GBK bytes, line ends, title lines, blank and bad
// lines), their messages, cancel, refusals and the templates.

#include "FakeShell.h"
#include "ImportsFixture.h"
#include "PassTurns.h"
#include "TestMain.h"

#include "source/SourceImport.h"
#include "store/TextCodec.h"

#include <QTest>

using namespace yq;
using namespace importstest;

// Runs SourceImport on small files and compares the table rows, the messages and the panel
// captions with what is expected. ImportRun puts one OLD row into each of the three tables, so the
// rows left afterwards tell a replacing import from an appending one and from one undone or
// refused. The prompter's answers and the panel's hooks must be set before run(), which returns
// when the import is over. The table of importFile_data serves two tests, which pass different
// block sizes to checkImport. Declaring the format as a metatype lets it be a column of such
// tables.
Q_DECLARE_METATYPE(yq::ImportFormat)

namespace {

// Opens the text of a failed import; the number of rows kept and the error follow it. checkImport
// also tells an expected warning from an expected information message by this prefix.
const QString kFailed = QStringLiteral("导入失败请检查csv文件内容是否正确.\r\n其中 ");

// Block sizes that cut the fixture files everywhere: inside multi-byte
// characters, between CR and LF, inside a title line.
const QList<int> kSmallBlocks{1, 2, 3, 5, 7};

// The base fixture is built before these members, so the importer and the shell can take its
// database, prompter and panel.
struct ImportRun : Fixture {
    SourceImport importer{*db, prompter, panel};
    test::FakeShell shell{panel};

    // Read back through rows(), the seeds are "OLD|9" for prices, "OLD|||||1" for stock and
    // "OLD||||1" for TB_Source.
    ImportRun()
    {
        addPrice(QStringLiteral("OLD"), 9);
        addStock(QStringLiteral("OLD"), {}, {}, {}, {}, 1);
        db->exec(QStringLiteral("insert into TB_Source (outer_id, num) values ('OLD', 1)"));
        importer.setShell(&shell);
    }
    // Both source forms write to TB_Source, so they share the default branch.
    QStringList rows(ImportFormat format) const
    {
        switch (format) {
        case ImportFormat::PriceList: return priceRows();
        case ImportFormat::StockList: return stockRows();
        default: return sourceRows();
        }
    }
};

} // namespace

// Qt Test runs the private slots as tests; checkImport stands outside that section because it is a
// helper that needs a block size.
class TestSourceImport : public QObject
{
    Q_OBJECT
    void checkImport(int blockBytes);
private Q_SLOTS:
    // The rows column is the whole table after the run, not just what was added: OLD appears in it
    // when append is set, and for the source forms whatever the options say.
    void importFile_data()
    {
        QTest::addColumn<ImportFormat>("format");
        QTest::addColumn<bool>("hasTitle");
        QTest::addColumn<bool>("append");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("message");

        const QByteArray priceTitle = EncodeAnsi(QStringLiteral("主商家编码(或SKU商家编码),价格"));
        const QByteArray stockTitle = EncodeAnsi(QStringLiteral("主商家编码,颜色,SKU(尺码),SKU商家编码,货号,数量"));
        // "\xBA\xEC" is 红 in GBK.
        QTest::newRow("price, GBK, CR LF, title")
            << ImportFormat::PriceList << true << false << priceTitle + "\r\nA1,12.50\r\n\xBA\xEC,30\r\n"
            << QStringList{QStringLiteral("A1|12.5"), QStringLiteral("红|30")}
            << QStringLiteral("导入商品价格数据,请确认. 共 2 项");
        // An empty import is still a success, and it replaces: OLD is gone although nothing came
        // in.
        QTest::newRow("price, only the title line")
            << ImportFormat::PriceList << true << false << priceTitle + "\r\n"
            << QStringList{} << QStringLiteral("导入商品价格数据,请确认. 共 0 项");
        QTest::newRow("price, trailing comma stops")
            << ImportFormat::PriceList << true << false << QByteArray("T,P\r\nA1,1\r\nB2,30,\r\nC3,4\r\n")
            << QStringList{QStringLiteral("A1|1")}
            << kFailed + QStringLiteral("1 项已被导入.ERROR:第 3 行有 3 个字段, 应为 2 个: B2,30,");
        // A line of blanks and tabs is skipped in a price list and not counted, hence 4. Prices
        // are rounded to four decimals: 0.00005 becomes 0.0001 and 1.23456 becomes 1.2346. The
        // last line needs no line end.
        QTest::newRow("price, blank line skipped, append, four decimals")
            << ImportFormat::PriceList << true << true
            << QByteArray("T,P\r\nA1,1\r\n  \t \r\nB2,-2.5\r\nC3,0.00005\r\nD4,1.23456")
            << QStringList{QStringLiteral("OLD|9"), QStringLiteral("A1|1"), QStringLiteral("B2|-2.5"),
                           QStringLiteral("C3|0.0001"), QStringLiteral("D4|1.2346")}
            << QStringLiteral("导入商品价格数据,请确认. 共 4 项");
        // The leading 12.5 is not taken for the price; the whole field has to be a number. OLD is
        // gone even though no row came in, since a bad line does not bring back the deleted rows.
        QTest::newRow("price, text in the price field")
            << ImportFormat::PriceList << false << false << EncodeAnsi(QStringLiteral("A1,12.5元")) << QStringList{}
            << kFailed + QStringLiteral("0 项已被导入.ERROR:第 1 行的价格\"12.5元\"不是有效的数字");
        // 红 comes back intact only if the text is decoded as UTF-8 instead of GBK.
        QTest::newRow("price, UTF-8 with byte order mark")
            << ImportFormat::PriceList << true << false
            << QByteArray("\xEF\xBB\xBF") + QStringLiteral("主商家编码,价格\r\n红,5").toUtf8()
            << QStringList{QStringLiteral("红|5")} << QStringLiteral("导入商品价格数据,请确认. 共 1 项");
        QTest::newRow("stock, UTF-8 without byte order mark")
            << ImportFormat::StockList << true << false
            << QStringLiteral("主商家编码,颜色,SKU(尺码),SKU商家编码,货号,数量\nA1,黑色,S,,H1,3\n").toUtf8()
            << QStringList{QStringLiteral("A1|黑色|S||H1|3")} << QStringLiteral("导入商品库存数据,请确认. 共 1 项");
        // With the title option off the template's first line is data: it has the right six
        // fields, but its last one, 数量, is no number, so the import ends before the A1 row.
        QTest::newRow("stock, template line without the title box")
            << ImportFormat::StockList << false << false << stockTitle + "\r\nA1,R,S,,H1,3\r\n"
            << QStringList{} << kFailed + QStringLiteral("0 项已被导入.ERROR:第 1 行的数量\"数量\"不是有效的数字");
        // Text fields keep their quotes and blanks, as " M " shows, while the quantity " 7 " is
        // still read as 7.
        QTest::newRow("stock, CR line ends, quotes and blanks kept")
            << ImportFormat::StockList << true << false
            << stockTitle + "\r'A1',\"\xBA\xEC\",S,A1-S,H1,-3\rA2,W, M ,,H2, 7 \r"
            << QStringList{QStringLiteral("'A1'|\"红\"|S|A1-S|H1|-3"), QStringLiteral("A2|W| M ||H2|7")}
            << QStringLiteral("导入商品库存数据,请确认. 共 2 项");
        // Only the quantity may be read this way here: the empty field becomes 0 and the line
        // still has its six fields.
        QTest::newRow("stock, empty quantity reads as 0")
            << ImportFormat::StockList << false << true << QByteArray("A1,R,S,A1-S,H1,\n")
            << QStringList{QStringLiteral("OLD|||||1"), QStringLiteral("A1|R|S|A1-S|H1|0")}
            << QStringLiteral("导入商品库存数据,请确认. 共 1 项");
        // 12.5 is refused, not rounded, because a quantity has to be whole. The A1 row before it
        // stays.
        QTest::newRow("stock, decimal quantity stops")
            << ImportFormat::StockList << false << true << QByteArray("A1,R,S,,H1,4\nA2,R,S,,H1,12.5\n")
            << QStringList{QStringLiteral("OLD|||||1"), QStringLiteral("A1|R|S||H1|4")}
            << kFailed + QStringLiteral("1 项已被导入.ERROR:第 2 行的数量\"12.5\"不是有效的数字");
        // The options have no effect on the source forms: hasTitle is true, yet the first line is
        // imported, and append is false, yet OLD stays. A blank line is not skipped either; it
        // counts as one empty field, so the text after the last colon is empty.
        QTest::newRow("source rows, blank line stops")
            << ImportFormat::SourceByColorSize << true << false << QByteArray("A1,R,S,3\r\n\r\nA2,W,M,4\r\n")
            << QStringList{QStringLiteral("OLD||||1"), QStringLiteral("A1|R|S||3")}
            << kFailed + QStringLiteral("1 项已被导入.ERROR:第 2 行有 1 个字段, 应为 4 个: ");
        // This form fills the SKU outer id and the number and leaves the three fields before them
        // empty. Negative numbers are accepted.
        QTest::newRow("source rows by SKU outer id, first line imported")
            << ImportFormat::SourceBySkuOuterId << true << false << QByteArray("A1-S,5\r\nA1-M,-6")
            << QStringList{QStringLiteral("OLD||||1"), QStringLiteral("|||A1-S|5"), QStringLiteral("|||A1-M|-6")}
            << QStringLiteral("导入源宝贝库存数据完成,请确认. 共 2 项");
        // Quotes mean nothing: a comma between them splits the field, and a
        // line break between them ends the line.
        QTest::newRow("stock, quoted line break ends the line")
            << ImportFormat::StockList << true << false
            << stockTitle + "\r\nA1,\"\xBA\xEC,\xBA\xEC\",S,,H1,3\r\nA2,\"\xBA\xEC\r\n\xBA\xEC\",S,,H2,4\r\n"
            << QStringList{}
            << kFailed + QStringLiteral("0 项已被导入.ERROR:第 2 行有 7 个字段, 应为 6 个: A1,\"红,红\",S,,H1,3");
        QTest::newRow("stock, quoted line break after a good line")
            << ImportFormat::StockList << true << false
            << stockTitle + "\nA1,\"\xBA\xEC\",S,,H1,3\nA2,\"\xBA\xEC\n\xBA\xEC\",S,,H2,4\n"
            << QStringList{QStringLiteral("A1|\"红\"|S||H1|3")}
            << kFailed + QStringLiteral("1 项已被导入.ERROR:第 3 行有 2 个字段, 应为 6 个: A2,\"红");
        // GB18030 beyond GBK (four bytes), an unknown byte, mixed line ends.
        QTest::newRow("price, four-byte characters, a bad byte, mixed line ends")
            << ImportFormat::PriceList << false << false
            << EncodeAnsi(QStringLiteral("\U00020000甲,1\r"))
                   + "\x80"
                     "B,2\n\r\nC\xBA\xEC,3\r\n\rD,4"
            << QStringList{QStringLiteral("\U00020000甲|1"), QStringLiteral("\uFFFDB|2"), QStringLiteral("C红|3"),
                           QStringLiteral("D|4")}
            << QStringLiteral("导入商品价格数据,请确认. 共 4 项");
        QTest::newRow("source rows, line count with blank lines and CR LF")
            << ImportFormat::SourceBySkuOuterId << true << false << QByteArray("A1-S,5\r\n\r\n")
            << QStringList{QStringLiteral("OLD||||1"), QStringLiteral("|||A1-S|5")}
            << kFailed + QStringLiteral("1 项已被导入.ERROR:第 2 行有 1 个字段, 应为 2 个: ");
    }
    // 0 leaves the block size setting untouched, so the import uses its default.
    void importFile() { checkImport(0); }

    // The file is read in blocks; where they cut it changes nothing.
    void importFileInSmallBlocks_data() { importFile_data(); }
    // checkImport builds a new ImportRun on every call, so no block size sees the rows of another.
    void importFileInSmallBlocks()
    {
        for (int block : kSmallBlocks)
            checkImport(block);
    }

    void sourceImportCountsEveryLineWhateverTheBlockSize()
    {
        // 200 lines of 1 to 3 bytes' line ends, the last without one.
        QByteArray bytes;
        for (int line = 1; line <= 200; ++line)
            bytes += "S" + QByteArray::number(line) + ",1"
                     + (line == 200     ? ""
                        : line % 3 == 0 ? "\r\n"
                        : line % 3 == 1 ? "\n"
                                        : "\r");
        for (int block : QList<int>{0, 1, 2, 4, 64}) {
            ImportRun f;
            if (block > 0)
                Settings::instance().overrideValue(kImportBlockBytes, QString::number(block));
            f.prompter.answerFile(f.writeFile(QStringLiteral("in.csv"), bytes));
            f.importer.run(ImportFormat::SourceBySkuOuterId);
            QCOMPARE(f.prompter.lastText(), QStringLiteral("导入源宝贝库存数据完成,请确认. 共 200 项"));
            // The 200 imported rows and OLD, which a source import leaves in place.
            QCOMPARE(f.sourceRows().size(), 201);
            // The last line has no line end, so its row appears only if the rest after the final
            // block is imported too.
            QCOMPARE(f.sourceRows().last(), QStringLiteral("|||S200|1"));
        }
    }

    // Long files go in by batches; a bad line or a row the database refuses
    // still stops the import at its own line, with every row before it kept.
    void failureInLongFile_data()
    {
        QTest::addColumn<bool>("refusedByDatabase");
        QTest::addColumn<int>("badLine");
        QTest::addColumn<QString>("error");
        QTest::newRow("bad line after two batches")
            << false << 150 << QStringLiteral("第 150 行有 1 个字段, 应为 2 个: X");
        QTest::newRow("row refused inside a batch") << true << 100 << QStringLiteral("第 100 行: refused");
    }
    void failureInLongFile()
    {
        QFETCH(bool, refusedByDatabase);
        QFETCH(int, badLine);
        QFETCH(QString, error);
        ImportRun f;
        QByteArray bytes = "T,P\r\n";
        for (int line = 2; line <= 300; ++line) {
            if (line == badLine)
                bytes += refusedByDatabase ? "BAD,1\r\n" : "X\r\n";
            else
                bytes += "A" + QByteArray::number(line) + "," + QByteArray::number(line) + "\r\n";
        }
        // The trigger makes SQLite fail the insert of BAD with the text "refused", which the
        // message must pass on. It is there in both cases, but the badly split line never gets as
        // far as an insert.
        f.db->exec(QStringLiteral("create trigger refuse before insert on TB_Source_Price when new.outer_id='BAD' "
                                  "begin select raise(abort, 'refused'); end"));
        f.prompter.answerFile(f.writeFile(QStringLiteral("long.csv"), bytes));
        f.importer.run(ImportFormat::PriceList, {true, false});
        const QStringList rows = f.priceRows();
        QCOMPARE(rows.size(), badLine - 2);
        QCOMPARE(rows.first(), QStringLiteral("A2|2"));
        QCOMPARE(rows.last(), QStringLiteral("A%1|%1").arg(badLine - 1));
        QCOMPARE(f.prompter.lastText(),
                 kFailed + QString::number(badLine - 2) + QStringLiteral(" 项已被导入.ERROR:") + error);
    }

    void questionAndCaptions_data()
    {
        QTest::addColumn<ImportFormat>("format");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("caption");
        QTest::newRow("price") << ImportFormat::PriceList << QStringLiteral("请确认是否要从文件导入商品价格数据?")
                               << QStringLiteral("正在从文件导入商品价格数据...");
        QTest::newRow("stock") << ImportFormat::StockList << QStringLiteral("请确认是否要从文件导入商品库存数据?")
                               << QStringLiteral("正在从文件导入商品库存数据...");
        QTest::newRow("source") << ImportFormat::SourceBySkuOuterId
                                << QStringLiteral("请确认是否要从文件导入源宝贝库存数据?")
                                << QStringLiteral("正在从文件导入源宝贝库存数据...");
    }
    void questionAndCaptions()
    {
        QFETCH(ImportFormat, format);
        QFETCH(QString, question);
        QFETCH(QString, caption);
        ImportRun f;
        f.prompter.answerFile(f.writeFile(QStringLiteral("in.csv"), "x,1\r\ny,2\r\nz,3\r\n"));
        f.importer.run(format, {false, true});
        QCOMPARE(f.prompter.shown().first().text, question);
        QCOMPARE(f.prompter.shown().first().kind, Prompter::Kind::Question);
        QCOMPARE(f.panel.captions.value(0), caption);
        // The count caption already has the total of three lines while the first one is being
        // handled.
        QCOMPARE(f.panel.captions.value(1), caption + QStringLiteral("(1/3)"));
    }

    // Cancel on the panel undoes the import, the deletion of the old rows included.
    void cancelUndoesImport()
    {
        ImportRun f;
        // The opening caption ends in dots and the counting ones in a bracket, so the panel is
        // hidden at the first count, once the import is under way. Hiding the panel is what the
        // importer takes as a cancel.
        f.panel.onCaption = [&p = f.panel](const QString &caption) {
            if (caption.endsWith(QLatin1Char(')')))
                p.visible = false;
        };
        f.prompter.answerFile(f.writeFile(QStringLiteral("in.csv"), "T\r\nA1,R,S,,H1,3\r\n"));
        f.importer.run(ImportFormat::StockList, {true, false});
        QCOMPARE(f.stockRows(), QStringList{QStringLiteral("OLD|||||1")});
        // A cancelled import ends without a result message; the question is the one text shown.
        QCOMPARE(f.prompter.texts(), QStringList{QStringLiteral("请确认是否要从文件导入商品库存数据?")});
    }

    // The window's events run between two captions as well: a cancel pressed
    // in such a turn undoes the import, with no caption after the first count.
    void cancelNoticedBetweenCaptions()
    {
        ImportRun f;
        QByteArray bytes = "T\r\n";
        // With the title these make 3001 lines, the total in the expected caption, and leave the
        // import plenty to do when the cancel comes.
        for (int i = 0; i < 3000; ++i)
            bytes += "A" + QByteArray::number(i) + ",R,S,,H1,3\r\n";
        f.prompter.answerFile(f.writeFile(QStringLiteral("in.csv"), bytes));
        // The events at every look, no caption after the first.
        const test::ScopedPassPaces paces(0, 1000000000);
        test::EventTurns turns;
        // Turns are counted from the first count caption, where start() is called below, so the
        // third one falls inside the pass over the lines.
        turns.onTurn = [&p = f.panel](int turn) {
            if (turn == 3)
                p.visible = false;
        };
        f.panel.onCaption = [&turns](const QString &caption) {
            if (caption.endsWith(QLatin1Char(')')))
                turns.start();
        };
        f.importer.run(ImportFormat::StockList, {true, false});
        turns.stop();
        const QString caption = QStringLiteral("正在从文件导入商品库存数据...");
        // The list is compared whole: one more count caption would mean that the cancel was
        // noticed late or that the pace was not kept.
        QCOMPARE(f.panel.captions, (QStringList{caption, caption + QStringLiteral("(1/3001)")}));
        QCOMPARE(f.stockRows(), QStringList{QStringLiteral("OLD|||||1")});
        QCOMPARE(f.prompter.texts(), QStringList{QStringLiteral("请确认是否要从文件导入商品库存数据?")});
    }

    // Append is off, so the old prices are due for deletion; OLD survives because the file has to
    // be readable before anything is removed.
    void unreadableFileDeletesNothing()
    {
        ImportRun f;
        f.prompter.answerFile(f.dir.filePath(QStringLiteral("missing.csv")));
        f.importer.run(ImportFormat::PriceList, {true, false});
        QVERIFY2(f.prompter.lastText().startsWith(kFailed + QStringLiteral("0 项已被导入.ERROR:无法读取文件")),
                 qPrintable(f.prompter.lastText()));
        QCOMPARE(f.priceRows(), QStringList{QStringLiteral("OLD|9")});
    }

    void refusals_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::newRow("panel showing") << 0;
        QTest::newRow("open dialog cancelled") << 1;
        QTest::newRow("answered No") << 2;
    }
    void refusals()
    {
        QFETCH(int, scenario);
        ImportRun f;
        const QString path = f.writeFile(QStringLiteral("in.csv"), "A1,1\r\n");
        // The file answer is scripted here as well, so the panel already showing is the one thing
        // that can stop the import.
        if (scenario == 0) {
            f.panel.visible = true;
            f.prompter.answerFile(path);
        } else if (scenario == 1) {
            f.prompter.answerFile(QString());
        } else {
            f.prompter.answerFile(path);
            f.prompter.answerNo();
        }
        f.importer.run(ImportFormat::PriceList, {false, false});
        QCOMPARE(f.priceRows(), QStringList{QStringLiteral("OLD|9")});
        QCOMPARE(f.panel.shows, 0);
        // The file is chosen before the question is asked, so a cancelled dialog leaves no text
        // and only the answer No follows a question.
        QCOMPARE(f.prompter.texts().size(), scenario == 2 ? 1 : 0);
    }

    // A row the database refuses at the end of a block, where the rows read
    // so far go in one by one.
    void refusedRowAtTheEndOfABlock()
    {
        ImportRun f;
        // With their line ends the first three lines take 5, 6 and 7 bytes, so 16 bytes end right
        // behind "BAD,2" and its CR LF falls into the next block.
        Settings::instance().overrideValue(kImportBlockBytes, QStringLiteral("16"));
        f.db->exec(QStringLiteral("create trigger refuse before insert on TB_Source_Price when new.outer_id='BAD' "
                                  "begin select raise(abort, 'refused'); end"));
        f.prompter.answerFile(f.writeFile(QStringLiteral("in.csv"), "T,P\r\nA1,1\r\nBAD,2\r\nC3,3\r\n"));
        f.importer.run(ImportFormat::PriceList, {true, false});
        QCOMPARE(f.priceRows(), QStringList{QStringLiteral("A1|1")});
        QCOMPARE(f.prompter.lastText(), kFailed + QStringLiteral("1 项已被导入.ERROR:第 3 行: refused"));
    }

    void templates_data()
    {
        QTest::addColumn<ImportFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        QTest::newRow("price") << ImportFormat::PriceList << QStringLiteral("导入商品价格模版.csv")
                               << QStringLiteral("主商家编码(或SKU商家编码),价格");
        QTest::newRow("stock") << ImportFormat::StockList << QStringLiteral("导入商品库存模版.csv")
                               << QStringLiteral("主商家编码,颜色,SKU(尺码),SKU商家编码,货号,数量");
    }
    // Saving a template needs neither seeded rows nor a shell, so the plain Fixture is enough and
    // setShell is not called.
    void templates()
    {
        QFETCH(ImportFormat, format);
        QFETCH(QString, name);
        QFETCH(QString, line);
        Fixture f;
        SourceImport importer(*f.db, f.prompter, f.panel);
        const QString path = f.writeFile(QStringLiteral("t.csv"), "old content that is longer");
        f.prompter.answerFile(path);
        importer.saveTemplate(format);
        QCOMPARE(f.prompter.proposedNames(), QStringList{name});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The whole file is compared, so nothing of the earlier content may remain. The line is
        // written in the ANSI encoding and is the same title that the import tests skip.
        QCOMPARE(file.readAll(), EncodeAnsi(line) + "\r\n");
    }
};

// QFETCH reads the current data row of the running test, so any test calling this needs the
// columns of importFile_data.
void TestSourceImport::checkImport(int blockBytes)
{
    QFETCH(ImportFormat, format);
    QFETCH(bool, hasTitle);
    QFETCH(bool, append);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(QString, message);

    ImportRun f;
    if (blockBytes > 0)
        Settings::instance().overrideValue(kImportBlockBytes, QString::number(blockBytes));
    int reloads = 0;
    int sourceChanges = 0;
    // The first hook is expected once after every run, failed ones included, since those may have
    // changed the table too. The second is expected for the two source forms only.
    f.importer.setHooks(format, {[&reloads] { ++reloads; }, [&sourceChanges] { ++sourceChanges; }});
    f.prompter.answerFile(f.writeFile(QStringLiteral("in.csv"), bytes));
    f.importer.run(format, {hasTitle, append});

    // Several block sizes run under one data row, so its name alone would not tell which of them
    // failed.
    const QString block = QStringLiteral("block %1").arg(blockBytes);
    QVERIFY2(f.rows(format) == rows,
             qPrintable(block + QLatin1String(": ") + f.rows(format).join(QLatin1String(" / "))));
    // The question and the result: exactly one message closes the import, whether it succeeded or
    // stopped.
    QCOMPARE(f.prompter.texts().size(), 2);
    QVERIFY2(f.prompter.lastText() == message, qPrintable(block + QLatin1String(": ") + f.prompter.lastText()));
    QCOMPARE(f.prompter.shown().last().kind,
             message.startsWith(kFailed) ? Prompter::Kind::Warning : Prompter::Kind::Information);
    QVERIFY(!f.panel.visible);
    QCOMPARE(reloads, 1);
    QCOMPARE(sourceChanges, format == ImportFormat::PriceList || format == ImportFormat::StockList ? 0 : 1);
}

YQ_REGISTER_TEST(TestSourceImport)
#include "tst_sourceimport.moc"
