#pragma once

#include <exception>
#include <functional>
#include <utility>

// Asked by a long run at every attachment or row boundary: true when the
// run must stop there, because the window is closing or the program was
// asked to end. Between two boundaries a run never stops, so what it
// committed stays and nothing is left half-written.
using Interrupcao = std::function<bool()>;

// Ends a run at such a boundary. Its guards do what they do on any error
// (the recompression rolls its whole run back, the import saves its error
// log); no error is shown for it.
class ExecucaoInterrompida : public std::exception {
public:
    const char* what() const noexcept override { return "The run was stopped"; }
};

// Throws ExecucaoInterrompida when a stop was asked for.
inline void paraSePedido(const Interrupcao& interrupcao) {
    if (interrupcao && interrupcao()) {
        throw ExecucaoInterrompida();
    }
}
