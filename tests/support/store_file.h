#pragma once

// Reaching into a record store file from outside the store: statements over a connection of their
// own, its pages, and damage done to them.

#include <functional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QSqlDatabase;

namespace his::test {

// Runs statements on a store file over a connection of its own.
void onStoreFile(const QString& file, const std::function<void(QSqlDatabase&)>& work);

// The leaf pages of the file's entries table and the rows on each, in page order.
std::vector<std::pair<qint64, int>> entryLeaves(const QString& file);

// Writes the bytes into the file at the offset.
void writeBytes(const QString& file, qint64 at, const QByteArray& bytes);

// Overwrites a page of the file (the store's pages are 4 KiB) with garbage.
void overwritePage(const QString& file, qint64 page);

enum class StoreLeaf { first, middle, last };
// Overwrites a leaf page of the entries table, which must have ten or more, and answers the rows
// it held.
int overwriteLeaf(const QString& file, StoreLeaf which);

// Adds an entry to the file's schema that does not parse.
void breakSchema(const QString& file);

} // namespace his::test
