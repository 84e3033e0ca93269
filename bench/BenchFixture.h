#pragma once

// An installation for the import benchmarks: the product's main database
// (the fixture schema) with attachment rows in sources 1 (AG_CADSS), 2
// (LI_MOBIL) and 11 (RR_CAD_RURAL, whose RR_CAD_FOTOS holds pictures in a
// blob column), the attachment files, an empty archive database, kvr.ini
// and CargaAnexos.ini in a program folder, all on a Firebird server of this
// machine.

#include "ProcessMemory.h"

#include "platform/Dialogs.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace bench {

// What the installation holds.
struct Mix {
    int files = 0;          // attachment rows naming a file
    int jpegFiles = 0;      // of them JPEG pictures
    int pdfFiles = 0;       // of them PDF documents
    int blobPictures = 0;   // pictures held in RR_CAD_FOTOS.IMAGEM_FOT
    qint64 fileBytes = 0;   // all the files together
    qint64 blobBytes = 0;   // all the pictures in blob columns together
    qint64 largestBlob = 0; // the largest picture in a blob column
    int total() const { return files + blobPictures; }
};

// The benchmark's attachment mix: of n attachments 10 % pictures in blob
// columns, 60 % JPEG files of 100 to 800 KB and 30 % PDF files of 50 KB to
// 2 MB, spread over the three sources, four attachments to a record.
// With onlyBlobBytes > 0: source 11 alone, pictures in blob columns only,
// as many as it takes to reach that many bytes.
struct FixtureRequest {
    int attachments = 2000;
    qint64 onlyBlobBytes = 0;
    bool backupCopy = true; // the company keeps a backup copy of stored files
    // Rows already in the archive, half images and half documents, of other
    // records than the benchmark's; with or without the look-up indices
    // that AtualizarBanco makes.
    int archiveRows = 0;
    bool lookUpIndices = true;
};

struct Installation {
    QString root; // the program folder, ends with "/"
    int port = 0;
    Mix mix;

    QString mainDatabase() const;    // the database string of KVRDADOS.FDB
    QString archiveDatabase() const; // the database string of KVRARQUIVOS.FDB
    QString attachmentFolder() const;
};

// Builds the installation in root (emptied first). Throws on failure.
Installation buildInstallation(const QString& root, int port, const FixtureRequest& request);

// The installation's archive database removed and made again, empty, as
// the program makes it. Throws on failure.
void makeArchive(const Installation& installation);

// The installation's configuration and database strings pointed at another
// port of this machine (a relay in front of the server, or the server).
void pointAt(Installation& installation, int port);

// Undoes an import on the main database: every attachment row of the three
// sources to import again, the records without archive indices, and the
// backup folder empty.
void resetMainDatabase(const Installation& installation);

// Every file of the installation written to the disk: a timed run must not
// share the disk with the write-back of what was written before it (the
// fixture's files, the archives and backup copies of earlier rounds), or
// each round is slower than the one before.
void settleDisk(const Installation& installation);

// A fresh, empty archive database with the given file name beside the
// archive; its database string.
QString createEmptyArchive(const Installation& installation, const QString& fileName);

// Dialogs of an unattended run: each one counted and kept, answered with its
// default button.
class CountedDialogs : public platform::Dialogs {
public:
    platform::DialogButton show(const platform::DialogRequest& request) override;
    QStringList shown;
};

// A camera-like JPEG of about `target` bytes: smooth colour with sensor
// noise, so that the coder keeps many bytes per pixel.
QByteArray jpegNear(qint64 target, quint32 seed);
// A PDF-like document of exactly `size` bytes, most of it incompressible.
QByteArray pdfOf(qint64 size, quint32 seed);

} // namespace bench
