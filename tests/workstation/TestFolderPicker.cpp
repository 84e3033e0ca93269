// The folder picker of the chosen source folder, with the dialog replaced
// by a script of what the operator confirms.

#include "JanelaDeTeste.h"
#include "support/RecordingDialogs.h"
#include "support/TempDir.h"

#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "platform/LocalPath.h"
#include "platform/ProgramFolder.h"
#include "workstation/DialogoPasta.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using testsupport::controle;

#include <optional>

using platform::DialogButton;

TEST(FolderPicker, StartsAtTheProgramFolderAndCreatesATypedFolderOnlyAfterAsking) {
    testsupport::TempDir programa;
    testsupport::TempDir discos;
    // An ordinary file, so that a folder path beneath it (sobArquivo) can never be created and the
    // error case can be reached.
    QFile arquivo(discos.file(QStringLiteral("arquivo.txt")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    const QString existente = QDir::toNativeSeparators(discos.path());
    const QString nova = QDir::toNativeSeparators(discos.file(QStringLiteral("anexos/2024")));
    const QString sobArquivo = QDir::toNativeSeparators(discos.file(QStringLiteral("arquivo.txt/sub")));
    const QString sep = platform::nativeSeparator();

    struct Caso {
        const char* nome;
        std::optional<QString> escolhida;     // nothing: the operator cancels
        std::optional<DialogButton> resposta; // the answer to "create it?", when asked
        QString pathOrigem;                   // the folder shown afterwards
        bool criada;                          // whether the chosen folder exists afterwards
        QString erro;                         // the error box, if any
    };
    // The text preset in PathOrigem before each click; a case that is cancelled, refused or fails
    // expects the field to keep it unchanged.
    const QString antes = QStringLiteral("antes") + sep;
    // In the second case the chosen path already ends in a separator, yet the field still gets
    // existente + sep, so the picker must end the path with exactly one separator and never double
    // it.
    const Caso casos[] = {
        {"existing folder", existente, std::nullopt, existente + sep, true, {}},
        {"existing folder with its separator", existente + sep, std::nullopt, existente + sep, true, {}},
        {"missing folder, yes", nova, DialogButton::Yes, nova + sep, true, {}},
        {"missing folder, no", nova, DialogButton::No, antes, false, {}},
        {"cancelled", std::nullopt, std::nullopt, antes, false, {}},
        {"folder under a file", sobArquivo, DialogButton::Yes, antes, false,
         QStringLiteral("Não é possível criar o diretório: ") + sobArquivo},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Removes the folder the "yes" case created, so the "no" case finds it missing again and
        // is asked; without this the order of the cases would change what they see.
        QDir(discos.file(QStringLiteral("anexos"))).removeRecursively();
        testsupport::RecordingDialogs dialogos;
        Tdm tdm(dialogos);
        TDMArq arquivos;
        platform::setProgramFolder(programa.path());
        {
            TFPrin janela(tdm, arquivos, QString());
            controle<QLineEdit>(janela, "PathOrigem")->setText(antes);
            QStringList inicios;
            // Replaces the real dialog: records each start folder and returns the case's choice,
            // or nothing to act as a cancel.
            janela.defineSeletorPasta([&](QWidget* pai, const QString& inicio) {
                EXPECT_EQ(pai, &janela);
                inicios.append(inicio);
                return caso.escolhida;
            });
            // Answers are queued in the order the dialogs appear: first the Yes/No question about
            // creating the folder, then Ok for the error box.
            if (caso.resposta) {
                dialogos.answerNext(*caso.resposta);
            }
            if (!caso.erro.isEmpty()) {
                dialogos.answerNext(DialogButton::Ok);
            }

            controle<QToolButton>(janela, "btnOrigem")->click();

            // The picker opens at the program folder, not at the "antes" text already in the
            // field, and opens exactly once per click.
            EXPECT_EQ(inicios, QStringList{platform::programFolder()});
            EXPECT_EQ(controle<QLineEdit>(janela, "PathOrigem")->text(), caso.pathOrigem);
            EXPECT_EQ(janela.textoStatus(1), QStringLiteral("Destino: "))
                << "the picker leaves the status alone";
            // A cancel has no path to check for existence.
            if (caso.escolhida) {
                EXPECT_EQ(QDir(platform::localPath(*caso.escolhida)).exists(), caso.criada);
            }
            std::vector<platform::DialogKind> esperados;
            if (caso.resposta) {
                esperados.push_back(platform::DialogKind::StandardDialog);
            }
            if (!caso.erro.isEmpty()) {
                esperados.push_back(platform::DialogKind::ErrorBox);
            }
            // ASSERT, not EXPECT, so that the indexing below never reads past the end of shown().
            ASSERT_EQ(dialogos.shown().size(), esperados.size());
            for (std::size_t i = 0; i < esperados.size(); ++i) {
                EXPECT_EQ(dialogos.shown()[i].kind, esperados[i]);
            }
            if (caso.resposta) {
                // The question offers only Yes and No and names the folder the operator typed.
                EXPECT_EQ(dialogos.shown()[0].buttons, DialogButton::Yes | DialogButton::No);
                EXPECT_TRUE(dialogos.shown()[0].text.contains(*caso.escolhida));
            }
            if (!caso.erro.isEmpty()) {
                EXPECT_EQ(dialogos.shown().back().text, caso.erro);
            }
        }
        platform::resetProgramFolder();
    }
}

TEST(FolderPicker, TheDialogAnswersTheTypedFolderAbsoluteWithNativeSeparators) {
    testsupport::TempDir programa;
    // The edit opens with a trailing separator, but "as opened" expects nativo without one:
    // pasta() drops that separator.
    const QString inicio = QDir::toNativeSeparators(programa.path()) + platform::nativeSeparator();
    const QString nativo = QDir::toNativeSeparators(programa.path());
    struct Caso {
        const char* nome;
        std::optional<QString> digitado; // nothing: the edit as the dialog opened
        QString pasta;
    };
    // Traces: "novos/anexos/" gives the absolute native path with no final separator, even though
    // the folder does not exist. "anexos" is resolved under the start folder. Spaces alone give an
    // empty result.
    const Caso casos[] = {
        {"as opened: the start folder", std::nullopt, nativo},
        {"a folder that does not exist yet", programa.file(QStringLiteral("novos/anexos/")),
         QDir::toNativeSeparators(programa.file(QStringLiteral("novos/anexos")))},
        {"a relative name goes under the selected folder", QStringLiteral("anexos"),
         QDir::toNativeSeparators(programa.file(QStringLiteral("anexos")))},
        {"blank", QStringLiteral("  "), QString()},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A new dialog for each case, so no text carries over from the case before.
        DialogoPasta dialogo(inicio);
        auto* edit = dialogo.findChild<QLineEdit*>(QStringLiteral("edtPasta"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), inicio);
        if (caso.digitado) {
            edit->setText(*caso.digitado);
        }
        EXPECT_EQ(dialogo.pasta(), caso.pasta);
    }
}
