/*
 * Inspects and damages a SQLite store file. onStoreFile lends a callback a connection that exists
 * only for that call; entryLeaves queries page numbers through it, and overwriteLeaf picks one and
 * hands it by way of overwritePage to writeBytes, which patches the raw file behind SQLite's back.
 * breakSchema does its damage through SQL instead.
 */
#include "support/store_file.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

namespace his::test {

void onStoreFile(const QString& file, const std::function<void(QSqlDatabase&)>& work) {
    const QString connection = QStringLiteral("test_store_file");
    {
        // The inner block ends the life of `db` first, since Qt wants no handle left when
        // removeDatabase runs.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

std::vector<std::pair<qint64, int>> entryLeaves(const QString& file) {
    std::vector<std::pair<qint64, int>> leaves;
    onStoreFile(file, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        // A failed assertion leaves only the lambda, so the caller then gets an empty list.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = 'entries' AND "
                                          "pagetype = 'leaf' ORDER BY pageno")))
            << q.lastError().text().toStdString();
        while (q.next()) leaves.emplace_back(q.value(0).toLongLong(), q.value(1).toInt());
    });
    return leaves;
}

void writeBytes(const QString& file, qint64 at, const QByteArray& bytes) {
    QFile f(file);
    // ReadWrite keeps the existing content, where WriteOnly alone would truncate the file.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// SQLite counts pages from 1, so page 3 starts at byte 8192.
void overwritePage(const QString& file, qint64 page) { writeBytes(file, (page - 1) * 4096, QByteArray(4096, char(0xA5))); }

int overwriteLeaf(const QString& file, StoreLeaf which) {
    const auto leaves = entryLeaves(file);
    if (leaves.size() < 10) {
        ADD_FAILURE() << "the entries table has " << leaves.size() << " leaf pages";
        return 0;
    }
    // With ten leaves, the middle one is index 5.
    const auto& leaf = which == StoreLeaf::first  ? leaves.front()
                       : which == StoreLeaf::last ? leaves.back()
                                                  : leaves[leaves.size() / 2];
    overwritePage(file, leaf.first);
    return leaf.second;
}

void breakSchema(const QString& file) {
    onStoreFile(file, [](QSqlDatabase& db) {
        QSqlQuery q(db);
        // SQLite refuses direct writes to sqlite_master without this.
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA writable_schema=ON")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO sqlite_master VALUES ('table', 'x', 'x', 0, 'CREATE TABLE x(')")));
    });
}

} // namespace his::test
