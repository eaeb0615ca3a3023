#include "core/contexte/objet_page.h"

#include <QPointer>
#include <QRegularExpression>

#include <vector>

namespace brivo {
namespace {

struct Declaration {
    QPointer<QObject> element;
    ObjetPage objet;
};

std::vector<Declaration> &declares()
{
    static std::vector<Declaration> list;  // oldest first
    return list;
}

ObjetPage::Filtre &filtre()
{
    static ObjetPage::Filtre f;
    return f;
}

// The text form of any value: a string as is, a missing value or null empty.
QString texte(const Json &value)
{
    if (value.is_null())
        return QString();
    return asText(value);
}

QString garder(const QString &source, bool (*accepte)(QChar), int max)
{
    QString out;
    for (QChar c : source) {
        if (out.size() >= max)
            break;
        if (accepte(c))
            out.append(c);
    }
    return out;
}

void purger()
{
    auto &list = declares();
    std::erase_if(list, [](const Declaration &d) { return d.element.isNull(); });
}

bool visible(QObject *element)
{
    if (filtre())
        return filtre()(element);
    const QVariant v = element->property("visible");
    return !v.isValid() || v.toBool();
}

}  // namespace

Json ObjetPage::toJson() const
{
    return Json{{"type", ss(type)}, {"id", ss(id)}, {"libelle", ss(libelle)}};
}

std::optional<ObjetPage> ObjetPage::borne(const QString &type, const Json &id, const Json &libelle)
{
    ObjetPage o;
    o.type = garder(
        type.toLower(),
        [](QChar c) {
            return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.'
                   || c == u'-';
        },
        40);
    o.id = garder(
        texte(id),
        [](QChar c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                   || c == u'_' || c == u':' || c == u'.' || c == u'-';
        },
        40);
    static const QRegularExpression blancs(QStringLiteral("\\s+"));
    o.libelle = texte(libelle).split(blancs, Qt::SkipEmptyParts).join(QLatin1Char(' ')).left(160);
    if (o.type.isEmpty() || (o.id.isEmpty() && o.libelle.isEmpty()))
        return std::nullopt;
    return o;
}

void ObjetPage::declarer(QObject *element, const QString &type, const Json &id, const Json &libelle)
{
    auto &list = declares();
    std::erase_if(list, [element](const Declaration &d) {
        return d.element.isNull() || d.element.data() == element;
    });
    if (!element)
        return;
    if (std::optional<ObjetPage> objet = borne(type, id, libelle))
        list.push_back(Declaration{QPointer<QObject>(element), *objet});
}

std::optional<ObjetPage> ObjetPage::courant()
{
    purger();
    const auto &list = declares();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (visible(it->element.data()))
            return it->objet;
    return std::nullopt;
}

std::optional<Json> ObjetPage::pourDemande(const std::optional<Json> &corps)
{
    const std::optional<ObjetPage> objet = courant();
    if (!objet)
        return corps;
    if (corps && corps->is_object() && corps->contains("objet"))
        return corps;
    Json out = corps && corps->is_object() ? *corps : Json::object();
    out["objet"] = objet->toJson();
    return out;
}

void ObjetPage::setFiltre(Filtre f) { filtre() = std::move(f); }

void ObjetPage::oublierTout() { declares().clear(); }

std::optional<ProjetObjet> ProjetObjet::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const Json *name = member(value, "name");
    const QString nom = name ? texte(*name) : QString();
    if (nom.isEmpty())
        return std::nullopt;
    ProjetObjet p;
    p.name = nom;
    if (const Json *id = member(value, "id")) {
        if (id->is_number_integer()) {
            p.id = id->get<std::int64_t>();
        } else if (id->is_string()) {
            bool ok = false;
            const qlonglong n = qs(id->get<std::string>()).toLongLong(&ok);
            if (ok)
                p.id = n;
        }
    }
    const auto champ = [&value](const char *key) {
        const Json *m = member(value, key);
        return m ? texte(*m) : QString();
    };
    p.color = champ("color");
    p.initials = champ("initials");
    p.logoUrl = champ("logo_url");
    return p;
}

std::optional<ProjetObjet> ProjetObjet::deLObjet(const Json &objet)
{
    const Json *badge = member(objet, "workspace_badge");
    if (!badge)
        return std::nullopt;
    if (std::optional<ProjetObjet> p = fromJson(*badge))
        return p;
    ProjetObjet entreprise;
    entreprise.name = kEntreprise;
    return entreprise;
}

}  // namespace brivo
