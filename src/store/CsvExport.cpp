/*
 * Exports the given rows as CSV, fetching each cell through a callback so it need not know the
 * list behind it. ExportCsv() asks for the path first, then builds the lines in memory and writes
 * them in one call, so a cancelled dialog ends before any cell is read.
 */
#include "store/CsvExport.h"

#include "store/Prompter.h"
#include "store/TextCodec.h"

#include <QDateTime>

namespace yq {

namespace {

QString csvLine(const QStringList &cells, bool quoted)
{
    if (!quoted)
        return cells.join(QLatin1Char(','));
    QStringList fields;
    for (QString cell : cells) {
        // Inner quotes are doubled before the outer pair is added, so a"b becomes "a""b". A CR LF
        // turns into two blanks, which keeps a row on one line.
        cell.replace(QLatin1Char('"'), QLatin1String("\"\""));
        cell.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        fields << QLatin1Char('"') + cell + QLatin1Char('"');
    }
    return fields.join(QLatin1Char(','));
}

} // namespace

bool ExportCsv(Prompter &prompter, const CsvExport &how, const QList<int> &rows, const CsvCell &cell)
{
    const QString path =
        prompter.saveFileName(how.title, QStringLiteral("csv 文件 (*.csv)"),
                              how.namePrefix + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")),
                              QStringLiteral("csv"));
    if (path.isEmpty())
        return false;
    QStringList lines;
    lines.reserve(rows.size() + 1);
    if (!how.captions.isEmpty())
        lines << csvLine(how.captions, how.quoted);
    QStringList cells;
    // The values in rows are passed to the callback as they stand, so a selection keeps its own
    // order.
    for (int row : rows) {
        cells.clear();
        for (int column = 0; column < how.columns; ++column)
            cells << cell(row, column);
        lines << csvLine(cells, how.quoted);
    }
    try {
        WriteAnsiLines(path, lines);
    } catch (const FileError &e) {
        prompter.error(how.failurePrefix.isEmpty() ? e.text() : how.failurePrefix + path, QStringLiteral("提示"));
        return false;
    }
    if (!how.doneMessage.isEmpty())
        prompter.inform(how.doneMessage, QStringLiteral("提示"));
    return true;
}

QList<int> RowRange(int count)
{
    QList<int> rows;
    rows.reserve(count);
    for (int row = 0; row < count; ++row)
        rows << row;
    return rows;
}

} // namespace yq
