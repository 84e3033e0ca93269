/*
 * Turns the picker's answer into a usable source folder. Blank text gives nothing and an existing
 * folder passes through. A missing folder is created, with all its levels, after a Yes/No question
 * that defaults to Yes.
 */
#include "PastaEscolhida.h"

#include "database/funcoes.h"
#include "platform/LocalPath.h"

#include <QDir>
#include <QFileInfo>

std::optional<QString> ConfirmaPastaEscolhida(const QString& pasta, platform::Dialogs& dialogos) {
    if (pasta.trimmed().isEmpty()) {
        return std::nullopt;
    }
    // The existence test and mkpath use the local form, while the question and the returned value
    // keep the text as typed.
    const QString local = platform::localPath(pasta);
    if (!QFileInfo(local).isDir()) {
        const auto resposta = dialogos.ask(
            platform::DialogKind::StandardDialog, QStringLiteral("Confirmação"),
            QStringLiteral("O diretório %1 não existe. Deseja criá-lo?").arg(pasta),
            platform::DialogButton::Yes | platform::DialogButton::No, platform::DialogButton::Yes);
        if (resposta != platform::DialogButton::Yes) {
            return std::nullopt;
        }
        if (!QDir().mkpath(local)) {
            throw ErroDiretorio(pasta);
        }
    }
    // A root folder already ends with its separator.
    return platform::withClosingSeparator(pasta);
}
