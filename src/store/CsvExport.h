#pragma once

// The lists' CSV export: asks for the file ("csv 文件 (*.csv)", a proposed name
// of a prefix and the time), writes the captions line and one line per row in
// the ANSI code page (GBK) with CR LF, replacing the file, then tells the final
// message, or the write error. Cells are joined by "," without quoting (a
// value holding "," shifts the fields after it, as these files have always
// been read) unless the export asks for quoted fields.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace yq {

class Prompter;

struct CsvExport {
    CsvExport(QString title_, QString namePrefix_, QStringList captions_, int columns_, QString doneMessage_ = {})
        : title(std::move(title_))
        , namePrefix(std::move(namePrefix_))
        , captions(std::move(captions_))
        , columns(columns_)
        , doneMessage(std::move(doneMessage_))
    {
    }

    QString title;        // the save dialog's
    QString namePrefix;   // the proposed name: prefix + yyyyMMddhhmmss
    QStringList captions; // the first line; none when empty
    int columns = 0;      // cells of a row
    QString doneMessage;  // after the file is written; none when empty
    // Every field in double quotes (quotes doubled, line breaks as blanks).
    bool quoted = false;
    // When set, a failed write tells this followed by the path instead of
    // the file error's own text.
    QString failurePrefix;
};

// cell(row, column) of a row given in `rows`.
using CsvCell = std::function<QString(int row, int column)>;

// False when nothing was written (no file chosen, or the write failed).
bool ExportCsv(Prompter &prompter, const CsvExport &how, const QList<int> &rows, const CsvCell &cell);

// 0 .. count-1.
QList<int> RowRange(int count);

} // namespace yq
