#include "BackupCopies.h"

#include "database/SharedFiles.h"

void BackupCopies::copia(const QString& origem, const QString& destino) {
    // Its result is not looked at, as in the store's own copy.
    m_thread.run([origem, destino] { CopiaArquivo(origem, destino, false); });
}
