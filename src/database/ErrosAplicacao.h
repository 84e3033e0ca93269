#pragma once

#include "DadosFabricante.h"

#include "platform/Dialogs.h"
#include "platform/firebird/FbError.h"

#include <QString>

#include <exception>
#include <functional>

// The application-wide error handler: from the kind of an error and the
// English words of its text it picks the Portuguese message the operators
// know, and shows at most one dialog. It keeps no state; the only thing it
// changes is the main connection, which a lost connection has it reopen.
class ErrosAplicacao {
public:
    // Closes and reopens the main connection; what it raises leaves trata().
    using Reconecta = std::function<void()>;

    // tituloAplicacao captions the simple message boxes.
    ErrosAplicacao(platform::Dialogs& dialogos, DadosFabricante fabricante, QString tituloAplicacao,
                   Reconecta reconecta);

    // The error, by kind: a Firebird error with a status code, an error of
    // a dataset or field, a conversion error, any other. An invalid memory
    // access is no exception in this program, so that kind has no branch.
    void trata(const std::exception_ptr& erro);

private:
    void trataBanco(const QString& texto);
    void trataOutro(const QString& texto);
    void mensagem(const QString& texto);
    void erro(const QString& texto);
    void informacao(const QString& texto);

    platform::Dialogs& m_dialogos;
    DadosFabricante m_fabricante;
    QString m_titulo;
    Reconecta m_reconecta;
};

// True when the status code has a fixed text of its own.
bool TemTextoFirebird(qint64 codigo);
// Shows, in a simple message box captioned with the application's title,
// the fixed text of the error's status code (followed by the server's
// message for some codes); a code without a text shows nothing.
void MostraErroFirebird(platform::Dialogs& dialogos, const DadosFabricante& fabricante,
                        const QString& tituloAplicacao, const platform::fb::FbError& E);
