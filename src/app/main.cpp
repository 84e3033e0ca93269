#include "CommandLine.h"

#include "database/AdministraArquivo.h"
#include "database/OperatorContext.h"
#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "platform/ConsoleDialogs.h"
#include "platform/ShutdownSignals.h"
#include "platform/widgets/QtDialogs.h"
#include "workstation/UPrin.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

QStringList argumentosDe(int argc, char* argv[]) {
    QStringList argumentos;
    for (int i = 0; i < argc; ++i) {
        argumentos.append(QString::fromLocal8Bit(argv[i]));
    }
    return argumentos;
}

// The administrator's run: no window, the outcome on the standard output.
int administra(int argc, char* argv[], AdministraArquivo::Operacao operacao, const QString& login) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("CargaAnexos"));
    QTextStream saida(stdout);
    platform::ConsoleDialogs dialogos(saida);
    TDMArq dmArq;
    Tdm tdm(dialogos);
    OperatorContext contexto;
    contexto.vUsuario = login;
    return AdministraArquivo(tdm, dmArq, contexto).executa(operacao, saida);
}

} // namespace

int main(int argc, char* argv[]) {
    const CommandLine pedido = readCommandLine(argumentosDe(argc, argv));
    switch (pedido.action) {
    case CommandLine::Action::Help:
        QTextStream(stdout) << commandLineUsage();
        return 0;
    case CommandLine::Action::Refused:
        QTextStream(stderr) << pedido.refusal << '\n' << commandLineUsage();
        return kRefusedArgumentsStatus;
    case CommandLine::Action::CreateDataBase:
        return administra(argc, argv, AdministraArquivo::Operacao::CreateDataBase, pedido.login);
    case CommandLine::Action::AtualizarBanco:
        return administra(argc, argv, AdministraArquivo::Operacao::AtualizarBanco, pedido.login);
    case CommandLine::Action::Window:
        break;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("CargaAnexos"));
    // From here on a system shutdown or a kill is a request to end in
    // order, never lost: one that comes during the start-up is kept until
    // the start-up has returned.
    platform::ShutdownSignals encerramento;

    // The archive data module first, then the main one, then the window;
    // none of them connects to a database before the window is shown.
    // The window installs the data modules as the program's instances.
    TDMArq dmArq;
    platform::QtDialogs dialogos;
    Tdm tdm(dialogos);
    TFPrin fprin(tdm, dmArq, pedido.login);
    // The program ends as "&Sair" does: a run in progress stops at its next
    // attachment or row, then the window closes and saves its settings. No
    // one is there to answer a dialog.
    bool iniciando = true;
    QObject::connect(&encerramento, &platform::ShutdownSignals::requested, &fprin,
                     [&dialogos, &fprin, &iniciando] {
                         dialogos.dismissAll();
                         // Closing inside show() would leave the window mapped
                         // behind a closed state, with no one to end the loop.
                         if (!iniciando) {
                             fprin.close();
                         }
                     });
    // The start-up (the probe, the main connect, its error box) runs here,
    // before the loop.
    fprin.show();
    iniciando = false;
    if (platform::shutdownRequested()) {
        fprin.close();
        return 0;
    }
    return QApplication::exec();
}
