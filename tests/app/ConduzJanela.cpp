// Loaded into the real CargaAnexos by the dynamic loader (LD_PRELOAD), the
// program itself unchanged, it plays the operator as a test asks through
// the environment:
//
// - every message box the program shows is reported on the standard
//   output, one line "caixa: " and its text, as it comes up;
// - CARGA_RESPONDE=1 answers each box as soon as it is up: Yes where it
//   offers Yes, else its default button;
// - CARGA_CLIQUES names, comma-separated, the buttons and check boxes of
//   the main window to click in turn once its loop runs (by default
//   "BtnConfirma", "&Importar"); when the last click returns it closes the
//   window, as "&Sair" does. Set and empty, it clicks nothing and leaves
//   the window open;
// - CARGA_FICA=1 leaves the window open after the last click too, so that
//   only the program itself (or the system) ends it.
//
// What happens between is the program's own.

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

void answer(QMessageBox* box) {
    QAbstractButton* chosen = box->button(QMessageBox::Yes);
    if (chosen == nullptr) {
        chosen = box->defaultButton();
    }
    if (chosen != nullptr) {
        chosen->click();
    } else {
        box->accept();
    }
}

class BoxWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                std::printf("caixa: %s\n", box->text().simplified().toLocal8Bit().constData());
                std::fflush(stdout);
                if (qEnvironmentVariable("CARGA_RESPONDE") == QStringLiteral("1")) {
                    const QPointer<QMessageBox> shown = box;
                    QTimer::singleShot(0, box, [shown] {
                        if (shown) {
                            answer(shown);
                        }
                    });
                }
            }
        }
        return false;
    }
};

void clickThenLeave() {
    const QStringList names =
        qEnvironmentVariableIsSet("CARGA_CLIQUES")
            ? qEnvironmentVariable("CARGA_CLIQUES").split(QLatin1Char(','), Qt::SkipEmptyParts)
            : QStringList{QStringLiteral("BtnConfirma")};
    if (names.isEmpty()) {
        return;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != QStringLiteral("FPrin")) {
            continue;
        }
        // The start-up's error box is a loop of its own: the operator's
        // clicks come when the window is up and nothing modal is.
        if (!window->isVisible() || QApplication::activeModalWidget() != nullptr) {
            QTimer::singleShot(50, &clickThenLeave);
            return;
        }
        const QPointer<QWidget> fprin = window;
        for (const QString& name : names) {
            if (!fprin) {
                return;
            }
            if (auto* button = fprin->findChild<QAbstractButton*>(name)) {
                button->click();
            } else {
                std::printf("no button %s\n", name.toLocal8Bit().constData());
                std::fflush(stdout);
            }
        }
        if (fprin && qEnvironmentVariable("CARGA_FICA") != QStringLiteral("1")) {
            fprin->close();
        }
        return;
    }
}

void start() {
    qApp->installEventFilter(new BoxWatcher(qApp));
    QTimer::singleShot(0, &clickThenLeave);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(start)
