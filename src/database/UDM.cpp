/*
 * Sets up the connection to the main database and runs statements on it. Before each connect, an
 * administrator login is tried on the separate ConAUX connection, and the application login is
 * used when that try fails. The module also reads the server clock, holds the source-row chain and
 * forwards errors to the injected dialogs. The global dm pointer starts null.
 */
#include "UDM.h"

#include "TrataErros.h"
#include "funcoes.h"

#include "platform/ProgramFolder.h"

#include <QCoreApplication>

Tdm* dm = nullptr;

namespace {

const QString kDatabaseFile = QStringLiteral("KVRDADOS.FDB");

void writeLoginParams(platform::SqlConnection& connection, const QString& user, const QString& password,
                      const QString& database) {
    connection.setParam(QStringLiteral("User_Name"), user);
    connection.setParam(QStringLiteral("Password"), password);
    connection.setParam(QStringLiteral("SQLDialect"), QStringLiteral("3"));
    connection.setParam(QStringLiteral("ServerCharSet"), QStringLiteral("WIN1252"));
    connection.setParam(QStringLiteral("DataBase"), database);
}

} // namespace

Tdm::Tdm(platform::Dialogs& dialogs) : msg(dialogs) {
    Conexao.setBeforeConnect([this](platform::SqlConnection& sender) { ConexaoBeforeConnect(sender); });
}

void Tdm::ConexaoBeforeConnect(platform::SqlConnection& sender) {
    const QString banco = PegaCaminho(QStringLiteral("B"));
    // Asked only so that a missing reports folder is created; a folder that
    // cannot be created ends the connect here, before any login is tried.
    PegaCaminho(QStringLiteral("RPT"));
    // The probe runs on ConAUX before any parameter of sender is written, so a failed
    // administrator login never touches the connection being opened.
    const bool admin = TestaConexaoAdmin(banco + kDatabaseFile);
    sender.setVendorLib(PegaCaminho(QStringLiteral("DLLFB")));
    if (admin) {
        writeLoginParams(sender, QStringLiteral("SYSDBA"), QStringLiteral("plumtrees"),
                         banco + kDatabaseFile);
    } else {
        writeLoginParams(sender, QStringLiteral("OPRKVR"), QStringLiteral("wobnul"), banco + kDatabaseFile);
    }
}

bool Tdm::TestaConexaoAdmin(const QString& caminho) {
    try {
        // Closed first so each probe connects afresh, and closed again after success so the probe
        // keeps no attachment. Only std::exception failures are caught, and they mean false.
        ConAUX.close();
        ConAUX.setVendorLib(PegaCaminho(QStringLiteral("DLLFB")));
        writeLoginParams(ConAUX, QStringLiteral("SYSDBA"), QStringLiteral("plumtrees"), caminho);
        ConAUX.open();
        ConAUX.close();
        return true;
    } catch (const std::exception&) {
        ConAUX.close();
        return false;
    }
}

void Tdm::dspAUXUpdateError(const QString& mensagem) {
    TrataErroGravacao(msg, mensagem);
}

void Tdm::AppException(QObject* /*Sender*/, const std::exception_ptr& E) {
    ErrosAplicacao(msg, LeDadosFabricante(platform::programFolder() + QStringLiteral("CargaAnexos.ini")),
                   QCoreApplication::applicationName(),
                   [this] {
                       // Close then open forces a new connect, so ConexaoBeforeConnect runs again
                       // and chooses the login once more.
                       Conexao.close();
                       Conexao.open();
                   })
        .trata(E);
}

void Tdm::abreCdsAux() {
    cdsAux = Conexao.select(sqlAUXCommandText);
    cdsAux.setName(QStringLiteral("cdsAux"));
}

void Tdm::fechaCdsAux() {
    // Assigning an empty RowSet drops the rows; sqlAUXCommandText is kept for the next abreCdsAux.
    cdsAux = platform::fb::RowSet();
}

QDateTime Tdm::PegaDataHoraServidor() {
    const auto rows =
        Conexao.select(QStringLiteral("SELECT CURRENT_TIMESTAMP AS DATABANCO FROM RDB$DATABASE"));
    return rows.first()[QStringLiteral("DATABANCO")].toDateTime();
}

bool Tdm::ExecSQLPrin(const QString& sql) {
    try {
        Conexao.execute(sql);
        return true;
    } catch (const std::exception&) {
        // Only std::exception failures are swallowed, and the caller learns nothing but false.
        return false;
    }
}

void Tdm::ExecSQLPrinAviso(const QString& sql) {
    try {
        Conexao.execute(sql);
    } catch (const std::exception&) {
        msg.inform(platform::DialogKind::SystemMessageBox, QStringLiteral("Atenção"),
                   QStringLiteral("Erro no processo de gravação do registro.\rTente Novamente!"),
                   platform::DialogIcon::Error);
    }
}
