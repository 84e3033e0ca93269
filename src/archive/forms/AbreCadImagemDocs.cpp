/*
 * Opens a new register dialog over the main window, copies the given values into it, and runs it
 * modally.
 */
#include "AbreCadImagemDocs.h"

#include "UCadImagemDocs.h"

#include <memory>

void AbreCadImagemDocs::mostraModal(const ValoresCadImagemDocs& valores) {
    auto form = std::make_unique<TFCadImagemDocs>(m_principal);
    FCadImagemDocs = form.get();
    static_cast<ValoresCadImagemDocs&>(*form) = valores;
    form->exec();
}
