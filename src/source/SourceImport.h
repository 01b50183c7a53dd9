#pragma once

// CSV imports of source data: the custom price list (TB_Source_Price), the
// custom stock list (TB_Source_Stock) and two forms of source rows appended
// straight to TB_Source, plus the one-line templates of the two lists.
//
// Files are GBK/GB18030 text (a UTF-8 file with its byte order mark is read
// as UTF-8), lines end at CR, LF or CR LF, a line is split at every comma
// and each field is taken exactly as written. A line with the wrong number
// of fields or a number that does not convert ends the import there with a
// message naming the line; the rows before it stay. Cancel on progress
// panel 1 undoes the whole import.
//
// The file is read twice in blocks of whole lines, never whole: once to
// count its lines (the progress caption and the final message name them),
// once to import, so memory does not grow with the file.

#include "store/Settings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace yq {

class ShellServices;

class Database;
class Prompter;
class ProgressDisplay;

enum class ImportFormat {
    PriceList,          // 主商家编码,价格 -> TB_Source_Price
    StockList,          // 主商家编码,颜色,SKU(尺码),SKU商家编码,货号,数量 -> TB_Source_Stock
    SourceByColorSize,  // 商家编码,颜色,SKU,库存数量 -> TB_Source
    SourceBySkuOuterId, // SKU商家编码,库存数量 -> TB_Source
};

struct ImportOptions {
    bool hasTitle = true; // the first line is skipped (the two lists only)
    bool append = false;  // keep the rows already there (the two lists only)
};

struct ImportOutcome {
    enum class End { Completed, Failed, Cancelled };
    End end = End::Completed;
    int imported = 0; // rows inserted (and kept, unless cancelled)
    int lines = 0;    // lines of the file
    QString error;    // Failed: what went wrong, with the line number
};

// Bytes read from an import file at a time (a line longer than this is read
// whole). Memory of an import is a few blocks, whatever the file's size.
inline constexpr SettingKey kImportBlockBytes{"import/block_bytes", "1048576"};

// Runs the import of a file into its table (rows go in by statements of 64
// rows; prices keep four decimal places), in one transaction that is
// committed also when a line fails (the rows before it stay, as does the
// deletion of the old rows) and rolled back when `progress` returns false or
// the file cannot be read to its end. `progress(lineIndex, lineCount)` runs
// before the first line and then every 512 lines (a pump that looks at its
// clock); `countTurn()` runs after each block while the file is counted,
// before anything changed (a cancel meanwhile is noticed by the first
// `progress`). Throws FileError when
// the file cannot be read (before anything changed, when it cannot be opened
// or counted), DbError when the database refuses the transaction.
ImportOutcome ImportFile(Database &db, ImportFormat format, const QString &path, const ImportOptions &options,
                         const std::function<bool(int, int)> &progress = {},
                         const std::function<void()> &countTurn = {});

// The template line of a list: the captions of its columns after "序号".
QString ImportTemplateLine(ImportFormat format);

// The commands of the imports, talking to the user through the Prompter and
// showing progress panel 1.
class SourceImport
{
public:
    // What an import of the format changes besides its table.
    struct Hooks {
        std::function<void()> reloadList;    // the imported list, without keyword
        std::function<void()> sourceChanged; // after a TB_Source import, failed or not
    };

    SourceImport(Database &db, Prompter &prompter, ProgressDisplay &panel1);

    // The window's services: busy, the panel placed over the source side.
    // Without them nothing is busy.
    void setShell(ShellServices *shell) { m_shell = shell; }
    void setHooks(ImportFormat format, Hooks hooks);

    // _Import_PriceClick, _ImportStockClick, _FromFileClick and SKU6Click.
    void run(ImportFormat format, const ImportOptions &options = {});
    // "下载导入格式模版" of the price (PriceList) or stock (StockList) tab.
    void saveTemplate(ImportFormat format);

    static QString dialogFilter();

private:
    Database &m_db;
    Prompter &m_prompter;
    ProgressDisplay &m_panel;
    ShellServices *m_shell = nullptr;
    Hooks m_hooks[4];
};

} // namespace yq
