#pragma once

#include "archive/CadImagemDocs.h"

class QWidget;

// Shows the attachment register as a window centred on `principal`.
class AbreCadImagemDocs final : public TelaCadImagemDocs {
public:
    explicit AbreCadImagemDocs(QWidget* principal) : m_principal(principal) {}
    void mostraModal(const ValoresCadImagemDocs& valores) override;

private:
    QWidget* m_principal;
};
