#include "SharedFiles.h"

#include "platform/LocalPath.h"
#include "platform/TempFolder.h"
#include "platform/VersionText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Large enough to keep the copy fast, small enough that a big attachment
// never sits whole in memory.
constexpr qint64 kBloco = 256 * 1024;

// "*" for any run of characters, "?" for exactly one; every other
// character, brackets included, stands for itself, as in the system's own
// file search.
bool casaCuringa(QStringView padrao, QStringView nome) {
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype estrela = -1;
    qsizetype retorno = 0;
    while (n < nome.size()) {
        if (p < padrao.size() && (padrao[p] == QLatin1Char('?') || padrao[p] == nome[n])) {
            ++p;
            ++n;
        } else if (p < padrao.size() && padrao[p] == QLatin1Char('*')) {
            estrela = p++;
            retorno = n;
        } else if (estrela >= 0) {
            p = estrela + 1;
            n = ++retorno;
        } else {
            return false;
        }
    }
    while (p < padrao.size() && padrao[p] == QLatin1Char('*')) {
        ++p;
    }
    return p == padrao.size();
}

// The rules of the pattern delete for one file: folders, hidden files and
// read-only files (which the system refuses to delete) are left alone.
void apagaSePuder(const QString& local) {
    const QFileInfo info(local);
    if (!info.isFile() || info.isHidden() || !(info.permissions() & QFileDevice::WriteOwner)) {
        return;
    }
    QFile::remove(local);
}

bool copiaConteudo(QFile& fonte, QFile& alvo) {
    // As long as the source was when it was opened: a file that grows
    // meanwhile is cut there, one that shrinks is a failed copy.
    qint64 falta = fonte.size();
    QByteArray bloco(static_cast<qsizetype>(qMin(falta, kBloco)), Qt::Uninitialized);
    while (falta > 0) {
        const qint64 lidos = fonte.read(bloco.data(), qMin(falta, kBloco));
        if (lidos <= 0 || alvo.write(bloco.constData(), lidos) != lidos) {
            return false;
        }
        falta -= lidos;
    }
    return alvo.flush();
}

QString agrupaMilhares(quint64 valor, const QString& separador) {
    const QString digitos = QString::number(valor);
    QString resultado;
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        if (i > 0 && (digitos.size() - i) % 3 == 0) {
            resultado += separador;
        }
        resultado += digitos[i];
    }
    return resultado;
}

} // namespace

bool CopiaArquivo(const QString& origem, const QString& destino, bool apagaOrigem) {
    const QString localOrigem = platform::localPath(origem);
    const QString localDestino = platform::localPath(destino);

    // Creating the destination truncates it: were it the source itself,
    // the file would be lost.
    const QFileInfo infoOrigem(localOrigem);
    const QFileInfo infoDestino(localDestino);
    if (infoOrigem.exists() && infoDestino.exists() &&
        infoOrigem.canonicalFilePath() == infoDestino.canonicalFilePath()) {
        return false;
    }

    if (infoDestino.isFile()) {
        QFile::setPermissions(localDestino, QFile::permissions(localDestino) | QFileDevice::WriteOwner |
                                                QFileDevice::WriteUser);
    }

    // The source is opened first, so that a missing source leaves no
    // empty destination behind.
    QFile fonte(localOrigem);
    if (!fonte.open(QIODevice::ReadOnly)) {
        return false;
    }
    QFile alvo(localDestino);
    if (!alvo.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const bool copiou = copiaConteudo(fonte, alvo);
    alvo.close();
    fonte.close();
    if (!copiou || alvo.error() != QFileDevice::NoError) {
        return false;
    }

    // Only the source itself: its name is not read as a pattern, since on
    // a disk that allows "*" and "?" in names it could match other files.
    if (apagaOrigem && QFileInfo::exists(localOrigem)) {
        apagaSePuder(localOrigem);
    }
    return true;
}

void ApagaArquivos(const QString& padrao) {
    const qsizetype corte = platform::lastSeparator(padrao);
    const QString pasta = padrao.left(corte + 1);
    QString nome = padrao.mid(corte + 1);
    if (nome.isEmpty()) {
        return;
    }
    // The system's search reads "*.*" as every file, with or without a dot.
    if (nome == QLatin1String("*.*")) {
        nome = QStringLiteral("*");
    }
    const QDir dir(pasta.isEmpty() ? QStringLiteral(".") : platform::localPath(pasta));
    const QStringList entradas = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entrada : entradas) {
        if (casaCuringa(nome, entrada)) {
            apagaSePuder(platform::localPath(pasta + entrada));
        }
    }
}

QString PegaDiretorioTemp() {
    return platform::systemTempFolder();
}

QString PegaVersaoExe() {
    return platform::versionText();
}

QString TamanhoArquivo(const QString& caminho, const QLocale& local) {
    const QFileInfo info(platform::localPath(caminho));
    const quint64 bytes = info.isFile() ? static_cast<quint64>(info.size()) : 0;

    quint64 unidade = 1;
    QString sufixo;
    if (bytes > (quint64{1} << 30)) {
        unidade = quint64{1} << 30;
        sufixo = QStringLiteral(" GB");
    } else if (bytes > (quint64{1} << 20)) {
        unidade = quint64{1} << 20;
        sufixo = QStringLiteral(" MB");
    } else if (bytes > 1024) {
        unidade = 1024;
        sufixo = QStringLiteral(" KB");
    }
    // Whole numbers only; a half rounds up (sizes are never negative).
    quint64 valor = bytes / unidade;
    if ((bytes % unidade) * 2 >= unidade) {
        ++valor;
    }
    return agrupaMilhares(valor, local.groupSeparator()) + sufixo;
}
