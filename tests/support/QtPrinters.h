#pragma once

// Readable gtest failure messages for Qt's text types. gtest finds these by
// argument-dependent lookup only when they are visible where the assertion
// is compiled, so the common test headers include this one.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << bytes.size() << " bytes: " << bytes.left(64).toHex(' ').toStdString();
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << "[";
    for (qsizetype i = 0; i < list.size(); ++i) {
        *out << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    }
    *out << "]";
}
