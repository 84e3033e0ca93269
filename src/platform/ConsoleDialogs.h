#pragma once

#include "Dialogs.h"

#include <QTextStream>

namespace platform {

// Dialogs of a run without a window: each one is written as a line of text
// and answered with its default button (or its first one), so nothing ever
// waits for a person.
class ConsoleDialogs : public Dialogs {
public:
    explicit ConsoleDialogs(QTextStream& saida) : m_saida(saida) {}
    DialogButton show(const DialogRequest& request) override;

private:
    QTextStream& m_saida;
};

} // namespace platform
