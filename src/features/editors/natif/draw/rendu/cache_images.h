#pragma once

// Decoded pictures of a scene's image files: each file decoded once, off the UI thread, on its
// first request; the owner is told when a picture becomes available.

#include <QImage>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/json/brivo_json.h"

namespace brivo::draw {

class CacheImages final {
public:
    CacheImages();
    ~CacheImages();
    CacheImages(const CacheImages &) = delete;
    CacheImages &operator=(const CacheImages &) = delete;

    // The decoded picture, or none while it is decoding, failed or has no entry in `fichiers`.
    // Never blocks, never throws.
    std::optional<QImage> image(const std::optional<std::string> &id, const Json &fichiers);
    void liberer();

    std::function<void()> quandPrete;

    // Changes whenever a picture is stored or released.
    [[nodiscard]] std::uint64_t generation() const { return generation_; }
    [[nodiscard]] bool enCours(const std::string &id) const { return enCours_.count(id) > 0; }
    [[nodiscard]] bool echec(const std::string &id) const { return echecs_.count(id) > 0; }

    // Largest picture decoded, in megabytes of pixels.
    static constexpr int kLimiteAllocationMo = 256;

private:
    void terminer(const std::string &id, QImage image);

    std::map<std::string, QImage> decodees_;
    std::uint64_t generation_ = 0;
    std::set<std::string> enCours_;
    std::set<std::string> echecs_;
    // Expires with the cache: late decodings are then dropped.
    std::shared_ptr<int> vivant_;
};

}  // namespace brivo::draw
