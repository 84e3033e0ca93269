#pragma once

// File routines shared by the whole program. Paths are given in the
// product's own form; a backslash is read as a separator where the local
// disk uses "/".

#include <QLocale>
#include <QString>

// Copies the bytes of `origem` onto `destino`, replacing a read-only
// destination, and deletes the source afterwards when `apagaOrigem` is
// true. False on any failure, with no message. A source that cannot be
// opened leaves the destination untouched (nothing is created), and a
// source and destination that name one file are refused.
bool CopiaArquivo(const QString& origem, const QString& destino, bool apagaOrigem);

// Deletes the files that the pattern names; "*" and "?" may appear in its
// last part only. Folders, hidden files and read-only files are passed
// over, as is any file that cannot be deleted.
void ApagaArquivos(const QString& padrao);

// The system's temporary folder, ending with a separator.
QString PegaDiretorioTemp();

// The program's file version: four numbers joined by ".".
QString PegaVersaoExe();

// The size of the file as text: above 2^30 bytes in GB, above 2^20 in MB,
// above 1,024 in KB, else in bytes without a unit; the number rounded half
// away from zero and grouped by thousands with the locale's separator. A
// folder, or a path that names nothing, gives 0.
QString TamanhoArquivo(const QString& caminho, const QLocale& local = QLocale::system());
