/*
 * Copies attachments from a main Firebird database into an archive database and links each copy
 * back to its source row. For every catalogue source whose title is in `sources`, rows are read in
 * one read-only transaction on the main database. Each row's content comes from its IMG_DOC blob,
 * or from a file in attachmentFolder when that blob is null. The content and metadata go into
 * FT_IMAGENS or FT_DOCUMENTOS, chosen by extension, in an archive transaction of their own. The
 * returned index is then written into the attachment table's COD_IMP_ARQ in a separate main
 * transaction, and counts of stored and missing rows are returned.
 */
#include "MinimalLoader.h"

#include "platform/LocalPath.h"
#include "platform/firebird/Blob.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "workstation/import/SourceCatalogue.h"

#include <QDir>
#include <QFile>

#include <map>

namespace bench {

namespace {

using platform::fb::Value;

const QString kUser = QStringLiteral("OPRKVR");
const QString kPassword = QStringLiteral("wobnul");

// Reduces a stored path to its file name; upToLastSeparator keeps the folder including its
// trailing separator.
QString afterLastSeparator(const QString& path) {
    return path.mid(platform::lastSeparator(path, true) + 1);
}

QString upToLastSeparator(const QString& path) {
    return path.left(platform::lastSeparator(path, true) + 1);
}

// Extensions must already be upper-case; any other extension is stored as a document.
bool isPicture(const QString& extension) {
    static const QStringList pictures = {QStringLiteral("JPG"), QStringLiteral("JPEG"),
                                         QStringLiteral("PNG"), QStringLiteral("BMP"),
                                         QStringLiteral("TIF"), QStringLiteral("GIF")};
    return pictures.contains(extension);
}

// The archive row of one attachment, in one statement that hands back the
// index the table's trigger gave it.
const QString kInsertImage = QStringLiteral(
    "INSERT INTO FT_IMAGENS (INDICE_IMG, SEQ_IMG, CHAVE_KVR_IMG, MODULO_IMG, FORM_IMG, DESCRFORM_IMG, "
    "DESCRICAO_IMG, OBSERV_IMG, IMAGEM_IMG, NOME_ARQ_IMG, EXTENSAO_IMG, CAMINHO_IMG, LOGIN_INC_IMG, "
    "DTA_INC_IMG) "
    "VALUES (0, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'BENCH', CURRENT_TIMESTAMP) RETURNING INDICE_IMG");
const QString kInsertDocument = QStringLiteral(
    "INSERT INTO FT_DOCUMENTOS (INDICE_DOC, SEQ_DOC, CHAVE_KVR_DOC, MODULO_DOC, FORM_DOC, DESCRFORM_DOC, "
    "TIPODOC_DOC, OBSERV_DOC, DOCUMENTO_DOC, NOME_ARQ_DOC, EXTENSAO_DOC, CAMINHO_DOC, LOGIN_INC_DOC, "
    "DTA_INC_DOC) "
    "VALUES (0, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'BENCH', CURRENT_TIMESTAMP) RETURNING INDICE_DOC");

} // namespace

MinimalLoad runMinimalLoader(const QString& mainDatabase, const QString& archiveDatabase,
                             const QString& attachmentFolder, const QStringList& sources) {
    MinimalLoad load;
    auto main = platform::fb::Connection::attach(mainDatabase, kUser, kPassword);
    auto archive = platform::fb::Connection::attach(archiveDatabase, kUser, kPassword);

    // The inserts are prepared once in a short transaction and later executed under each row's own
    // storing transaction.
    platform::fb::Transaction preparing(archive);
    platform::fb::Statement insertImage(preparing, kInsertImage);
    platform::fb::Statement insertDocument(preparing, kInsertDocument);
    preparing.commit();
    // The write-back of each attachment table, prepared at its first row.
    std::map<QString, platform::fb::Statement> writeBacks;

    platform::fb::Transaction reading(main, platform::fb::Transaction::Access::ReadOnly);
    for (const Fonte& fonte : fontesFixas(QDir::tempPath() + QLatin1Char('/'))) {
        // Titles in `sources` that match no catalogue entry are ignored without notice.
        if (!sources.contains(fonte.titulo)) {
            continue;
        }
        // Ordering by the first four columns fixes the copy order, and BlobFetch::Id fetches blob
        // ids, so content is read only for the row being copied.
        platform::fb::Cursor rows =
            reading.open(fonte.sql + QStringLiteral(" order by 1,2,3,4 "), {}, platform::fb::BlobFetch::Id);
        while (rows.next()) {
            const platform::fb::Row& row = rows.row();
            const QString name = afterLastSeparator(row[u"NOME_ARQ"].toString()).trimmed();
            // The extension is the text after the last dot: "scan.pdf" gives "PDF", and a name
            // without a dot, e.g. "scan", gives "SCAN" and is stored as a document.
            const QString extension = name.section(QLatin1Char('.'), -1).toUpper();
            const Value& picture = row[u"IMG_DOC"];

            // One archive transaction per attachment, so the blob and its row are committed
            // together.
            platform::fb::Transaction storing(archive);
            platform::fb::BlobId content;
            if (!picture.isNull()) {
                content =
                    platform::fb::writeBlob(storing, platform::fb::readBlob(reading, picture.toBlobId()));
            } else {
                QFile file(platform::localPath(attachmentFolder + name));
                if (!file.open(QIODevice::ReadOnly)) {
                    // A row with neither a blob nor a readable file gets no archive row and no
                    // write-back.
                    ++load.missing;
                    continue;
                }
                content = platform::fb::writeBlob(storing, file);
            }
            const bool image = isPicture(extension);
            const platform::fb::Params metadata = {
                row[u"REGISTRO_PAI"],
                row[u"MODULO"],
                row[u"NOME_FORM"],
                row[u"DESCR_FORM"],
                image ? row[u"DESCRICAO_IMG"] : row[u"TIPO_DOC"],
                row[u"OBSERVACAO"],
                Value(content),
                Value(name),
                Value(extension),
                Value(upToLastSeparator(row[u"CAMINHO_ANT"].toString())),
            };
            const platform::fb::RowSet inserted =
                (image ? insertImage : insertDocument).select(storing, metadata);
            const qint64 index = inserted.first().at(0).toInt64();
            // The archive row is committed before the write-back runs, so it stays even if the
            // update on the main database fails.
            storing.commit();

            // The index into the attachment's own row, located by its key.
            const QString table = row[u"TABELA_FILHO"].toString().trimmed();
            // Key columns and values are pipe-separated and matched by position; the columns text
            // is trimmed as a whole, while the values are not.
            const QStringList columns = row[u"CHAVE_FILHO"].toString().trimmed().split(QLatin1Char('|'));
            const QStringList values = row[u"REGISTRO_FILHO"].toString().split(QLatin1Char('|'));
            auto statement = writeBacks.find(table);
            platform::fb::Transaction writing(main);
            if (statement == writeBacks.end()) {
                QString sql =
                    QStringLiteral("UPDATE %1 SET COD_IMP_ARQ = ? WHERE COD_IMP_ARQ IS NULL").arg(table);
                for (const QString& column : columns) {
                    sql += QStringLiteral(" AND %1 = ?").arg(column);
                }
                // Cached per table, so later rows of the same table reuse this SQL and their
                // CHAVE_FILHO is not read into it.
                statement = writeBacks.emplace(table, platform::fb::Statement(writing, sql)).first;
            }
            platform::fb::Params key = {Value(index)};
            for (const QString& value : values) {
                key.append(Value(value));
            }
            statement->second.execute(writing, key);
            writing.commit();
            ++load.stored;
        }
    }
    reading.commit();
    // The cached statements are released before the connections they were prepared on are
    // detached.
    writeBacks.clear();
    archive.detach();
    main.detach();
    return load;
}

} // namespace bench
