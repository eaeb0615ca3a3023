#pragma once

// Fractional order keys: a key between any two keys, validity, and repair of a list.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brivo::draw {

// Malformed keys or bounds out of order.
class ErreurIndice final : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};
// The end of the key space.
class ErreurIndiceEpuise final : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

using Indice = std::optional<std::string>;

// Throws ErreurIndice or ErreurIndiceEpuise.
std::string indiceEntre(const Indice &a, const Indice &b);
bool estIndiceValide(const Indice &cle);
// Replaces in place every key that is invalid or not above the one before; returns the
// positions replaced, in increasing order.
std::vector<std::size_t> reparerIndices(std::vector<Indice> &cles);

}  // namespace brivo::draw
