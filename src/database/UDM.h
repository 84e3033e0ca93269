#pragma once

#include "ErrosAplicacao.h"

#include "platform/Dialogs.h"
#include "platform/SqlConnection.h"
#include "platform/firebird/Row.h"

#include <QDateTime>
#include <QString>

#include <exception>

class QObject;

// The main data module: everything the program needs of the product's main
// database "KVRDADOS.FDB". Nothing connects when it is created; Conexao
// connects at the first statement that needs it and stays connected.
class Tdm {
public:
    explicit Tdm(platform::Dialogs& dialogs);
    Tdm(const Tdm&) = delete;
    Tdm& operator=(const Tdm&) = delete;

    // Rebuilds the connection parameters from kvr.ini at every connect and
    // chooses the login by probing the administrator's.
    void ConexaoBeforeConnect(platform::SqlConnection& sender);
    // Update errors of the source-row chain, which is only ever read.
    void dspAUXUpdateError(const QString& mensagem);
    // The application-wide error handler (ErrosAplicacao), shaped to serve
    // as the handler of errors that reach the event loop; nothing installs
    // it. The maker's addresses come from the program's settings file at
    // each call. A lost connection reopens Conexao, and an error of that
    // reopening leaves the handler.
    void AppException(QObject* Sender, const std::exception_ptr& E);

    platform::SqlConnection Conexao;
    platform::SqlConnection ConAUX; // the administrator-login probe only
    platform::Dialogs& msg;         // every dialog of the store and the window

    // The source-row chain: the query text of the source being imported
    // and its rows.
    QString sqlAUXCommandText;
    platform::fb::RowSet cdsAux;
    void abreCdsAux();
    void fechaCdsAux();

    // The main database server's clock; errors reach the caller.
    QDateTime PegaDataHoraServidor();
    // Runs one statement on the main database, committed at once; false on
    // any error, silently.
    bool ExecSQLPrin(const QString& sql);
    // The same, telling the operator when it fails.
    void ExecSQLPrinAviso(const QString& sql);

private:
    bool TestaConexaoAdmin(const QString& caminho);
};

// The one instance, created at start-up after the archive data module and
// installed by the main window for its lifetime.
extern Tdm* dm;
