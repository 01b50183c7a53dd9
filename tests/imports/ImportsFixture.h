/*
 * Sets up a database in a temporary directory and lets a test fill it and read it back without the
 * code under test. The constructor creates the tables, the add helpers insert rows by plain SQL,
 * and the row readers give string lists that one QCOMPARE can check. The readers sort by Uniqid,
 * so expected lists follow the order of insertion.
 */
#pragma once

// A fresh database with the custom lists' tables, scripted answers, a
// progress panel double, and helpers that write fixture files and read the
// tables back as "a|b|c" lines.

#include "store/Database.h"
#include "store/Schema.h"
#include "RecordingPanel.h"
#include "ScriptedPrompter.h"

#include "TempDataDir.h"

#include <QFile>
#include <QStringList>

#include <functional>
#include <memory>

namespace importstest {

using FakePanel = yq::test::RecordingPanel;

struct Fixture {
    // Declared before db, which opens a file inside it. Members are destroyed in reverse, so the
    // database object goes before the directory.
    yq::test::TempDataDir dir;
    std::unique_ptr<yq::Database> db = yq::Database::open(dir.filePath(QStringLiteral("TBData.db")));
    yq::ScriptedPrompter prompter;
    FakePanel panel;

    Fixture()
    {
        yq::CreateBaseTables(*db);
        yq::RunMigration(*db);
    }

    // Returns the full path to hand to an import. The file is closed before the caller gets the
    // path, and a second call with the same name replaces the contents.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

    // Takes only the first column of each row, so callers join their fields with || in the SQL.
    // There a single NULL field makes the whole joined value NULL, not just its own part.
    QStringList lines(const QString &sql) const
    {
        QStringList out;
        yq::Statement st = db->prepare(sql);
        while (st.step())
            out << st.text(0);
        return out;
    }
    QStringList priceRows() const
    {
        // %.15g drops trailing zeros, so a price of 30 reads "30" and 12.50 reads "12.5".
        return lines(
            QStringLiteral("select outer_id||'|'||printf('%.15g', Price) from TB_Source_Price order by Uniqid"));
    }
    QStringList stockRows() const
    {
        return lines(QStringLiteral("select outer_id||'|'||color||'|'||sku||'|'||outer_id_sku||'|'||oldcode||'|'||num "
                                    "from TB_Source_Stock order by Uniqid"));
    }
    QStringList sourceRows() const
    {
        return lines(QStringLiteral(
            "select outer_id||'|'||color||'|'||sku||'|'||outer_id_sku||'|'||num from TB_Source order by Uniqid"));
    }

    // Uniqid is not given here, so the database assigns the number that stockRows() sorts by.
    void addStock(const QString &outerId, const QString &color, const QString &sku, const QString &skuOuterId,
                  const QString &oldcode, int num) const
    {
        db->prepare(QStringLiteral("insert into TB_Source_Stock (outer_id, color, sku, outer_id_sku, oldcode, num) "
                                   "values (?,?,?,?,?,?)"))
            .bindAll(outerId, color, sku, skuOuterId, oldcode, num)
            .exec();
    }
    void addPrice(const QString &outerId, double price) const
    {
        db->prepare(QStringLiteral("insert into TB_Source_Price (outer_id, Price) values (?,?)"))
            .bindAll(outerId, price)
            .exec();
    }
    void addTarget(const QString &account, const QString &title, const QString &outerId, const QString &color,
                   const QString &sku, const QString &skuOuterId, const QString &oldcode) const
    {
        db->prepare(QStringLiteral("insert into TB_Object (UserID, title, outer_id, color, sku, outer_id_sku, oldcode) "
                                   "values (?,?,?,?,?,?,?)"))
            .bindAll(account, title, outerId, color, sku, skuOuterId, oldcode)
            .exec();
    }
};

} // namespace importstest
