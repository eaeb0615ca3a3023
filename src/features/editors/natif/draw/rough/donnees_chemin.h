#pragma once

// SVG path data: tokens, segments, absolute form, and the reduction to M, L, C and Z.

#include <stdexcept>
#include <string>
#include <vector>

namespace brivo::draw {

// Malformed path data; what() is the reason.
class ErreurFormatChemin final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Segment {
    char commande = 'M';
    std::vector<double> valeurs;
};

// Throws ErreurFormatChemin.
std::vector<Segment> parsePath(const std::string &d);
std::vector<Segment> absolutize(const std::vector<Segment> &segments);
std::vector<Segment> normalize(const std::vector<Segment> &segments);
// The three steps in order.
std::vector<Segment> segmentsNormalises(const std::string &d);

}  // namespace brivo::draw
