#pragma once

// One whiteboard element as its own JSON map: typed reads with defaults over the map, writes of
// one key, creation, versioning and deep copy. Keys this system does not know stay in the map
// and in its order; a value of the wrong type reads as absent and never throws.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json/brivo_json.h"

namespace brivo::draw {

using CarteElement = std::shared_ptr<Json>;

class ElementExcalidraw final {
public:
    // Wraps the map without copying it (null becomes an empty map).
    explicit ElementExcalidraw(CarteElement donnees);
    // A new element over a deep copy of the value.
    static ElementExcalidraw copieDe(const Json &valeur);

    // The writable map raises generation(): a reader that saw the same generation has seen
    // every element as it is.
    [[nodiscard]] Json &donnees()
    {
        generation_.fetch_add(1, std::memory_order_relaxed);
        return *donnees_;
    }
    [[nodiscard]] static std::uint64_t generation()
    {
        return generation_.load(std::memory_order_relaxed);
    }
    [[nodiscard]] const Json &donnees() const { return *donnees_; }
    [[nodiscard]] const CarteElement &carte() const { return donnees_; }

    // Texts with a default.
    [[nodiscard]] std::string id() const { return texte("id", ""); }
    [[nodiscard]] std::string type() const { return texte("type", ""); }
    [[nodiscard]] std::string text() const { return texte("text", ""); }
    [[nodiscard]] std::string originalText() const;
    [[nodiscard]] std::string strokeColor() const { return texte("strokeColor", "#1e1e1e"); }
    [[nodiscard]] std::string backgroundColor() const
    {
        return texte("backgroundColor", "transparent");
    }
    [[nodiscard]] std::string fillStyle() const { return texte("fillStyle", "solid"); }
    [[nodiscard]] std::string strokeStyle() const { return texte("strokeStyle", "solid"); }
    [[nodiscard]] std::string textAlign() const { return texte("textAlign", "left"); }

    [[nodiscard]] double x() const { return nombre("x", 0); }
    [[nodiscard]] double y() const { return nombre("y", 0); }
    [[nodiscard]] double width() const { return nombre("width", 0); }
    [[nodiscard]] double height() const { return nombre("height", 0); }
    [[nodiscard]] double angle() const { return nombre("angle", 0); }
    [[nodiscard]] double strokeWidth() const { return nombre("strokeWidth", 2); }
    [[nodiscard]] double roughness() const { return nombre("roughness", 1); }
    [[nodiscard]] double opacity() const { return nombre("opacity", 100); }
    [[nodiscard]] double fontSize() const { return nombre("fontSize", 20); }
    [[nodiscard]] double lineHeight() const { return nombre("lineHeight", 1.25); }

    [[nodiscard]] std::int64_t version() const { return entier("version", 1); }
    [[nodiscard]] std::int64_t seed() const { return entier("seed", 1); }
    [[nodiscard]] std::int64_t versionNonce() const { return entier("versionNonce", 0); }
    [[nodiscard]] std::int64_t fontFamily() const { return entier("fontFamily", 5); }

    [[nodiscard]] std::optional<std::string> index() const { return texteOptionnel("index"); }
    [[nodiscard]] std::optional<std::string> name() const { return texteOptionnel("name"); }
    [[nodiscard]] std::optional<std::string> frameId() const { return texteOptionnel("frameId"); }
    [[nodiscard]] std::optional<std::string> fileId() const { return texteOptionnel("fileId"); }
    [[nodiscard]] std::optional<std::string> startArrowhead() const
    {
        return texteOptionnel("startArrowhead");
    }
    [[nodiscard]] std::optional<std::string> endArrowhead() const;

    [[nodiscard]] bool elbowed() const { return vrai("elbowed"); }
    [[nodiscard]] bool simulatePressure() const { return vrai("simulatePressure"); }
    [[nodiscard]] bool locked() const { return vrai("locked"); }
    [[nodiscard]] bool isDeleted() const { return vrai("isDeleted"); }
    [[nodiscard]] bool aDernierPoint() const;
    [[nodiscard]] bool estLineaire() const;
    [[nodiscard]] bool estCadre() const;

    [[nodiscard]] std::vector<std::pair<double, double>> points() const;
    [[nodiscard]] std::vector<double> pressures() const;
    [[nodiscard]] std::vector<std::string> groupIds() const;
    [[nodiscard]] std::vector<Json> boundElements() const;
    // The stored map itself, or nullptr.
    [[nodiscard]] const Json *roundness() const { return carteOptionnelle("roundness"); }
    [[nodiscard]] const Json *crop() const { return carteOptionnelle("crop"); }
    [[nodiscard]] const Json *startBinding() const { return carteOptionnelle("startBinding"); }
    [[nodiscard]] const Json *endBinding() const { return carteOptionnelle("endBinding"); }

    void setText(const std::string &v) { donnees()["text"] = v; }
    void setOriginalText(const std::string &v) { donnees()["originalText"] = v; }
    void setTextAlign(const std::string &v) { donnees()["textAlign"] = v; }
    void setStrokeColor(const std::string &v) { donnees()["strokeColor"] = v; }
    void setBackgroundColor(const std::string &v) { donnees()["backgroundColor"] = v; }
    void setFillStyle(const std::string &v) { donnees()["fillStyle"] = v; }
    void setStrokeStyle(const std::string &v) { donnees()["strokeStyle"] = v; }
    void setStartArrowhead(const std::optional<std::string> &v)
    {
        ecrireOptionnel("startArrowhead", v);
    }
    void setEndArrowhead(const std::optional<std::string> &v)
    {
        ecrireOptionnel("endArrowhead", v);
    }
    void setIndex(const std::optional<std::string> &v) { ecrireOptionnel("index", v); }
    void setAngle(double v) { donnees()["angle"] = v; }
    void setWidth(double v) { donnees()["width"] = v; }
    void setHeight(double v) { donnees()["height"] = v; }
    void setFontSize(double v) { donnees()["fontSize"] = v; }
    void setOpacity(double v) { donnees()["opacity"] = v; }
    void setRoughness(double v) { donnees()["roughness"] = v; }
    void setStrokeWidth(double v) { donnees()["strokeWidth"] = v; }
    void setFontFamily(std::int64_t v) { donnees()["fontFamily"] = v; }
    void setPoints(const std::vector<std::pair<double, double>> &points);
    void setPressures(const std::vector<double> &pressures);
    void setRoundness(Json v) { donnees()["roundness"] = std::move(v); }
    void setStartBinding(Json v) { donnees()["startBinding"] = std::move(v); }
    void setEndBinding(Json v) { donnees()["endBinding"] = std::move(v); }
    // An empty list is written as null.
    void setBoundElements(const std::vector<Json> &liens);

    // version + 1, a new nonce, updated = now.
    void marquerModifie();

    // The common keys of a new element, in their order.
    static Json base(const std::string &type, double x, double y, const std::string &strokeColor,
                     const std::string &backgroundColor, const std::string &fillStyle,
                     double strokeWidth, const std::string &strokeStyle, double roughness,
                     double opacity, Json roundness, Json frameId);
    static std::string idAleatoire();
    static std::int64_t entierAleatoire();
    static Json _copieProfonde(const Json &valeur);
    // A number as a double; anything else the default.
    static double _d(const Json *valeur, double defaut = 0);

    // Reads used by the other folders for keys without an accessor.
    [[nodiscard]] std::string texte(const char *cle, const char *defaut) const;
    [[nodiscard]] double nombre(const char *cle, double defaut) const;
    [[nodiscard]] std::int64_t entier(const char *cle, std::int64_t defaut) const;
    [[nodiscard]] std::optional<std::string> texteOptionnel(const char *cle) const;
    [[nodiscard]] bool vrai(const char *cle) const;
    [[nodiscard]] const Json *valeur(const char *cle) const;
    [[nodiscard]] const Json *carteOptionnelle(const char *cle) const;

private:
    void ecrireOptionnel(const char *cle, const std::optional<std::string> &v);

    CarteElement donnees_;
    inline static std::atomic<std::uint64_t> generation_{0};
};

// Milliseconds since the epoch on the injectable clock.
std::int64_t maintenantMs();

}  // namespace brivo::draw
