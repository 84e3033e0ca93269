#pragma once

#include <QString>

// What the archive check needs of the wait form, so that the data module
// does not depend on widgets: the form shown with a message while the check
// works, then freed.
class JanelaEspera {
public:
    virtual ~JanelaEspera() = default;
    // Creates the wait form with that message, without its progress bar, at
    // the bottom right of the work area, shows it and paints it at once.
    // Raises when the form cannot be created or shown.
    virtual void mostra(const QString& mensagem) = 0;
    // Frees the form, shown or not; nothing when there is none.
    virtual void libera() noexcept = 0;
};
