#include "TextoErro.h"

#include "database/funcoes.h"
#include "platform/firebird/FbError.h"

QString TextoErro(std::exception_ptr erro) {
    try {
        std::rethrow_exception(erro);
    } catch (const ErroTexto& e) {
        return e.mensagem();
    } catch (const platform::fb::FbError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}
