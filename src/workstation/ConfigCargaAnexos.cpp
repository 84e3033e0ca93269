/*
 * Reads and writes the tool's settings as strings in one section of a profile file. Each call
 * builds its own platform::ProfileFile on the stored path, so the only state kept between le and
 * grava is that path and the message of the last write.
 */
#include "ConfigCargaAnexos.h"

#include "ValoresPrin.h"

#include "platform/ProfileFile.h"
#include "platform/ProgramFolder.h"

namespace {

const QString kSecao = QStringLiteral("KVR");
const QString kComboOrigem = QStringLiteral("COMBOORIGEM");
const QString kPathOrigem = QStringLiteral("PATHORIGEM");
const QString kExtImg = QStringLiteral("EXTIMG");
const QString kExtDoc = QStringLiteral("EXTDOC");

// A whole number in decimal; anything else gives the default, as the
// profile API's integer reading does.
int leInteiro(const QString& texto, int padrao) {
    bool ok = false;
    // Base 10 only: "010" reads as 10, while "0x1" or blank text falls back to the default.
    const int valor = texto.toInt(&ok, 10);
    return ok ? valor : padrao;
}

} // namespace

ConfigCargaAnexos::ConfigCargaAnexos()
    : ConfigCargaAnexos(platform::programFolder() + QStringLiteral("CargaAnexos.ini")) {}

ConfigCargaAnexos::ConfigCargaAnexos(QString caminho) : m_caminho(std::move(caminho)) {}

ConfiguracaoCarga ConfigCargaAnexos::le() const {
    const platform::ProfileFile ini(m_caminho);
    ConfiguracaoCarga valores;
    valores.extImg = ini.readString(kSecao, kExtImg, ExtIMGPadrao);
    valores.extDoc = ini.readString(kSecao, kExtDoc, ExtDOCPadrao);
    valores.comboOrigem = leInteiro(ini.readString(kSecao, kComboOrigem), 0);
    // The folder is read only in mode 1; in any other mode pathOrigem stays nullopt, whatever the
    // file holds.
    if (valores.comboOrigem == 1) {
        valores.pathOrigem = ini.readString(kSecao, kPathOrigem);
    }
    return valores;
}

bool ConfigCargaAnexos::grava(const ConfiguracaoCarga& valores) {
    platform::ProfileFile ini(m_caminho);
    // The && chain stops at the first write that fails, so the keys after it are not attempted.
    const bool gravou = ini.writeString(kSecao, kComboOrigem, QString::number(valores.comboOrigem)) &&
                        ini.writeString(kSecao, kPathOrigem, valores.pathOrigem.value_or(QString())) &&
                        ini.writeString(kSecao, kExtImg, valores.extImg) &&
                        ini.writeString(kSecao, kExtDoc, valores.extDoc);
    // A successful write clears the message left by an earlier failure.
    m_erro = gravou ? QString()
                    : QStringLiteral("Não foi possível gravar em %1: %2").arg(m_caminho, ini.errorString());
    return gravou;
}
