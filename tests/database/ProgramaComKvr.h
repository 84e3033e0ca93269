#pragma once

// A program folder of the test's own, where a test writes the product's
// configuration file as an installation would have it.

#include "platform/ProgramFolder.h"
#include "platform/Win1252.h"
#include "support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <vector>

class ProgramaComKvr {
public:
    ProgramaComKvr() { platform::setProgramFolder(m_dir.path()); }
    ~ProgramaComKvr() { platform::resetProgramFolder(); }
    ProgramaComKvr(const ProgramaComKvr&) = delete;
    ProgramaComKvr& operator=(const ProgramaComKvr&) = delete;

    // Writes the file with Windows line ends and code page, as the
    // product's installer does. "%1" in the text stands for the local
    // folder of this test (see pasta()).
    void escreve(const QString& texto, const QString& nome = QStringLiteral("kvr.ini")) const {
        QFile arquivo(m_dir.file(nome));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QString conteudo = local(texto);
        conteudo.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        const QByteArray bytes = platform::win1252::encode(conteudo);
        ASSERT_EQ(arquivo.write(bytes), bytes.size());
    }

    // The file as an editor saved it, byte for byte.
    void escreveBytes(const QByteArray& bytes, const QString& nome = QStringLiteral("kvr.ini")) const {
        QFile arquivo(m_dir.file(nome));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(arquivo.write(bytes), bytes.size());
    }

    // The text with "%1" replaced by the test's folder.
    QString local(const QString& texto) const {
        QString resultado = texto;
        return resultado.replace(QStringLiteral("%1"), pasta());
    }

    // The text of a resolver's folder error. The folder is given as the
    // resolver builds it and as a system whose separator is "/" names it on
    // its disk ("%1" stands for the test's folder in both); a system whose
    // separator is "\" names it as it was built.
    QString erroPasta(const char* construida, const char* emDiscoComBarra) const {
        const char* pasta = QDir::separator() == QLatin1Char('/') ? emDiscoComBarra : construida;
        return QStringLiteral("Não é possível criar o diretório: ") + local(QString::fromUtf8(pasta));
    }

    void remove(const QString& nome = QStringLiteral("kvr.ini")) const { QFile::remove(m_dir.file(nome)); }

    // The test's folder on the local disk, without a closing separator:
    // values that must name real folders are written under it.
    QString pasta() const { return m_dir.path(); }

    void criaPastas(const QStringList& relativas) const {
        for (const QString& relativa : relativas) {
            ASSERT_TRUE(QDir().mkpath(m_dir.file(relativa))) << qPrintable(relativa);
        }
    }
    bool existePasta(const QString& relativa) const { return QDir(m_dir.file(relativa)).exists(); }
    // Every folder below the test's folder, relative to it, sorted.
    QStringList pastasSob() const {
        QStringList pastas;
        QDirIterator it(pasta(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            pastas.append(QDir(pasta()).relativeFilePath(it.next()));
        }
        pastas.sort();
        return pastas;
    }

private:
    testsupport::TempDir m_dir;
};

// A table of resolver answers for one configuration file.
namespace {

QString t(const char* texto) {
    return QString::fromUtf8(texto);
}

struct Caso {
    const char* codigo;
    const char* resposta;
};

struct Tabela {
    const char* descricao;
    const char* ini; // nullptr: no configuration file at all
    std::vector<Caso> casos;
};

} // namespace
