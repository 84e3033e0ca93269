#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The statements that build the archive database "KVRARQUIVOS.FDB": the
// upgrade runs each block only when its object is missing, so an archive
// of any age reaches the current schema.
namespace ArchiveSchema {

struct Domain {
    QString name;
    QString statement;
};

const std::vector<Domain>& domains(); // in creation order

// Table, primary key, generator, before-insert trigger, procedure.
QStringList imagesTable();
QStringList documentsTable();
QString documentCourtColumns();
QString imageCourtColumns();
QStringList companyTable();
QString documentCompressedColumn();
QString imageCompressedColumn();

// Indices on the parent key text and the screen name: the look-up of a new
// group's index filters on both, and without them it reads the whole table,
// so that every stored attachment costs more than the one before.
struct Index {
    QString name;
    QString statement;
};
Index imageLookupIndex();
Index documentLookupIndex();

} // namespace ArchiveSchema
