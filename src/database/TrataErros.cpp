/*
 * Turns a provider's update-error text into fixed operator messages by case-insensitive substring
 * tests. Each message is shown in an error box captioned "Erro", and the raw text is shown instead
 * only when none of the three patterns matched.
 */
#include "TrataErros.h"

namespace {

void showError(platform::Dialogs& dialogs, const QString& text) {
    dialogs.inform(platform::DialogKind::SystemMessageBox, QStringLiteral("Erro"), text,
                   platform::DialogIcon::Error);
}

} // namespace

bool TrataErroGravacao(platform::Dialogs& dialogs, const QString& erro) {
    // Upper-casing first lets "fk_" or "Unique Index" match as well.
    const QString upper = erro.toUpper();
    const QString twoReturns = QStringLiteral("\r\r");
    bool matched = false;
    // The tests are independent: one text may show several boxes.
    if (upper.contains(QStringLiteral("FK_"))) {
        showError(dialogs,
                  QStringLiteral("Atenção!!! ") + twoReturns +
                      QStringLiteral("Existem Registros que dependem do Registro que você está tentando "
                                     "alterar ou excluir...") +
                      twoReturns + QStringLiteral("A Operação será cancelada."));
        matched = true;
    }
    if (upper.contains(QStringLiteral("UNIQUE INDEX")) || upper.contains(QStringLiteral("PK_"))) {
        showError(dialogs, QStringLiteral("Atenção!!! ") + twoReturns +
                               QStringLiteral("Violação de Chave Primária! Registro já Existe...") +
                               twoReturns + QStringLiteral("A Operação será cancelada."));
        matched = true;
    }
    if (upper.contains(QStringLiteral("MUST HAVE A VALUE"))) {
        showError(dialogs, QStringLiteral("Atenção!!! ") + twoReturns +
                               QStringLiteral("Campo de Preencimento Obrigatório!!!") + twoReturns +
                               QStringLiteral("Favor Informar um Valor"));
        matched = true;
    }
    // The raw text appears only when no fixed box was shown, so an error naming both an FK_ and a
    // PK_ constraint gives two boxes and no raw text.
    if (!matched) {
        showError(dialogs, erro);
    }
    return true;
}
