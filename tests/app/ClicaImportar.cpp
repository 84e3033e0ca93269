// Loaded into the real CargaAnexos by the dynamic loader (LD_PRELOAD), the
// program itself unchanged: once its window is up, it presses "&Importar"
// as the operator would, and when the press returns it closes the window,
// as "&Sair" does. What happens between is the program's own.

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

void pressImportarThenLeave() {
    QTimer::singleShot(0, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() != QStringLiteral("FPrin")) {
                continue;
            }
            const QPointer<QWidget> fprin = window;
            if (auto* importar = window->findChild<QPushButton*>(QStringLiteral("BtnConfirma"))) {
                importar->click();
            }
            if (fprin) {
                fprin->close();
            }
            return;
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(pressImportarThenLeave)
