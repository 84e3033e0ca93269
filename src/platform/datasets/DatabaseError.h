#pragma once

#include <QString>

#include <stdexcept>

namespace platform::data {

// An error of a dataset or of one of its fields, worded as the desktop
// platform's dataset layer words it ("cdsAux: Field 'COD_EMP' not found"),
// because the application's error messages recognise those English words.
// A named dataset puts its name, a colon and a blank before the errors that
// concern the dataset itself; an unnamed one gives the bare text.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message);
    // The text after "<dataset>: ", or the bare text when dataset is empty.
    DatabaseError(const QString& dataset, const QString& message);

    const QString& message() const noexcept { return m_message; }

    // The standard wordings.
    static DatabaseError fieldNotFound(const QString& dataset, const QString& field);
    static DatabaseError closedDataset(const QString& dataset);
    static DatabaseError notEditing(const QString& dataset);

private:
    QString m_message;
};

} // namespace platform::data
