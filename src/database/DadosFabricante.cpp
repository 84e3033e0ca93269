/*
 * Reads the maker's web address and support e-mail from section KVR of a settings file. leOuPadrao
 * swaps in the built-in default whenever the read returns an empty string, so an absent key and a
 * blank value look the same.
 */
#include "DadosFabricante.h"

#include "platform/ProfileFile.h"

namespace {

const QString kSecao = QStringLiteral("KVR");
const QString kSitePadrao = QStringLiteral("www.tarvesco.com.br");
const QString kEmailPadrao = QStringLiteral("suporte@tarvesco.com.br");

QString leOuPadrao(const platform::ProfileFile& ini, const QString& chave, const QString& padrao) {
    const QString valor = ini.readString(kSecao, chave);
    return valor.isEmpty() ? padrao : valor;
}

} // namespace

DadosFabricante LeDadosFabricante(const QString& caminhoIni) {
    const platform::ProfileFile ini(caminhoIni);
    return {leOuPadrao(ini, QStringLiteral("SITEFABRICANTE"), kSitePadrao),
            leOuPadrao(ini, QStringLiteral("EMAILSUPORTE"), kEmailPadrao)};
}
