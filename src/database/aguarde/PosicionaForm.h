#pragma once

#include <QtGlobal>

class QWidget;

// Places the form inside the desktop work area of its screen (the whole
// screen when the work area cannot be read) by the code pair of PosicaoForm.
void PosicionaForm(QWidget* form, quint8 horizontal, quint8 vertical);
