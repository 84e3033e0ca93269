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

} // namespace ArchiveSchema
