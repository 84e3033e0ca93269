#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "platform/Dialogs.h"
#include "workstation/UPrin.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("CargaAnexos"));

    // The archive data module first, then the main one, then the window;
    // none of them connects to a database before the window is shown.
    TDMArq dmArq;
    DMArq = &dmArq;
    platform::QtDialogs dialogos;
    Tdm tdm(dialogos);
    dm = &tdm;
    int resultado = 0;
    {
        TFPrin fprin(QApplication::arguments());
        fprin.show();
        resultado = QApplication::exec();
    }
    dm = nullptr;
    DMArq = nullptr;
    return resultado;
}
