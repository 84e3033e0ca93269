#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "platform/widgets/QtDialogs.h"
#include "workstation/UPrin.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("CargaAnexos"));

    // The archive data module first, then the main one, then the window;
    // none of them connects to a database before the window is shown.
    // The window installs the data modules as the program's instances.
    TDMArq dmArq;
    platform::QtDialogs dialogos;
    Tdm tdm(dialogos);
    TFPrin fprin(tdm, dmArq, QApplication::arguments());
    fprin.show();
    return QApplication::exec();
}
