#pragma once

#include <QColor>
#include <QPixmap>

// The wait form's background picture, 440 by 98 pixels: a dark panel with
// rounded corners against which white and red bold text reads well. The
// corners outside the panel are painted in the given colour, the form's
// transparent colour, so that they let the desktop show through.
QPixmap FundoAguarde(const QColor& transparente);
