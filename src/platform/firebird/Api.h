#pragma once

// Internal to the Firebird access layer: the object API, ownership of its
// interfaces and the translation of its errors. Nothing outside
// src/platform/firebird includes this header.

#include "platform/firebird/FbError.h"
#include "platform/firebird/RoundTrips.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>

namespace platform::fb::detail {

Firebird::IMaster* master();
Firebird::IUtil* util();

// Owners for the two kinds of interface: status objects and parameter-block
// builders end with dispose(); attachments, transactions, statements, cursors,
// blobs and metadata are reference counted and end with release().
struct Disposer {
    void operator()(Firebird::IDisposable* object) const noexcept { object->dispose(); }
};
struct Releaser {
    void operator()(Firebird::IReferenceCounted* object) const noexcept { object->release(); }
};
template <typename T>
using Disposable = std::unique_ptr<T, Disposer>;
template <typename T>
using Counted = std::unique_ptr<T, Releaser>;

// A status object of its own for each operation. throwing() makes every
// failing call raise Firebird::FbException, which guard() turns into
// FbError; quiet() only records the failure, for cleanup paths that must not
// throw.
class Status {
public:
    Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::ThrowStatusWrapper* throwing() { return &m_throwing; }
    Firebird::CheckStatusWrapper* quiet() { return &m_quiet; }
    bool quietFailed() const { return (m_quiet.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }

private:
    Disposable<Firebird::IStatus> m_status;
    Firebird::ThrowStatusWrapper m_throwing;
    Firebird::CheckStatusWrapper m_quiet;
};

FbError errorFromStatus(Firebird::IStatus* status);

// Runs a piece of the layer and turns the object API's exception into ours.
template <typename F>
auto guard(F&& body) -> decltype(body()) {
    try {
        return std::forward<F>(body)();
    } catch (const Firebird::FbException& e) {
        throw errorFromStatus(e.getStatus());
    }
}

// Text bound for the wire: WIN1252 bytes, or a client-side FbError that says
// what could not be written.
QByteArray toWire(const QString& text, const QString& what);

// Interfaces that end with a call which releases them only on success:
// on failure the reference must still be released.
template <typename T>
void closeQuietly(T*& object) noexcept {
    if (!object)
        return;
    Status status;
    countRoundTrip();
    object->close(status.quiet());
    if (status.quietFailed())
        object->release();
    object = nullptr;
}

} // namespace platform::fb::detail
