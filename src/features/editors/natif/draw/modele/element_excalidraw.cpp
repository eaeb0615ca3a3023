#include "features/editors/natif/draw/modele/element_excalidraw.h"

#include <QRandomGenerator>

#include <cmath>

#include "core/services/clock.h"
#include "features/editors/natif/draw/rough/js_num.h"

namespace brivo::draw {

namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_-";

QRandomGenerator &alea() { return *QRandomGenerator::system(); }

std::string texteDe(const Json &v)
{
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_boolean())
        return v.get<bool>() ? "true" : "false";
    if (v.is_number_integer())
        return v.is_number_unsigned() ? std::to_string(v.get<std::uint64_t>())
                                      : std::to_string(v.get<std::int64_t>());
    if (v.is_number_float())
        return jsNum(v.get<double>());
    return {};
}

}  // namespace

std::int64_t maintenantMs() { return Clock::instance().now().toMSecsSinceEpoch(); }

ElementExcalidraw::ElementExcalidraw(CarteElement donnees) : donnees_(std::move(donnees))
{
    if (!donnees_)
        donnees_ = std::make_shared<Json>(Json::object());
    else if (!donnees_->is_object())
        *donnees_ = Json::object();
}

ElementExcalidraw ElementExcalidraw::copieDe(const Json &valeur)
{
    return ElementExcalidraw(std::make_shared<Json>(_copieProfonde(valeur)));
}

const Json *ElementExcalidraw::valeur(const char *cle) const
{
    auto it = donnees_->find(cle);
    if (it == donnees_->end() || it->is_null())
        return nullptr;
    return &*it;
}

std::string ElementExcalidraw::texte(const char *cle, const char *defaut) const
{
    const Json *v = valeur(cle);
    if (!v || v->is_object() || v->is_array())
        return defaut;
    return texteDe(*v);
}

double ElementExcalidraw::_d(const Json *v, double defaut)
{
    if (!v || !v->is_number())
        return defaut;
    return v->get<double>();
}

double ElementExcalidraw::nombre(const char *cle, double defaut) const
{
    return _d(valeur(cle), defaut);
}

std::int64_t ElementExcalidraw::entier(const char *cle, std::int64_t defaut) const
{
    const Json *v = valeur(cle);
    if (!v || !v->is_number())
        return defaut;
    const auto t = truncated(*v);
    return t ? *t : defaut;
}

std::optional<std::string> ElementExcalidraw::texteOptionnel(const char *cle) const
{
    const Json *v = valeur(cle);
    if (!v || !v->is_string())
        return std::nullopt;
    return v->get<std::string>();
}

bool ElementExcalidraw::vrai(const char *cle) const
{
    const Json *v = valeur(cle);
    return v && v->is_boolean() && v->get<bool>();
}

const Json *ElementExcalidraw::carteOptionnelle(const char *cle) const
{
    const Json *v = valeur(cle);
    return v && v->is_object() ? v : nullptr;
}

std::string ElementExcalidraw::originalText() const
{
    if (valeur("originalText"))
        return texte("originalText", "");
    return text();
}

std::optional<std::string> ElementExcalidraw::endArrowhead() const
{
    auto it = donnees_->find("endArrowhead");
    if (it == donnees_->end())
        return std::string("arrow");
    if (!it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

bool ElementExcalidraw::aDernierPoint() const { return valeur("lastCommittedPoint") != nullptr; }

bool ElementExcalidraw::estLineaire() const
{
    const std::string t = type();
    return t == "line" || t == "arrow";
}

bool ElementExcalidraw::estCadre() const
{
    const std::string t = type();
    return t == "frame" || t == "magicframe";
}

std::vector<std::pair<double, double>> ElementExcalidraw::points() const
{
    std::vector<std::pair<double, double>> out;
    const Json *v = valeur("points");
    if (!v || !v->is_array())
        return out;
    out.reserve(v->size());
    for (const Json &p : *v) {
        if (!p.is_array()) {
            out.emplace_back(0, 0);
            continue;
        }
        const double x = p.size() > 0 ? _d(&p[0]) : 0;
        const double y = p.size() > 1 ? _d(&p[1]) : 0;
        out.emplace_back(x, y);
    }
    return out;
}

std::vector<double> ElementExcalidraw::pressures() const
{
    std::vector<double> out;
    const Json *v = valeur("pressures");
    if (!v || !v->is_array())
        return out;
    out.reserve(v->size());
    for (const Json &p : *v)
        out.push_back(_d(&p));
    return out;
}

std::vector<std::string> ElementExcalidraw::groupIds() const
{
    std::vector<std::string> out;
    const Json *v = valeur("groupIds");
    if (!v || !v->is_array())
        return out;
    for (const Json &g : *v)
        out.push_back(g.is_string() ? g.get<std::string>() : g.dump());
    return out;
}

std::vector<Json> ElementExcalidraw::boundElements() const
{
    std::vector<Json> out;
    const Json *v = valeur("boundElements");
    if (!v || !v->is_array())
        return out;
    for (const Json &b : *v)
        if (b.is_object())
            out.push_back(b);
    return out;
}

void ElementExcalidraw::ecrireOptionnel(const char *cle, const std::optional<std::string> &v)
{
    if (v)
        donnees()[cle] = *v;
    else
        donnees()[cle] = nullptr;
}

void ElementExcalidraw::setPoints(const std::vector<std::pair<double, double>> &points)
{
    Json liste = Json::array();
    for (const auto &[x, y] : points)
        liste.push_back(Json::array({x, y}));
    donnees()["points"] = std::move(liste);
}

void ElementExcalidraw::setPressures(const std::vector<double> &pressures)
{
    donnees()["pressures"] = pressures;
}

void ElementExcalidraw::setBoundElements(const std::vector<Json> &liens)
{
    if (liens.empty())
        donnees()["boundElements"] = nullptr;
    else
        donnees()["boundElements"] = Json(liens);
}

void ElementExcalidraw::marquerModifie()
{
    donnees()["version"] = version() + 1;
    donnees()["versionNonce"] = entierAleatoire();
    donnees()["updated"] = maintenantMs();
}

std::string ElementExcalidraw::idAleatoire()
{
    std::string id(21, '0');
    for (char &c : id)
        c = kAlphabet[alea().bounded(64)];
    return id;
}

std::int64_t ElementExcalidraw::entierAleatoire()
{
    return static_cast<std::int64_t>(alea().bounded(quint64(2147483648u)));
}

Json ElementExcalidraw::_copieProfonde(const Json &valeur)
{
    // ordered_json copies are deep; object keys are texts already.
    return valeur;
}

Json ElementExcalidraw::base(const std::string &type, double x, double y,
                             const std::string &strokeColor, const std::string &backgroundColor,
                             const std::string &fillStyle, double strokeWidth,
                             const std::string &strokeStyle, double roughness, double opacity,
                             Json roundness, Json frameId)
{
    Json m = Json::object();
    m["id"] = idAleatoire();
    m["type"] = type;
    m["x"] = x;
    m["y"] = y;
    m["width"] = 0.0;
    m["height"] = 0.0;
    m["angle"] = 0;
    m["strokeColor"] = strokeColor;
    m["backgroundColor"] = backgroundColor;
    m["fillStyle"] = fillStyle;
    m["strokeWidth"] = strokeWidth;
    m["strokeStyle"] = strokeStyle;
    m["roughness"] = roughness;
    m["opacity"] = opacity;
    m["groupIds"] = Json::array();
    m["frameId"] = std::move(frameId);
    m["index"] = nullptr;
    m["roundness"] = std::move(roundness);
    m["seed"] = entierAleatoire();
    m["version"] = 1;
    m["versionNonce"] = 0;
    m["isDeleted"] = false;
    m["boundElements"] = nullptr;
    m["updated"] = maintenantMs();
    m["link"] = nullptr;
    m["locked"] = false;
    return m;
}

}  // namespace brivo::draw
