#include "AdministraArquivo.h"

#include "OperatorContext.h"
#include "UDM.h"
#include "UDMArquivos.h"
#include "funcoes.h"

#include "platform/firebird/FbError.h"

#include <QScopeGuard>

namespace {

QString textoDoErro(std::exception_ptr erro) {
    try {
        std::rethrow_exception(erro);
    } catch (const platform::fb::FbError& e) {
        return e.message();
    } catch (const ErroTexto& e) {
        return e.mensagem();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

bool servidorNaoAlcancado(std::exception_ptr erro) {
    try {
        std::rethrow_exception(erro);
    } catch (const platform::fb::FbError& e) {
        return e.serverNotReached();
    } catch (...) {
        return false;
    }
}

// The "host/port" part of a database string.
QString servidorDe(const QString& banco) {
    return banco.left(banco.indexOf(QLatin1Char(':')));
}

// Whether the archive lives on the main database's server.
bool mesmoServidor() {
    try {
        return servidorDe(PegaCaminho(QStringLiteral("B"))) ==
               servidorDe(PegaCaminhoArq(QStringLiteral("B")));
    } catch (...) {
        return false;
    }
}

} // namespace

AdministraArquivo::AdministraArquivo(Tdm& dados, TDMArq& arquivos, OperatorContext& contexto)
    : m_dm(dados), m_dmArq(arquivos), m_contexto(contexto) {}

int AdministraArquivo::executa(Operacao operacao, QTextStream& saida) {
    QString banco;
    try {
        banco = PegaCaminhoArq(QStringLiteral("B")) + QStringLiteral("KVRARQUIVOS.FDB");
    } catch (...) {
        saida << QStringLiteral("ERROR: ") << textoDoErro(std::current_exception()) << Qt::endl;
        return 1;
    }
    saida << QStringLiteral("Archive database: ") << banco << Qt::endl;
    const TDMArq::Binding anterior = m_dmArq.binding();
    m_dmArq.bind(m_dm, m_contexto);
    const auto fim = qScopeGuard([this, anterior] {
        m_dmArq.ConARQ.close();
        m_dm.Conexao.close();
        m_dmArq.rebind(anterior);
    });
    const int resultado =
        operacao == Operacao::CreateDataBase ? criaBanco(saida, banco) : atualizaBanco(saida, banco);
    // A failure on the resolvers' defaults: say which kvr.ini was missing or
    // lacked its section.
    if (const QString aviso = AvisoKvrIni(); resultado != 0 && !aviso.isEmpty()) {
        saida << aviso << Qt::endl;
    }
    return resultado;
}

int AdministraArquivo::criaBanco(QTextStream& saida, const QString& banco) {
    // The company whose CRIOU_BCOANX_EMP records the creation, as the window
    // reads it: the first row of GR_CAD_EMPRESA.
    try {
        const auto empresas = m_dm.Conexao.select(QStringLiteral("select COD_EMP from GR_CAD_EMPRESA"));
        m_contexto.vEmpresa = empresas.isEmpty() ? QString() : empresas.first()[0].toString();
    } catch (...) {
        m_contexto.vEmpresa.clear();
        // The archive on the server that was just not reached would only
        // keep the administrator waiting once more for the same failure.
        if (servidorNaoAlcancado(std::current_exception()) && mesmoServidor()) {
            saida << QStringLiteral("ERROR: CreateDataBase: ") << textoDoErro(std::current_exception())
                  << Qt::endl;
            return 1;
        }
        saida << QStringLiteral("WARNING: the main database was not reached: ")
              << textoDoErro(std::current_exception()) << Qt::endl;
    }
    if (m_contexto.vEmpresa.isEmpty()) {
        saida << QStringLiteral("WARNING: no company: CRIOU_BCOANX_EMP of GR_CAD_EMPRESA stays unset")
              << Qt::endl;
    }
    try {
        m_dmArq.CreateDataBase();
    } catch (const ErroCreateDataBase& e) {
        saida << e.mensagem() << QStringLiteral(": ") << e.causa() << Qt::endl;
        return 1;
    }
    saida << QStringLiteral("CreateDataBase: OK, ") << banco << QStringLiteral(" created") << Qt::endl;
    return 0;
}

int AdministraArquivo::atualizaBanco(QTextStream& saida, const QString& banco) {
    // The upgrade itself reports nothing and skips what fails; an archive it
    // cannot reach is said here, with the reason.
    try {
        m_dmArq.ConARQ.open();
    } catch (...) {
        saida << QStringLiteral("ERROR: AtualizarBanco: ") << textoDoErro(std::current_exception())
              << Qt::endl;
        return 1;
    }
    m_dmArq.AtualizarBanco();
    if (!m_dmArq.VerSeExisteBancoAnexos()) {
        saida << QStringLiteral("ERROR: AtualizarBanco: FT_IMAGENS cannot be read in ") << banco << Qt::endl;
        return 1;
    }
    saida << QStringLiteral("AtualizarBanco: OK, ") << banco << QStringLiteral(" is up to date") << Qt::endl;
    return 0;
}
