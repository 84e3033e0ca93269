/*
 * Lower-cases the text on every change, keeping the cursor where it was.
 */
#include "EditMinusculas.h"

EditMinusculas::EditMinusculas(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &EditMinusculas::paraMinusculas);
}

void EditMinusculas::paraMinusculas(const QString& texto) {
    const QString minusculas = texto.toLower();
    // This stops the loop: the setText below fires textChanged again, and the second pass returns
    // here.
    if (minusculas == texto) {
        return;
    }
    const int cursor = cursorPosition();
    setText(minusculas);
    setCursorPosition(cursor);
}
