/*
 * Checks the error's dynamic type in order: FbError gives its message, ErroTexto its text,
 * anything else what() read as UTF-8.
 */
#include "MensagemErro.h"

#include "database/funcoes.h"
#include "platform/firebird/FbError.h"

QString MensagemErro(const std::exception& erro) {
    if (const auto* fb = dynamic_cast<const platform::fb::FbError*>(&erro)) {
        return fb->message();
    }
    if (const auto* t = dynamic_cast<const ErroTexto*>(&erro)) {
        return t->mensagem();
    }
    return QString::fromUtf8(erro.what());
}
