#include "BackupCopies.h"

#include "database/SharedFiles.h"

BackupCopies::~BackupCopies() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_encerrando = true;
    }
    m_mudou.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void BackupCopies::copia(const QString& origem, const QString& destino) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_fila.emplace_back(origem, destino);
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { trabalha(); });
        }
    }
    m_mudou.notify_all();
}

void BackupCopies::aguarda() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_mudou.wait(lock, [this] { return m_fila.empty() && !m_copiando; });
}

void BackupCopies::trabalha() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_mudou.wait(lock, [this] { return !m_fila.empty() || m_encerrando; });
        if (m_fila.empty()) {
            return; // ending, and every copy asked is written
        }
        const std::pair<QString, QString> copia = std::move(m_fila.front());
        m_fila.pop_front();
        m_copiando = true;
        lock.unlock();
        try {
            // Its result is not looked at, as in the store's own copy.
            CopiaArquivo(copia.first, copia.second, false);
        } catch (...) {
            // Nothing to report: a failed copy passes silently.
        }
        lock.lock();
        m_copiando = false;
        m_mudou.notify_all();
    }
}
