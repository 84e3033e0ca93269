/*
 * Builds the installations the import benchmarks run on, on a Firebird server of this machine: the
 * folders, kvr.ini and CargaAnexos.ini, a main database filled with attachment rows and their
 * files, an archive made by the program's own data modules, and, if asked for, older archive rows.
 * buildInstallation runs the steps in a fixed order: it creates the main database, then fillMain,
 * then makeArchive, then fillArchive. fillArchive drops indices from the archive and inserts into
 * it, so it needs the archive that makeArchive just made. fillMain draws every file and blob from
 * one pool of sixteen JPEGs and sixteen PDFs, built on first use. resetMainDatabase, settleDisk
 * and pointAt prepare an installation that has already been built for further timed runs.
 */
#include "BenchFixture.h"

#include "database/ArchiveSchema.h"
#include "database/OperatorContext.h"
#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "fixtures/KvrIni.h"
#include "fixtures/MainDatabase.h"
#include "platform/FileSync.h"
#include "platform/ProgramFolder.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace bench {

namespace {

// A parent record takes this many attachments before the next parent row is inserted; this holds
// for file records and for blob records alike.
constexpr int kPerRecord = 4; // attachments of one record
// Files cycle through the pool by counter modulo this, so a build with more attachments repeats
// contents rather than making new ones.
constexpr int kPoolSize = 16; // distinct contents of each kind
constexpr qint64 kKiB = 1024;

// Truncates any existing file. It throws std::runtime_error when the open fails or when fewer
// bytes are written than given.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
    }
}

// Encodes in memory at quality 85. jpegNear uses it twice: once to measure bytes per pixel on a
// sample, then for the final picture.
QByteArray jpegOf(const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", 85);
    return buffer.data();
}

// The contents every file is taken from: sizes spread evenly over each range.
struct Pool {
    std::vector<QByteArray> jpegs;
    std::vector<QByteArray> pdfs;
};

const Pool& pool() {
    static const Pool contents = [] {
        Pool p;
        for (int k = 0; k < kPoolSize; ++k) {
            // Taking the midpoint of each of the sixteen equal slices keeps the sizes strictly
            // inside the ranges.
            const double at = (k + 0.5) / kPoolSize;
            p.jpegs.push_back(
                jpegNear(static_cast<qint64>((100 + 700 * at) * kKiB), 100u + static_cast<quint32>(k)));
            p.pdfs.push_back(
                pdfOf(static_cast<qint64>((50 + (2048 - 50) * at) * kKiB), 200u + static_cast<quint32>(k)));
        }
        return p;
    }();
    return contents;
}

// Blob means a picture stored in RR_CAD_FOTOS.IMAGEM_FOT rather than as a file.
enum class Kind { Jpeg, Pdf, Blob };

// One attachment table of the benchmark: its record table and how a row of
// each is written.
struct Table {
    const char* parentInsert; // takes the record number
    const char* childInsert;  // takes the record number, the attachment number, the file name
};

// The position in this array is the table number used by fillMain and in the file names, so
// kRuralTable must stay equal to the index of the RR_CAD_RURAL entry.
const Table kFileTables[] = {
    {"INSERT INTO AG_CADSS (COD_EMP_CSS, COD_CSS, EXERC_CSS, SOLICITANTE_CSS) VALUES (1, ?, 2024, "
     "'Requerente')",
     "INSERT INTO AG_ANEXOS_SS (COD_EMP_ANS, COD_SS_ANS, EXERC_SS_ANS, COD_ANS, ARQUIVO_ANS, OBS_ANS) "
     "VALUES (1, ?, 2024, ?, ?, 'Anexo do requerimento')"},
    {"INSERT INTO LI_MOBIL (COD_EMP_MBL, COD_MBL, RAZAO_MBL) VALUES (1, ?, 'Comércio')",
     "INSERT INTO LI_ANEXOS (COD_EMP_ANM, COD_MBL_ANM, COD_ANM, ARQUIVO_ANM, OBS_ANM) "
     "VALUES (1, ?, ?, ?, 'Alvará')"},
    {"INSERT INTO RR_CAD_RURAL (COD_EMP_RRR, COD_RRR, DENOMINACAO_RRR) VALUES (1, ?, 'Sítio')",
     "INSERT INTO RR_ANEXOS (COD_EMP_ANX, COD_RRR_ANX, COD_ANX, ARQUIVO_ANX, OBS_ANX) "
     "VALUES (1, ?, ?, ?, 'Escritura')"},
};
constexpr int kRuralTable = 2;

// Runs one statement many times: prepared once.
class Prepared {
public:
    // The statement is prepared once, here. The transaction is held by reference, so it must
    // outlive this object.
    Prepared(platform::fb::Transaction& transaction, const char* sql)
        : m_transaction(transaction), m_statement(transaction, QString::fromUtf8(sql)) {}
    void operator()(const platform::fb::Params& params) { m_statement.execute(m_transaction, params); }

private:
    platform::fb::Transaction& m_transaction;
    platform::fb::Statement m_statement;
};

// Everything is inserted in one transaction that commits only at the end, so a write that throws
// part-way never reaches the commit. mix is added to, not reset.
void fillMain(const Installation& inst, const FixtureRequest& request, Mix& mix) {
    const Pool& contents = pool();
    // The fixed seed makes the shuffle, and with it the layout of the tables and file names, the
    // same on every build.
    QRandomGenerator random(2024);
    std::vector<Kind> kinds;
    // The loop counts the pool JPEGs in the same order, k % 16, that the blob insertion later
    // takes them in, starting from 0. So it stops at the first count whose bytes reach the target,
    // and mix.blobBytes ends at that same total.
    if (request.onlyBlobBytes > 0) {
        qint64 total = 0;
        for (int k = 0; total < request.onlyBlobBytes; ++k) {
            kinds.push_back(Kind::Blob);
            total += contents.jpegs[static_cast<std::size_t>(k % kPoolSize)].size();
        }
    } else {
        // For example, n = 2000 gives 200 blobs, 600 PDFs and 1200 JPEGs. Integer division rounds
        // down, so n = 15 gives 1 blob, 4 PDFs and 10 JPEGs.
        const int n = request.attachments;
        const int blobs = n / 10;
        const int pdfs = (n * 3) / 10;
        for (int i = 0; i < n; ++i) {
            kinds.push_back(i < blobs ? Kind::Blob : i < blobs + pdfs ? Kind::Pdf : Kind::Jpeg);
        }
        // The kinds start out grouped by kind; shuffling interleaves blobs, PDFs and JPEGs over
        // the run.
        std::shuffle(kinds.begin(), kinds.end(), random);
    }

    auto main = platform::fb::Connection::attach(inst.mainDatabase(), QStringLiteral("OPRKVR"),
                                                 QStringLiteral("wobnul"));
    platform::fb::Transaction t(main);
    // These are indexed by table number, in the same order as kFileTables.
    std::vector<Prepared> parents;
    std::vector<Prepared> children;
    for (const Table& table : kFileTables) {
        parents.emplace_back(t, table.parentInsert);
        children.emplace_back(t, table.childInsert);
    }
    Prepared photo(t,
                   "INSERT INTO RR_CAD_FOTOS (COD_EMP_FOT, COD_RRR_FOT, COD_FOT, DESCRICAO_FOT, ARQUIVO_FOT, "
                   "IMAGEM_FOT) VALUES (1, ?, ?, 'Foto da propriedade', ?, ?)");

    // Files go to the three tables a record at a time, in turn; pictures in
    // blob columns to rural records of their own.
    int fileRecord[3] = {0, 0, 0};
    // Starting full makes the first file create a parent record.
    int fileSlot = kPerRecord; // attachments given to the current record
    // Starting at -1 makes the first (table + 1) % 3 select table 0.
    int table = -1;
    int blobRecord = 0;
    int blobSlot = kPerRecord;
    // RR_CAD_RURAL receives parents both for blob pictures and for RR_ANEXOS files, so both draw
    // from this one counter and never reuse a number.
    int ruralRecords = 0; // rural record numbers are shared by both kinds
    int jpeg = 0;
    int pdf = 0;
    int picture = 0;
    for (const Kind kind : kinds) {
        if (kind == Kind::Blob) {
            // A new rural parent is inserted before the first picture and after every fourth one.
            if (blobSlot == kPerRecord) {
                blobRecord = ++ruralRecords;
                parents[kRuralTable]({blobRecord});
                blobSlot = 0;
            }
            ++blobSlot;
            // Pictures take the JPEG pool in their own order, independent of the JPEG files.
            const QByteArray& content = contents.jpegs[static_cast<std::size_t>(picture++ % kPoolSize)];
            photo({blobRecord, blobSlot, QStringLiteral("foto_%1_%2.jpg").arg(blobRecord).arg(blobSlot),
                   content});
            ++mix.blobPictures;
            mix.blobBytes += content.size();
            mix.largestBlob = std::max(mix.largestBlob, static_cast<qint64>(content.size()));
            continue;
        }
        // Records rotate over the three tables, four files each. For example, files 1 to 4 go to
        // table 0 record 1, files 5 to 8 to table 1 record 1, and files 9 to 12 to table 2 with
        // the next shared rural number.
        if (fileSlot == kPerRecord) {
            table = (table + 1) % 3;
            fileRecord[table] = table == kRuralTable ? ++ruralRecords : fileRecord[table] + 1;
            parents[static_cast<std::size_t>(table)]({fileRecord[table]});
            fileSlot = 0;
        }
        ++fileSlot;
        const bool isJpeg = kind == Kind::Jpeg;
        const QByteArray& content = isJpeg ? contents.jpegs[static_cast<std::size_t>(jpeg++ % kPoolSize)]
                                           : contents.pdfs[static_cast<std::size_t>(pdf++ % kPoolSize)];
        // A file name is unique because the table, the record within that table and the slot are
        // unique together.
        const QString name = QStringLiteral("anexo_%1_%2_%3.%4")
                                 .arg(table)
                                 .arg(fileRecord[table])
                                 .arg(fileSlot)
                                 .arg(isJpeg ? QStringLiteral("jpg") : QStringLiteral("pdf"));
        // The file is written before its row is inserted; a failed write throws, and the commit is
        // not reached.
        writeFile(inst.attachmentFolder() + name, content);
        children[static_cast<std::size_t>(table)]({fileRecord[table], fileSlot, name});
        ++mix.files;
        (isJpeg ? mix.jpegFiles : mix.pdfFiles) += 1;
        mix.fileBytes += content.size();
    }
    // The company's backup folder, or none ("S" in V12: no copy).
    t.execute(QStringLiteral("UPDATE GR_PARAMETROS SET V06_PGR = ?, V12_PGR = ?"),
              {inst.root + QStringLiteral("backup/"),
               request.backupCopy ? platform::fb::Value() : platform::fb::Value(QStringLiteral("S"))});
    // The commit comes before the detach. Only after the commit do the rows become visible to
    // makeArchive and to later runs.
    t.commit();
    main.detach();
}

// Rows of earlier imports: other records (keys of exercise 1999) on screens
// of their own, numbered by the tables' triggers. One statement, run by the
// server.
void fillArchive(const Installation& inst, const FixtureRequest& request) {
    // Runs after makeArchive, on the archive it made.
    auto archive = platform::fb::Connection::attach(inst.archiveDatabase(), QStringLiteral("OPRKVR"),
                                                    QStringLiteral("wobnul"));
    // Dropping these indices lets a benchmark measure the archive without the look-up indices that
    // the program's schema defines.
    if (!request.lookUpIndices) {
        archive.execute(QStringLiteral("DROP INDEX ") + ArchiveSchema::imageLookupIndex().name);
        archive.execute(QStringLiteral("DROP INDEX ") + ArchiveSchema::documentLookupIndex().name);
    }
    // The block loops archiveRows / 2 times and inserts one image and one document each time, so
    // an odd count loses one row: 1001 gives 500 + 500. The keys end in |1999 and the forms are
    // FrmAntigo0 to FrmAntigo39, so none matches a benchmark record.
    if (request.archiveRows > 0) {
        archive.execute(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                "INSERT INTO FT_IMAGENS (INDICE_IMG, SEQ_IMG, CHAVE_KVR_IMG, MODULO_IMG, FORM_IMG, "
                "DESCRFORM_IMG, NOME_ARQ_IMG, EXTENSAO_IMG, LOGIN_INC_IMG, DTA_INC_IMG) VALUES (0, 1, "
                "'1|' || :I || '|1999', 'Outro', 'FrmAntigo' || MOD(:I, 40), 'Tela antiga', "
                "'antigo_' || :I || '.jpg', 'JPG', 'CARGA', CURRENT_TIMESTAMP); "
                "INSERT INTO FT_DOCUMENTOS (INDICE_DOC, SEQ_DOC, CHAVE_KVR_DOC, MODULO_DOC, FORM_DOC, "
                "DESCRFORM_DOC, NOME_ARQ_DOC, EXTENSAO_DOC, LOGIN_INC_DOC, DTA_INC_DOC) VALUES (0, 1, "
                "'1|' || :I || '|1999', 'Outro', 'FrmAntigo' || MOD(:I, 40), 'Tela antiga', "
                "'antigo_' || :I || '.pdf', 'PDF', 'CARGA', CURRENT_TIMESTAMP); "
                "I = I + 1; END END")
                .arg(request.archiveRows / 2));
    }
    archive.detach();
}

} // namespace

// A camera-like JPEG of about `target` bytes: smooth colour with sensor
// noise, so that the coder keeps many bytes per pixel.
QByteArray jpegNear(qint64 target, quint32 seed) {
    // The seed makes both the sample and the final picture reproducible.
    QRandomGenerator random(seed);
    auto noisy = [&random](int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                // Each pixel is a diagonal gradient value plus noise from 0 to 95, wrapped modulo
                // 256 in each channel.
                const int base = (x + y) % 256;
                const int n = random.bounded(96);
                line[x] = qRgb((base + n) % 256, (base / 2 + n) % 256, (255 - base + n) % 256);
            }
        }
        return image;
    };
    // Bytes per pixel of this kind of picture, then the size that gives the target.
    const double perPixel = static_cast<double>(jpegOf(noisy(256, 256)).size()) / (256.0 * 256.0);
    const double pixels = static_cast<double>(target) / perPixel;
    // The picture is made in a 4:3 shape: from w·h = pixels and w = 4h/3 it follows that w =
    // √(pixels·4/3). With a rate of 1.0 and a target of 124800 bytes, that gives width 407 and
    // height 306. The picture is never smaller than 64 × 48.
    const int width = std::max(64, static_cast<int>(std::sqrt(pixels * 4.0 / 3.0)));
    const int height = std::max(48, static_cast<int>(pixels / width));
    return jpegOf(noisy(width, height));
}

// A PDF-like document of exactly `size` bytes: a header, text and bytes
// that do not compress (embedded pictures), and the end marker.
QByteArray pdfOf(qint64 size, quint32 seed) {
    // The body is whatever remains after the header and the tail. When size is below their
    // combined length, the body is clamped to 0 and the result is just the header and the tail.
    QByteArray out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj << /Type /Catalog >> endobj\n";
    const QByteArray tail = "\n%%EOF\n";
    const qsizetype body = static_cast<qsizetype>(size) - out.size() - tail.size();
    QByteArray noise(std::max<qsizetype>(0, body), Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    return out + noise + tail;
}

// The string has the form host/port:path; root already ends with "/".
QString Installation::mainDatabase() const {
    return QStringLiteral("localhost/%1:%2QMT_DADOS/KVRDADOS.FDB").arg(port).arg(root);
}
QString Installation::archiveDatabase() const {
    return QStringLiteral("localhost/%1:%2QMT_DADOS/KVRARQUIVOS.FDB").arg(port).arg(root);
}
QString Installation::attachmentFolder() const {
    return root + QStringLiteral("anexos/");
}

// The order of the steps matters: the program folder must be set before the databases are made,
// fillMain needs the attachment folder, and fillArchive needs the archive made by makeArchive.
Installation buildInstallation(const QString& folder, int port, const FixtureRequest& request) {
    Installation inst;
    // Emptying the folder first means no database, file or backup of an earlier build carries
    // over.
    QDir(folder).removeRecursively();
    inst.root = QDir(folder).absolutePath() + QLatin1Char('/');
    inst.port = port;
    for (const char* sub : {"QMT_DADOS", "anexos", "backup"}) {
        QDir().mkpath(inst.root + QString::fromLatin1(sub));
    }
    writeFile(inst.root + QStringLiteral("kvr.ini"), fixtures::kvrIniFor(inst.root, port).toLatin1());
    // The CRLF lines point the import's source at this installation's attachment folder.
    writeFile(
        inst.root + QStringLiteral("CargaAnexos.ini"),
        QStringLiteral("[KVR]\r\nCOMBOORIGEM=1\r\nPATHORIGEM=%1\r\n").arg(inst.attachmentFolder()).toUtf8());
    platform::setProgramFolder(inst.root);
    fixtures::createMainDatabase(inst.mainDatabase(), QStringLiteral("OPRKVR"), QStringLiteral("wobnul"));
    fillMain(inst, request, inst.mix);
    makeArchive(inst);
    fillArchive(inst, request);
    return inst;
}

// Removes any existing archive file first, so that CreateDataBase makes a new one.
void makeArchive(const Installation& inst) {
    const QString file = inst.root + QStringLiteral("QMT_DADOS/KVRARQUIVOS.FDB");
    if (QFileInfo::exists(file) && !QFile::remove(file)) {
        throw std::runtime_error("the archive database could not be removed");
    }
    // Made as the program makes it.
    platform::setProgramFolder(inst.root);
    CountedDialogs dialogs;
    TDMArq dmArq;
    Tdm tdm(dialogs);
    const OperatorContext contexto{QStringLiteral("bench"), QStringLiteral("1"), {}, {}, {}};
    // Binding to the main data module comes first, as the archive's creation goes through it.
    dmArq.bind(tdm, contexto);
    const bool made = dmArq.CreateDataBase();
    // Both connections are closed before the result is checked, so a failure throws with nothing
    // left open.
    dmArq.ConARQ.close();
    tdm.Conexao.close();
    if (!made) {
        throw std::runtime_error("the archive database could not be created");
    }
}

// Only the port and kvr.ini change. The root, the databases and the files stay where they are.
void pointAt(Installation& inst, int port) {
    inst.port = port;
    writeFile(inst.root + QStringLiteral("kvr.ini"), fixtures::kvrIniFor(inst.root, port).toLatin1());
}

// Clearing COD_IMP_ARQ on every child row and both archive indices on every parent row puts the
// main database back into the state before an import.
void resetMainDatabase(const Installation& inst) {
    auto main = platform::fb::Connection::attach(inst.mainDatabase(), QStringLiteral("OPRKVR"),
                                                 QStringLiteral("wobnul"));
    platform::fb::Transaction t(main);
    for (const char* child : {"AG_ANEXOS_SS", "LI_ANEXOS", "RR_ANEXOS", "RR_CAD_FOTOS"}) {
        t.execute(QStringLiteral("UPDATE %1 SET COD_IMP_ARQ = NULL").arg(QString::fromLatin1(child)));
    }
    for (const char* parent : {"AG_CADSS", "LI_MOBIL", "RR_CAD_RURAL"}) {
        const QString p = QString::fromLatin1(parent);
        // Each parent table's column suffix is chosen by its name; any name other than the first
        // two gets RRR.
        const QString suffix = p == QStringLiteral("AG_CADSS")   ? QStringLiteral("CSS")
                               : p == QStringLiteral("LI_MOBIL") ? QStringLiteral("MBL")
                                                                 : QStringLiteral("RRR");
        t.execute(QStringLiteral("UPDATE %1 SET INDICE_IMG_%2 = NULL, INDICE_DOC_%2 = NULL").arg(p, suffix));
    }
    t.commit();
    // The reset leaves the old version of every row it changed, and so did
    // the run before it; read whole now, with no older transaction left to
    // need them, every table lets them go here and not in the next timed
    // run, so that every run starts from the same tables whatever ran
    // before it.
    platform::fb::Transaction reading(main, platform::fb::Transaction::Access::ReadOnly);
    // Every table that the reset changed is read in full.
    for (const char* table :
         {"AG_ANEXOS_SS", "LI_ANEXOS", "RR_ANEXOS", "RR_CAD_FOTOS", "AG_CADSS", "LI_MOBIL", "RR_CAD_RURAL"}) {
        reading.select(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table)));
    }
    reading.commit();
    main.detach();
    // A run writes its backup copies as new files, not over those of an
    // earlier run.
    const QString backup = inst.root + QStringLiteral("backup");
    // The folder is deleted and made again; if either step fails, this throws.
    if (!QDir(backup).removeRecursively() || !QDir().mkpath(backup)) {
        throw std::runtime_error("the backup folder could not be emptied");
    }
}

// Files that cannot be opened for reading and writing are skipped rather than reported.
void settleDisk(const Installation& inst) {
    QDirIterator files(inst.root, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadWrite)) {
            platform::syncToDisk(file);
        }
    }
}

// This runs domains, then tables, then the added columns, each committed before the next uses what
// it made. No look-up index is created.
QString createEmptyArchive(const Installation& inst, const QString& fileName) {
    const QString database =
        QStringLiteral("localhost/%1:%2QMT_DADOS/%3").arg(inst.port).arg(inst.root, fileName);
    auto archive =
        platform::fb::Connection::create(database, QStringLiteral("OPRKVR"), QStringLiteral("wobnul"));
    QStringList statements;
    for (const auto& domain : ArchiveSchema::domains()) {
        statements.append(domain.statement);
    }
    statements += ArchiveSchema::imagesTable();
    statements += ArchiveSchema::documentsTable();
    statements += ArchiveSchema::documentCourtColumns();
    statements += ArchiveSchema::imageCourtColumns();
    statements += ArchiveSchema::documentCompressedColumn();
    statements += ArchiveSchema::imageCompressedColumn();
    for (const QString& statement : statements) {
        // Each commits before the next uses what it made.
        archive.execute(statement);
    }
    archive.detach();
    return database;
}

// Each dialog is stored as "caption: text". The answer is the request's default button, or Ok when
// it has none.
platform::DialogButton CountedDialogs::show(const platform::DialogRequest& request) {
    shown.append(request.caption + QStringLiteral(": ") + request.text);
    return request.defaultButton != platform::DialogButton::None ? request.defaultButton
                                                                 : platform::DialogButton::Ok;
}

} // namespace bench
