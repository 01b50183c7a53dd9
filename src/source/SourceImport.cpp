/*
 * Reads a text file of comma-separated rows into one of the source tables and tells the user how
 * it ended. SourceImport::run() asks for the file, shows the panel and calls ImportFile(), which
 * takes table, columns and field types from a layout chosen by the format. An ImportFileReader
 * first counts the lines and then, from the start again, hands out blocks of whole lines as UTF-8;
 * the counting pass must come first because it also settles the encoding. Each line is split and
 * parsed into cells that point into the current block, so pending rows are inserted before the
 * next block is fetched. One transaction spans the deletion of old rows and the inserts.
 */
#include "source/SourceImport.h"

#include "store/ShellServices.h"

#include "source/ProgressPump.h"
#include "store/Database.h"
#include "store/ProgressDisplay.h"
#include "store/Prompter.h"
#include "store/TextCodec.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace yq {

namespace {

// A full batch binds this many rows times the field count, 64 * 6 = 384 parameters for the stock
// list. SQLite limits the parameters of one statement, so check that product before raising the
// number or adding columns.
constexpr int kBatchRows = 64;

// Selects both the parser for a field and the sqlite3_bind call that stores it; a new kind needs a
// case in each of the two switches in ImportFile().
enum class Field { Text, Integer, Money };

// `fields` must name the same columns as `columns`, in the same order: its size sets the number of
// placeholders and the field count a line must have.
struct FormatLayout {
    const char *table;
    const char *columns; // in field order
    std::vector<Field> fields;
    bool list; // a custom list: title line, blank lines, replace mode
    const char *dialogTitle;
    const char *question;
    const char *caption;    // progress caption; "(i/n)" follows
    const char *donePrefix; // lists: + imported count + " 项"
};

const FormatLayout &layoutOf(ImportFormat format)
{
    // The entries stand in the order of ImportFormat, whose value is the index. A new format needs
    // its entry at the same position and a slot in SourceImport::m_hooks.
    static const FormatLayout specs[] = {
        {"TB_Source_Price",
         "outer_id, Price",
         {Field::Text, Field::Money},
         true,
         "导入商品价格列表-csv格式: 主商家编码,价格",
         "请确认是否要从文件导入商品价格数据?",
         "正在从文件导入商品价格数据...",
         "导入商品价格数据,请确认. 共 "},
        {"TB_Source_Stock",
         "outer_id, color, sku, outer_id_sku, oldcode, num",
         {Field::Text, Field::Text, Field::Text, Field::Text, Field::Text, Field::Integer},
         true,
         "导入商品库存列表-csv格式: 主商家编码,颜色,SKU(尺码),SKU商家编码,货号,数量",
         "请确认是否要从文件导入商品库存数据?",
         "正在从文件导入商品库存数据...",
         "导入商品库存数据,请确认. 共 "},
        {"TB_Source",
         "outer_id, color, sku, num",
         {Field::Text, Field::Text, Field::Text, Field::Integer},
         false,
         "导入源宝贝库存数据-csv格式: 商家编码,颜色,SKU,库存数量",
         "请确认是否要从文件导入源宝贝库存数据?",
         "正在从文件导入源宝贝库存数据...",
         nullptr},
        {"TB_Source",
         "outer_id_sku, num",
         {Field::Text, Field::Integer},
         false,
         "导入源宝贝库存数据-csv格式: SKU商家编码,库存数量",
         "请确认是否要从文件导入源宝贝库存数据?",
         "正在从文件导入源宝贝库存数据...",
         nullptr},
    };
    return specs[int(format)];
}

// True also for an empty range, so an empty line counts as blank.
bool isBlank(const char *begin, const char *end)
{
    for (const char *p = begin; p < end; ++p) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and a line
        // of Chinese text would pass as blank.
        if (static_cast<unsigned char>(*p) > 32)
            return false;
    }
    return true;
}

// Numbers are read as the database would convert a text: surrounding blanks
// allowed, an optional sign, decimal digits; an empty field reads as 0.
void trimBlanks(const char *&begin, const char *&end)
{
    // The pointers are the caller's and are moved in place. A field of nothing but blanks ends
    // with begin == end, which both parsers read as 0.
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
}

// Accepts a whole number in the 32-bit range: " +12 " gives 12 and an empty field 0, while "1.0"
// fails because parsing stops at the point, before the end.
bool parseInteger(const char *begin, const char *end, qint64 &value)
{
    trimBlanks(begin, end);
    value = 0;
    if (begin == end)
        return true;
    // std::from_chars takes a minus sign but no plus sign, so the plus is stepped over here.
    if (*begin == '+')
        ++begin;
    // A sign with nothing after it fails. The longest value in range, -2147483648, has 11
    // characters; the cap of 12 keeps the parse far from 64-bit overflow but also refuses longer
    // runs of leading zeros.
    if (begin == end || end - begin > 12)
        return false;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // The range is tested on the 64-bit result, so 2147483648 parses and is then refused instead
    // of wrapping.
    return ec == std::errc() && ptr == end && value >= std::numeric_limits<qint32>::min()
           && value <= std::numeric_limits<qint32>::max();
}

// Checks the characters before converting, because std::from_chars would also take words such as
// "inf" and "nan". What passes is an optional sign, digits and at most one point, so ".5" and "5."
// are valid.
bool parseMoney(const char *begin, const char *end, double &value)
{
    trimBlanks(begin, end);
    value = 0;
    if (begin == end)
        return true;
    const char *p = begin;
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    bool point = false;
    for (const char *q = p; q < end; ++q) {
        if (*q >= '0' && *q <= '9')
            ++digits;
        else if (*q == '.' && !point)
            point = true;
        else
            return false;
    }
    // Refuses a lone sign or point, which the loop above lets through.
    if (digits == 0)
        return false;
    if (*begin == '+')
        ++begin;
    // Rounding follows the conversion: 1.23456 becomes 12345.6, then 12346, then 1.2346. The range
    // test below looks at the rounded value.
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::fixed);
    // The money type: four decimal places, and its range.
    value = std::round(value * 10000) / 10000;
    return ec == std::errc() && ptr == end && std::fabs(value) <= 922337203685477.5807;
}

// Names the field in the message about a bad number. Text fields are taken as they are and cannot
// fail, so two captions are enough.
QString fieldCaption(Field field)
{
    return field == Field::Money ? QStringLiteral("价格") : QStringLiteral("数量");
}

// The lines of a text, split at CR, LF or CR LF; a final line break adds no
// empty line. Byte ranges into `text`.
struct TextLine {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// Fills `lines` anew for each text: "a\r\nb\n\nc" gives "a", "b", an empty line and "c". The
// ranges hold only as long as the text is unchanged.
void splitLines(const QByteArray &text, std::vector<TextLine> &lines)
{
    lines.clear();
    const char *data = text.constData();
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.push_back({start, i});
        // Steps over the LF of a CR LF pair, which would otherwise end a second, empty line.
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break is a line of its own; nothing is added when the text ends with a
    // break.
    if (start < size)
        lines.push_back({start, size});
}

// An import file in blocks of whole lines. Neither LF nor CR occurs inside
// a GB18030 or UTF-8 sequence, so a block that ends after a line break
// decodes exactly as it would inside the whole file; a CR LF that the block
// boundary splits counts once.
class ImportFileReader
{
public:
    // The block size is raised to at least 1, because readMore() takes a read of zero bytes for
    // the end of the file.
    ImportFileReader(const QString &path, qsizetype blockBytes)
        : m_file(path)
        , m_block(std::max<qsizetype>(1, blockBytes))
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw FileError(QStringLiteral("无法读取文件 %1: %2").arg(path, m_file.errorString()));
    }

    // The lines of the whole file, then back to its start.
    // turn() runs after each block.
    int countLines(const std::function<void()> &turn)
    {
        // Every block ends at a line break or at the end of the file, so the line counts of the
        // blocks add up to that of the file. Must run before next(), which needs m_plainUtf8 to
        // decide on conversion.
        std::vector<TextLine> lines;
        qint64 count = 0;
        QByteArray raw;
        FileTextDetector detector;
        while (nextRaw(raw)) {
            splitLines(raw, lines);
            count += qint64(lines.size());
            detector.add(raw);
            if (turn)
                turn();
        }
        // UTF-8 without the mark is told by the whole file's bytes.
        m_plainUtf8 = detector.kind() != FileTextKind::Ansi;
        // Puts back everything the first pass changed except m_plainUtf8, its result for the
        // second pass.
        rewind();
        // The count is kept in 64 bits and capped here, so a huge file cannot turn it negative.
        return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
    }

    // The next block of whole lines as UTF-8; false after the last.
    bool next(QByteArray &utf8)
    {
        if (!nextRaw(utf8))
            return false;
        // A UTF-8 file (with or without the byte order mark) and pure ASCII
        // need no conversion.
        if (!m_utf8 && !m_plainUtf8) {
            // Only a block with a byte of 0x80 or above is converted; the others read the same in
            // both encodings.
            for (const char c : std::as_const(utf8)) {
                if (static_cast<unsigned char>(c) >= 0x80) {
                    utf8 = DecodeAnsi(utf8).toUtf8();
                    // The assignment replaced the bytes this loop was walking over, so it must not
                    // take another step.
                    break;
                }
            }
        }
        return true;
    }

private:
    void rewind()
    {
        if (!m_file.seek(0))
            throw FileError(QStringLiteral("无法读取文件 %1: %2").arg(m_file.fileName(), m_file.errorString()));
        m_carry.clear();
        m_eof = false;
        m_first = true;
        m_afterCr = false;
        m_utf8 = false;
    }

    void readMore()
    {
        // New bytes go behind the unfinished line kept from the last read, so a line longer than a
        // block grows here read by read.
        const qsizetype had = m_carry.size();
        m_carry.resize(had + m_block);
        const qint64 got = m_file.read(m_carry.data() + had, m_block);
        if (got < 0)
            throw FileError(QStringLiteral("无法读取文件 %1: %2").arg(m_file.fileName(), m_file.errorString()));
        // Cuts off the part of the buffer that the read did not fill; a short read does not mean
        // the end.
        m_carry.resize(had + qsizetype(got));
        // The end shows only as a read that brings nothing, so the last data is always followed by
        // one more read.
        m_eof = got == 0;
    }

    // Reads until there is at least one whole line, then hands out everything up to the last line
    // break and keeps the rest in m_carry. At the end of the file the rest goes out as it is.
    bool nextRaw(QByteArray &raw)
    {
        for (;;) {
            if (!m_eof)
                readMore();
            if (m_first) {
                // The mark is three bytes long, and with small blocks it can arrive over several
                // reads, so the decision waits until they are there or the file ends.
                if (m_carry.size() < 3 && !m_eof)
                    continue;
                m_first = false;
                // Spreadsheets save "CSV UTF-8" with a byte order mark; read those as UTF-8.
                if (m_carry.startsWith("\xEF\xBB\xBF")) {
                    m_utf8 = true;
                    m_carry.remove(0, 3);
                }
            }
            if (m_afterCr) {
                // The last block ended in CR. Whether an LF belongs to it shows only with the next
                // byte: "a\r" followed by "\nb" must give the lines "a" and "b", with no empty
                // line between them.
                if (m_carry.isEmpty() && !m_eof)
                    continue;
                if (m_carry.startsWith('\n'))
                    m_carry.remove(0, 1);
                m_afterCr = false;
            }
            // Searches backwards for the last line break; cut == 0 means there is none yet and the
            // loop reads on.
            qsizetype cut = m_carry.size();
            while (cut > 0 && m_carry.at(cut - 1) != '\n' && m_carry.at(cut - 1) != '\r')
                --cut;
            if (cut > 0) {
                raw = m_carry.left(cut);
                m_carry.remove(0, cut);
                m_afterCr = raw.endsWith('\r');
                return true;
            }
            if (m_eof) {
                if (m_carry.isEmpty())
                    return false;
                // The last line of a file that does not end in a line break.
                raw = m_carry;
                m_carry.clear();
                return true;
            }
        }
    }

    QFile m_file;
    qsizetype m_block;
    QByteArray m_carry; // what was read after the last whole line
    bool m_eof = false;
    // Until the start of the file has been checked for the byte order mark.
    bool m_first = true;
    // The block handed out last ended in CR, so an LF at the start of the next data belongs to it.
    bool m_afterCr = false;
    bool m_utf8 = false;
    bool m_plainUtf8 = false; // set by countLines(), which reads the whole file first
};

} // namespace

ImportOutcome ImportFile(Database &db, ImportFormat format, const QString &path, const ImportOptions &options,
                         const std::function<bool(int, int)> &progress, const std::function<void()> &countTurn)
{
    const FormatLayout &f = layoutOf(format);
    ImportFileReader reader(path, Settings::instance().intValue(kImportBlockBytes));
    ImportOutcome outcome;
    outcome.lines = reader.countLines(countTurn);
    const int fieldCount = int(f.fields.size());

    // Opened only after the counting pass, so that pass holds no transaction. Every way out before
    // the commit at the end, exceptions included, gives up the deletion and the inserts together.
    Transaction tx(db);
    if (f.list && !options.append)
        db.exec(QStringLiteral("delete from ") + QLatin1String(f.table));
    // Rows go in by statements of kBatchRows rows; what is left over, and a
    // batch the database refuses, go row by row, so a failure names its line.
    const QString single =
        QStringLiteral("insert into %1 (%2) values ").arg(QLatin1String(f.table), QLatin1String(f.columns));
    // One row of placeholders, "(?,?)" for two fields; the batch statement repeats it kBatchRows
    // times.
    QString values = QStringLiteral("(?");
    for (int k = 1; k < fieldCount; ++k)
        values += QStringLiteral(",?");
    values += QLatin1Char(')');
    QStringList batchValues;
    for (int r = 0; r < kBatchRows; ++r)
        batchValues << values;
    // Both statements are prepared once and reset after each step, so the SQL is not parsed again
    // for each row.
    Statement oneRow = db.prepare(single + values);
    Statement manyRows = db.prepare(single + batchValues.join(QLatin1Char(',')));

    // Texts point into the current block; rows pending at its end go in
    // before the next block replaces it.
    struct Cell {
        // Only the member that matches the column's Field is set and bound; the others may hold
        // values of an earlier row.
        const char *text = nullptr;
        int length = 0;
        qint64 integer = 0;
        double money = 0;
    };
    // Flat storage: field k of row r is cell r * fieldCount + k, so with six fields row 2 starts
    // at cell 12. batchLines holds the line index of each row for messages.
    std::vector<Cell> batch(size_t(kBatchRows) * size_t(fieldCount));
    std::vector<int> batchLines(static_cast<size_t>(kBatchRows));
    int pending = 0;
    const auto fail = [&](const QString &error) {
        outcome.end = ImportOutcome::End::Failed;
        outcome.error = error;
    };
    // SQLite counts parameters from 1. In a batch with six fields, row 1 has base 6 and binds
    // parameters 7 to 12; the single-row statement has base 0.
    const auto bindRow = [&](sqlite3_stmt *st, int base, const Cell *cells) {
        for (int k = 0; k < fieldCount; ++k) {
            switch (f.fields[size_t(k)]) {
            // SQLITE_STATIC makes SQLite use the bytes where they are, without a copy, so the
            // block must stay alive and unchanged until the step is done.
            case Field::Text: sqlite3_bind_text(st, base + k + 1, cells[k].text, cells[k].length, SQLITE_STATIC); break;
            case Field::Integer: sqlite3_bind_int64(st, base + k + 1, cells[k].integer); break;
            case Field::Money: sqlite3_bind_double(st, base + k + 1, cells[k].money); break;
            }
        }
    };
    // Inserts the first `count` rows of the batch and stops at the first refused one; the rows
    // before it remain inserted and counted. A count of 0 succeeds at once, which the call after
    // the reading loop relies on.
    const auto insertSingly = [&](int count) {
        sqlite3_stmt *st = oneRow.handle();
        for (int r = 0; r < count; ++r) {
            bindRow(st, 0, &batch[size_t(r) * size_t(fieldCount)]);
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE) {
                fail(QStringLiteral("第 %1 行: ").arg(batchLines[size_t(r)] + 1) + db.lastErrorText());
                return false;
            }
            ++outcome.imported;
        }
        return true;
    };
    // Expects a full batch, since it binds all kBatchRows rows. If the whole statement is refused
    // because of row 10 (from 0), the fallback inserts rows 0 to 9, counts them and reports the
    // line of row 10.
    const auto insertBatch = [&]() {
        sqlite3_stmt *st = manyRows.handle();
        for (int r = 0; r < kBatchRows; ++r)
            bindRow(st, r * fieldCount, &batch[size_t(r) * size_t(fieldCount)]);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc == SQLITE_DONE) {
            outcome.imported += kBatchRows;
            return true;
        }
        // The refused statement changed nothing; find the line.
        return insertSingly(kBatchRows);
    };

    if (progress && !progress(0, outcome.lines)) {
        outcome.end = ImportOutcome::End::Cancelled;
        return outcome; // rolled back
    }
    // One more than the fields: the extra entry marks the end of the last field.
    std::vector<const char *> bounds(size_t(fieldCount) + 1);
    QString lineError;
    QByteArray block;
    std::vector<TextLine> lines;
    // Runs on across blocks and also counts title and blank lines, so index + 1 is the line number
    // an editor shows.
    int i = 0; // index of the line in the file
    bool stopped = false;
    while (!stopped && reader.next(block)) {
        splitLines(block, lines);
        const char *data = block.constData();
        for (const TextLine &line : lines) {
            const int index = i++;
            // True at index 511, 1023 and so on, after every 512 lines; the call for the start was
            // made above.
            if (progress && (index & 511) == 511) {
                if (!progress(index, outcome.lines)) {
                    outcome.end = ImportOutcome::End::Cancelled;
                    // Rows counted so far go with the rollback, so the count returns to 0.
                    outcome.imported = 0;
                    return outcome; // rolled back
                }
            }
            const char *begin = data + line.begin;
            const char *end = data + line.end;
            // Only the two lists skip lines. In the other formats an empty line has one field and
            // fails the field count below.
            if (f.list && ((index == 0 && options.hasTitle) || isBlank(begin, end)))
                continue;

            // Split at every comma; the field count must match exactly.
            int found = 1;
            // A line without a comma has one field, so counting starts at 1.
            bounds[0] = begin;
            for (const char *p = begin; p < end; ++p) {
                if (*p == ',') {
                    // Guards the array on lines with too many commas, while counting goes on so
                    // that the message gives the true number.
                    if (found < fieldCount)
                        bounds[size_t(found)] = p + 1;
                    ++found;
                }
            }
            if (found != fieldCount) {
                lineError = QStringLiteral("第 %1 行有 %2 个字段, 应为 %3 个: %4")
                                .arg(index + 1)
                                .arg(found)
                                .arg(fieldCount)
                                .arg(QString::fromUtf8(begin, end - begin));
                break;
            }
            // Each field ends one before the next bound, where the comma stands; the last gets an
            // imagined comma at `end`. For "A1,12" the bounds are 0, 3 and 6 and the fields cover
            // 0 to 2 and 3 to 5, ends excluded.
            bounds[size_t(fieldCount)] = end + 1;
            Cell *cells = &batch[size_t(pending) * size_t(fieldCount)];
            for (int k = 0; k < fieldCount && lineError.isEmpty(); ++k) {
                const char *fb = bounds[size_t(k)];
                const char *fe = bounds[size_t(k) + 1] - 1;
                Cell &cell = cells[k];
                bool ok = true;
                switch (f.fields[size_t(k)]) {
                case Field::Text:
                    // The pointer is set even for an empty field, so SQLite stores an empty text;
                    // a null pointer would store NULL.
                    cell.text = fb;
                    cell.length = int(fe - fb);
                    break;
                case Field::Integer: ok = parseInteger(fb, fe, cell.integer); break;
                case Field::Money: ok = parseMoney(fb, fe, cell.money); break;
                }
                if (!ok) {
                    lineError = QStringLiteral("第 %1 行的%2\"%3\"不是有效的数字")
                                    .arg(index + 1)
                                    .arg(fieldCaption(f.fields[size_t(k)]), QString::fromUtf8(fb, fe - fb));
                }
            }
            if (!lineError.isEmpty())
                break;
            // Reached only when all fields were parsed. A row that fails halfway leaves `pending`
            // as it was, so its cells are never inserted.
            batchLines[size_t(pending)] = index;
            if (++pending == kBatchRows) {
                // Cleared before the insert: after a failure, the insert that follows the loop
                // must not run these rows again.
                pending = 0;
                if (!insertBatch()) {
                    stopped = true;
                    break;
                }
            }
        }
        // Leaves with `pending` untouched. Those rows go in after the loop, while `block` still
        // holds their texts; if one of them is refused, its error is reported instead of this
        // line's.
        if (!lineError.isEmpty())
            break;
        // The rows of this block go in before the block is replaced.
        if (!stopped && pending > 0) {
            const int rows = pending;
            pending = 0;
            stopped = !insertSingly(rows);
        }
    }
    // The rows read before a bad line go in first; their own failure counts first.
    if (outcome.end != ImportOutcome::End::Failed && insertSingly(pending) && !lineError.isEmpty())
        fail(lineError);
    // Rows before a failing line stay, as does the deletion of the old rows.
    tx.commit();
    return outcome;
}

// The last return serves SourceBySkuOuterId, and would also serve any format added without a
// branch here.
QString ImportTemplateLine(ImportFormat format)
{
    if (format == ImportFormat::PriceList)
        return QStringLiteral("主商家编码(或SKU商家编码),价格");
    if (format == ImportFormat::StockList)
        return QStringLiteral("主商家编码,颜色,SKU(尺码),SKU商家编码,货号,数量");
    if (format == ImportFormat::SourceByColorSize)
        return QStringLiteral("商家编码,颜色,SKU,库存数量");
    return QStringLiteral("SKU商家编码,库存数量");
}

// ---------------------------------------------------------------------------

SourceImport::SourceImport(Database &db, Prompter &prompter, ProgressDisplay &panel1)
    : m_db(db)
    , m_prompter(prompter)
    , m_panel(panel1)
{
}

// Replaces both hooks of the format; an empty function is skipped when run() ends.
void SourceImport::setHooks(ImportFormat format, Hooks hooks)
{
    m_hooks[int(format)] = std::move(hooks);
}

QString SourceImport::dialogFilter()
{
    return QStringLiteral("*.csv(csv格式) (*.csv *.txt)");
}

// Does nothing while the shell is busy or when the user leaves one of the two dialogs. After that,
// every outcome hides the panel and runs the hooks.
void SourceImport::run(ImportFormat format, const ImportOptions &options)
{
    const Hooks &hooks = m_hooks[int(format)];
    if (m_shell && m_shell->busy())
        return;
    const FormatLayout &f = layoutOf(format);
    const QString path = m_prompter.openFileName(QString::fromUtf8(f.dialogTitle), dialogFilter());
    if (path.isEmpty())
        return;
    if (!m_prompter.askYesNo(QString::fromUtf8(f.question), QStringLiteral("提示"), Prompter::Kind::Question))
        return;

    const QString caption = QString::fromUtf8(f.caption);
    if (m_shell)
        m_shell->placeProgress(ShellServices::Side::Source);
    m_panel.setCaption(caption);
    m_panel.showPanel();
    // Lets the panel appear before the counting pass starts.
    QCoreApplication::processEvents();

    ImportOutcome outcome;
    try {
        // The caller's options apply to the lists alone; the other formats have no title line and
        // never delete old rows.
        ImportOptions used = options;
        if (!f.list)
            used = ImportOptions{false, true};
        // Cancel hides the panel: the import is undone. The first call
        // (before the first line) shows its caption at once.
        ProgressPump pump(m_panel);
        outcome = ImportFile(
            m_db, format, path, used,
            [&pump, &caption](int line, int lines) {
                // The text is passed as a function, so it is built only if step() calls it. Line
                // index 511 of 2000 shows as "(512/2000)" after the caption.
                return pump.step([&] {
                    return caption + QLatin1Char('(') + QString::number(line + 1) + QLatin1Char('/')
                           + QString::number(lines) + QLatin1Char(')');
                });
            },
            [&pump] { pump.events(); });
    } catch (const FileError &e) {
        // ImportFile() threw before `outcome` was assigned, so `imported` is still 0, which agrees
        // with the transaction not being committed.
        outcome.end = ImportOutcome::End::Failed;
        outcome.error = e.text();
    } catch (const DbError &e) {
        outcome.end = ImportOutcome::End::Failed;
        outcome.error = e.text();
    }
    m_panel.hidePanel();

    switch (outcome.end) {
    case ImportOutcome::End::Completed:
        // Lists report the rows inserted, since title and blank lines are skipped. The other
        // formats skip nothing, so on completion their line count is the row count.
        if (f.list)
            m_prompter.inform(QString::fromUtf8(f.donePrefix) + QString::number(outcome.imported)
                                  + QStringLiteral(" 项"),
                              QStringLiteral("提示"));
        else
            m_prompter.inform(QStringLiteral("导入源宝贝库存数据完成,请确认. 共 ") + QString::number(outcome.lines)
                                  + QStringLiteral(" 项"),
                              QStringLiteral("提示"));
        break;
    case ImportOutcome::End::Failed:
        m_prompter.warn(QStringLiteral("导入失败请检查csv文件内容是否正确.\r\n其中 ")
                            + QString::number(outcome.imported) + QStringLiteral(" 项已被导入.ERROR:") + outcome.error,
                        QStringLiteral("提示"));
        break;
    case ImportOutcome::End::Cancelled: break;
    }
    // Runs after a cancel or a failure too, because a failed import may have kept rows and, for a
    // list, removed the old ones.
    if (hooks.reloadList)
        hooks.reloadList();
    if (!f.list && hooks.sourceChanged)
        hooks.sourceChanged();
}

// Made for the two lists: every format but PriceList gets the stock file name, while the line
// written follows the format itself.
void SourceImport::saveTemplate(ImportFormat format)
{
    const QString name = format == ImportFormat::PriceList ? QStringLiteral("导入商品价格模版.csv")
                                                           : QStringLiteral("导入商品库存模版.csv");
    const QString path = m_prompter.saveFileName(QStringLiteral("下载导入格式模版"), QStringLiteral("csv 文件 (*.csv)"),
                                                 name, QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    try {
        WriteAnsiLines(path, {ImportTemplateLine(format)});
    } catch (const FileError &e) {
        m_prompter.error(e.text(), QStringLiteral("提示"));
    }
}

} // namespace yq
