#pragma once

#include <QString>
#include <QStringList>

namespace bench {

// The least any importer of these attachments must do, written straight on
// the Firebird layer: find the rows still to import, read each file (or the
// picture in its blob column), insert it as one archive row with its
// metadata, commit that row, and write the archive index back into the
// attachment's own row. No log, no backup copy, no window.
struct MinimalLoad {
    int stored = 0;
    int missing = 0; // files not found
};

// sources: the catalogue titles of the sources to load (TABELA_PAI).
MinimalLoad runMinimalLoader(const QString& mainDatabase, const QString& archiveDatabase,
                             const QString& attachmentFolder, const QStringList& sources);

} // namespace bench
