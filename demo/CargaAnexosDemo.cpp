// The demo's helper.
//
//   CargaAnexosDemo prepare DIR PORT   a demo installation in DIR: the
//       product's main database with records in every source, files of every
//       kind (and a few troubles), an empty archive database, kvr.ini and
//       CargaAnexos.ini, all for the Firebird server on PORT
//   CargaAnexosDemo run DIR            presses "&Importar" on the real window of
//       the installation in DIR, without a display, and prints the result log

#include "database/OperatorContext.h"
#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "fixtures/DemoData.h"
#include "fixtures/KvrIni.h"
#include "fixtures/MainDatabase.h"
#include "platform/HeadlessDisplay.h"
#include "platform/ProgramFolder.h"
#include "platform/firebird/Connection.h"
#include "workstation/UPrin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTextEdit>
#include <QTextStream>

#include <cstdio>

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// Dialogs of an unattended run: printed, answered with the default button.
class PrintedDialogs : public platform::Dialogs {
public:
    platform::DialogButton show(const platform::DialogRequest& request) override {
        out() << "[" << request.caption << "] "
              << QString(request.text).replace(QLatin1Char('\r'), QLatin1Char('\n')) << Qt::endl;
        return request.defaultButton != platform::DialogButton::None ? request.defaultButton
                                                                     : platform::DialogButton::Ok;
    }
};

void writeFile(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(text.toLatin1());
    }
}

int prepare(const QString& folder, int port) {
    const QString root = QDir(folder).absolutePath() + QLatin1Char('/');
    QDir().mkpath(root + QStringLiteral("QMT_DADOS"));
    QDir().mkpath(root + QStringLiteral("backup"));
    writeFile(root + QStringLiteral("kvr.ini"), fixtures::kvrIniFor(root, port));
    writeFile(root + QStringLiteral("CargaAnexos.ini"),
              QStringLiteral("[KVR]\r\nCOMBOORIGEM=1\r\nPATHORIGEM=%1anexos/\r\n").arg(root));
    platform::setProgramFolder(root);
    const QString mainDatabase = QStringLiteral("localhost/%1:%2QMT_DADOS/KVRDADOS.FDB").arg(port).arg(root);
    fixtures::createMainDatabase(mainDatabase, QStringLiteral("OPRKVR"), QStringLiteral("wobnul"));

    fixtures::DemoData data;
    data.attachmentFolder = root + QStringLiteral("anexos/");
    data.processFolder = data.attachmentFolder;
    data.withTroubles = true;
    auto main =
        platform::fb::Connection::attach(mainDatabase, QStringLiteral("OPRKVR"), QStringLiteral("wobnul"));
    data.fill(main);
    main.execute(QStringLiteral("UPDATE GR_PARAMETROS SET V06_PGR = ?"), {root + QStringLiteral("backup/")});
    main.detach();

    PrintedDialogs dialogs;
    TDMArq dmArq;
    Tdm tdm(dialogs);
    const OperatorContext contexto{QStringLiteral("demo"), QStringLiteral("1"), {}, {}, {}};
    dmArq.bind(tdm, contexto);
    dmArq.CreateDataBase();
    dmArq.ConARQ.close();
    tdm.Conexao.close();
    out() << "Demo installation ready in " << root << ": " << data.rows
          << " attachment rows in the 20 sources, " << data.storable << " of them storable." << Qt::endl;
    return 0;
}

int run(const QString& folder) {
    platform::setProgramFolder(QDir(folder).absolutePath() + QLatin1Char('/'));
    PrintedDialogs dialogs;
    TDMArq dmArq;
    Tdm tdm(dialogs);
    int status = 0;
    {
        TFPrin window(tdm, dmArq, QStringLiteral("demo"));
        window.show();
        QApplication::processEvents();
        window.findChild<QPushButton*>(QStringLiteral("BtnConfirma"))->click();
        out() << window.findChild<QTextEdit*>(QStringLiteral("MemoReg"))->toPlainText() << Qt::endl;
        if (!window.findChild<QTextEdit*>(QStringLiteral("MemoReg"))
                 ->toPlainText()
                 .contains(QStringLiteral("RESUMO DA IMPORTA"))) {
            status = 1;
        }
        window.close();
    }
    return status;
}

} // namespace

int main(int argc, char* argv[]) {
    // Both commands work without a display; "run" draws the window in memory.
    platform::useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    try {
        if (args.size() == 4 && args[1] == QStringLiteral("prepare")) {
            return prepare(args[2], args[3].toInt());
        }
        if (args.size() == 3 && args[1] == QStringLiteral("run")) {
            return run(args[2]);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "CargaAnexosDemo: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: CargaAnexosDemo prepare DIR PORT | run DIR\n");
    return 2;
}
