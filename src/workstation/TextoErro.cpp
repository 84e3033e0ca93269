/*
 * Rethrows a stored exception to pick its text by type, and can rebuild it as an ErroTexto that
 * carries an extra note.
 */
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

std::exception_ptr ComAvisoKvrIni(std::exception_ptr erro) {
    const QString aviso = AvisoKvrIni();
    if (aviso.isEmpty()) {
        return erro;
    }
    // The rebuilt error is always an ErroTexto, so the original exception type is not kept.
    return std::make_exception_ptr(ErroTexto(TextoErro(erro) + QLatin1Char('\n') + aviso));
}
