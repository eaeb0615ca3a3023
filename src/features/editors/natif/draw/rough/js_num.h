#pragma once

// Numbers as JavaScript writes them, and JavaScript's rounding helpers: path data and SVG
// written here must read exactly as the other editors of the format write them.

#include <string>
#include <vector>

namespace brivo::draw {

// Shortest round-trip digits laid out as Number.prototype.toString does.
[[nodiscard]] std::string jsNum(double x);
// Appends jsNum(x) to out (no allocation of its own).
void ajouterJsNum(std::string &out, double x);
// Math.hypot: scaled, compensated sum of squares.
[[nodiscard]] double jsHypot(const std::vector<double> &valeurs);
[[nodiscard]] double jsHypot2(double a, double b);
// floor(v), plus one when the fraction is a half or more (Math.round).
[[nodiscard]] double jsRound(double v);

}  // namespace brivo::draw
