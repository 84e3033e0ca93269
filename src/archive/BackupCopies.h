#pragma once

#include "platform/SerialThread.h"

#include <QString>

// File copies made on a thread of their own, one at a time and in the
// order asked. The import hands the store's backup copies here, so that the
// disk writes one while the attachment's write-back goes to the server. A
// copy that fails passes silently, as the store's file copy always has.
// Whoever hands copies here waits for them before touching their source or
// destination again; the destructor waits for every copy asked.
class BackupCopies {
public:
    // Copies the file `origem` to `destino`, replacing it, without deleting
    // the source (CopiaArquivo), after the copies asked before.
    void copia(const QString& origem, const QString& destino);
    // Returns when every copy asked so far is written.
    void aguarda() { m_thread.wait(); }

private:
    platform::SerialThread m_thread;
};

// Waits for the copies when its scope ends, however it ends.
class AguardaCopias {
public:
    explicit AguardaCopias(BackupCopies& copias) : m_copias(copias) {}
    ~AguardaCopias() { m_copias.aguarda(); }
    AguardaCopias(const AguardaCopias&) = delete;
    AguardaCopias& operator=(const AguardaCopias&) = delete;

private:
    BackupCopies& m_copias;
};
