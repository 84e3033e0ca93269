#pragma once

#include <QLineEdit>

// An edit that keeps its text in lower case, whether typed, pasted or set
// by the program.
class EditMinusculas : public QLineEdit {
    Q_OBJECT
public:
    explicit EditMinusculas(QWidget* parent = nullptr);

private:
    void paraMinusculas(const QString& texto);
};
