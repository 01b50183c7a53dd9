#pragma once

// Owner of the program's one database connection, opened at start-up before
// the main window exists and kept until the program ends. Also holds the
// option read by the migration: hide target rows whose association value is
// not unique (parameter 200; the matched view updates both).

#include "store/Database.h"

#include <QString>

#include <memory>

namespace yq {

class Prompter;

class DataModule
{
public:
    static DataModule &instance();

    // Opens (creating when missing) the database at path, owner-only, then
    // creates the base tables and runs the migration. When the file cannot be
    // opened the user is told and false comes back; the caller ends the
    // program. A failing migration statement throws DbError.
    bool open(const QString &path, Prompter &prompter);
    // The open connection; only valid while isOpen().
    Database &db();
    bool isOpen() const { return m_db != nullptr; }
    void close();

    int hideNonUniqueOption() const { return m_hideNonUnique; }
    void setHideNonUniqueOption(int option) { m_hideNonUnique = option; }

private:
    DataModule() = default;
    std::unique_ptr<Database> m_db;
    int m_hideNonUnique = 0;
};

// Tells the user why the database could not be opened: the driver question
// when the error (outside the path) names a provider, else the error text.
void ReportOpenFailure(const QString &text, const QString &path, Prompter &prompter);

// What the driver installation tells the user: the database engine is built
// in, so no driver library is registered on any platform, and claiming a
// successful installation would send the user restarting for nothing.
QString NoDatabaseDriverNeededText();

// Start-up entry: opens path through DataModule::instance().
bool OpenDatabase(const QString &path, Prompter &prompter);

} // namespace yq
