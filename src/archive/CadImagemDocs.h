#pragma once

#include <QVariant>

// What the attachment register receives about the record whose attachments
// are wanted, in the order the register declares them. An invalid QVariant
// is a value left unassigned.
struct ValoresCadImagemDocs {
    QVariant INDICE_DOC;
    QVariant INDICE_IMG;
    QVariant ANEXO_PAI_DOC;
    QVariant ANEXO_PAI_IMG;
    QVariant TABELA_PAI;
    QVariant CHAVE_PAI;
    QVariant REGISTRO_PAI;
    QVariant NovoAtend;
    QVariant TipoAba;
    QVariant TipoTela;
    QVariant VAR_FORM;
    QVariant VAR_TIT_FORM;
};

// Shows the attachment register modally and returns when it closes. The
// archive store reaches the register through this, since the register is a
// window and the store links no widgets.
class TelaCadImagemDocs {
public:
    virtual ~TelaCadImagemDocs() = default;
    virtual void mostraModal(const ValoresCadImagemDocs& valores) = 0;
};
