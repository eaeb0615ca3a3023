#include "features/dashboard/home_dashboard.h"

#include <cmath>
#include <limits>

namespace brivo::dashboard {

namespace {

const Json *at(const Json *obj, const char *cle) { return obj ? member(*obj, cle) : nullptr; }
const Json *at(const Json &obj, const char *cle) { return member(obj, cle); }

QString texteDe(const Json &obj, const char *cle) { return _texte(member(obj, cle)); }

template <typename T>
std::vector<T> lireListe(const Json *value)
{
    std::vector<T> out;
    for (const Json *o : _liste(value))
        out.push_back(T::fromJson(*o));
    return out;
}

}  // namespace

QString _texte(const Json *value)
{
    if (!value || value->is_null())
        return {};
    return asText(*value);
}

std::optional<QString> _texteOpt(const Json *value, const char *cle)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw DashboardIllisible(cle);
    return qs(value->get_ref<const std::string &>());
}

std::optional<std::int64_t> _i(const Json *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number()) {
        if (value->is_number_integer())
            return value->get<std::int64_t>();
        if (value->is_number_unsigned()) {
            const auto u = value->get<std::uint64_t>();
            if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                return std::nullopt;
            return std::int64_t(u);
        }
        const double d = std::trunc(value->get<double>());
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
            return std::nullopt;
        return std::int64_t(d);
    }
    bool ok = false;
    const qlonglong n = _texte(value).trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return std::int64_t(n);
}

bool _flag(const Json *value) { return value && value->is_boolean() && value->get<bool>(); }

std::optional<Json> _map(const Json *value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    return *value;
}

std::vector<const Json *> _liste(const Json *value)
{
    std::vector<const Json *> out;
    if (!value || !value->is_array())
        return out;
    for (const Json &e : *value)
        if (e.is_object())
            out.push_back(&e);
    return out;
}

NiveauSignal de(const Json *value)
{
    const QString t = _texte(value);
    if (t == QLatin1String("alerte"))
        return NiveauSignal::alerte;
    if (t == QLatin1String("surveiller"))
        return NiveauSignal::surveiller;
    return NiveauSignal::aucun;
}

EmblemeAccueil SocieteAccueil::embleme() const
{
    if (estMere)
        return EmblemeAccueil::aucun;
    return logoUrl.isEmpty() ? EmblemeAccueil::pastille : EmblemeAccueil::logo;
}

std::optional<SocieteAccueil> SocieteAccueil::fromJson(const Json *value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    return SocieteAccueil{texteDe(*value, "nom"), texteDe(*value, "couleur"),
                          texteDe(*value, "logo_url"), _flag(at(*value, "est_mere"))};
}

QString MeteoAccueil::texte() const
{
    QString t = QString::number(temperature) + QStringLiteral(" °C");
    if (!libelle.isEmpty())
        t += QStringLiteral(", ") + libelle.toLower();
    if (!ville.isEmpty())
        t += QStringLiteral(" · ") + ville;
    return t;
}

std::optional<MeteoAccueil> MeteoAccueil::fromJson(const Json *value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    const Json *temp = at(*value, "temperature");
    if (!temp || temp->is_null())
        return std::nullopt;
    return MeteoAccueil{_i(temp).value_or(0), texteDe(*value, "libelle"), texteDe(*value, "ville")};
}

PhraseJournee PhraseJournee::fromJson(const Json *value)
{
    PhraseJournee p;
    p.texte = _texte(at(value, "texte"));
    const Json *ia = at(value, "resume_ia");
    if (ia && ia->is_object()) {
        p.resumeIa = _texte(at(*ia, "texte"));
        p.sessionId = _i(at(*ia, "session_id"));
    }
    return p;
}

PointASurveiller PointASurveiller::fromJson(const Json &value)
{
    return PointASurveiller{texteDe(value, "texte"), de(at(value, "niveau")),
                            _texteOpt(at(value, "url"), "points.url")};
}

EnteteAccueil EnteteAccueil::fromJson(const Json *value)
{
    EnteteAccueil e;
    e.date = _texte(at(value, "date"));
    e.prenom = _texte(at(value, "prenom"));
    e.projet = SocieteAccueil::fromJson(at(value, "projet"));
    const Json *resume = at(value, "resume");
    if (resume && resume->is_object()) {
        e.resumeTexte = _texte(at(*resume, "texte"));
        e.resumeNiveau = de(at(*resume, "niveau"));
    }
    e.points = lireListe<PointASurveiller>(at(value, "points"));
    e.meteo = MeteoAccueil::fromJson(at(value, "meteo"));
    e.phrase = PhraseJournee::fromJson(at(value, "phrase"));
    return e;
}

GlypheModule GlypheModule::fromJson(const Json *value)
{
    return GlypheModule{_texte(at(value, "module")), _texte(at(value, "chemin"))};
}

std::optional<Tendance> Tendance::fromJson(const Json *value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    Tendance t{texteDe(*value, "texte"), std::nullopt};
    if (const Json *b = at(*value, "bon"); b && b->is_boolean())
        t.bon = b->get<bool>();
    return t;
}

RepartitionProjet RepartitionProjet::fromJson(const Json &value)
{
    return RepartitionProjet{texteDe(value, "nom"), texteDe(value, "couleur"),
                             texteDe(value, "valeur")};
}

IndicateurAccueil IndicateurAccueil::fromJson(const Json &value)
{
    IndicateurAccueil i;
    i.libelle = texteDe(value, "libelle");
    i.glyphe = GlypheModule::fromJson(at(value, "glyphe"));
    i.valeur = texteDe(value, "valeur");
    i.contexte = texteDe(value, "contexte");
    i.tendance = Tendance::fromJson(at(value, "tendance"));
    i.niveau = de(at(value, "niveau"));
    const std::optional<QString> propre = _texteOpt(at(value, "url"), "indicateurs.url");
    const Json *invitation = at(value, "invitation");
    if (invitation && invitation->is_object()) {
        i.invitation = _texte(at(*invitation, "texte"));
        i.url = _texteOpt(at(*invitation, "url"), "invitation.url");
    }
    if (!i.url)
        i.url = propre;
    i.repartition = lireListe<RepartitionProjet>(at(value, "repartition"));
    return i;
}

SerieGraphique SerieGraphique::fromJson(const Json &value)
{
    SerieGraphique s;
    s.libelle = texteDe(value, "libelle");
    const Json *valeurs = at(value, "valeurs");
    if (valeurs && !valeurs->is_null()) {
        if (!valeurs->is_array())
            throw DashboardIllisible("series.valeurs");
        s.valeurs.reserve(valeurs->size());
        for (const Json &v : *valeurs)
            s.valeurs.push_back(v.is_number() ? v.get<double>() : 0.0);
    }
    return s;
}

std::optional<GraphiqueAccueil> GraphiqueAccueil::fromJson(const Json *value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    GraphiqueAccueil g;
    g.titre = texteDe(*value, "titre");
    g.periode = texteDe(*value, "periode");
    g.resume = texteDe(*value, "resume");
    const Json *etiquettes = at(*value, "etiquettes");
    if (etiquettes && !etiquettes->is_null()) {
        if (!etiquettes->is_array())
            throw DashboardIllisible("graphique.etiquettes");
        g.etiquettes.reserve(qsizetype(etiquettes->size()));
        for (const Json &e : *etiquettes)
            g.etiquettes.append(_texte(&e));
    }
    g.series = lireListe<SerieGraphique>(at(*value, "series"));
    g.superposees = _flag(at(*value, "superposees"));
    g.url = _texteOpt(at(*value, "url"), "graphique.url");
    return g;
}

std::optional<std::int64_t> ActiviteAccueil::id(const char *cle) const
{
    return _i(member(brut, cle));
}

ActiviteAccueil ActiviteAccueil::fromJson(const Json &value)
{
    ActiviteAccueil a;
    a.titre = texteDe(value, "titre");
    a.detail = texteDe(value, "detail");
    a.montant = texteDe(value, "montant");
    a.quandTexte = texteDe(value, "quand_texte");
    a.url = _texteOpt(at(value, "url"), "activite.url");
    a.glyphe = GlypheModule::fromJson(at(value, "glyphe"));
    a.brut = value;
    return a;
}

LigneJour LigneJour::fromJson(const Json &value)
{
    LigneJour l;
    l.genre = texteDe(value, "genre");
    l.heure = texteDe(value, "heure");
    l.titre = texteDe(value, "titre");
    l.detail = texteDe(value, "detail");
    l.couleur = texteDe(value, "couleur");
    l.retard = _flag(at(value, "retard"));
    l.enCours = _flag(at(value, "en_cours"));
    l.url = _texteOpt(at(value, "url"), "aujourdhui.items.url");
    l.cardId = _i(at(value, "card_id"));
    if (const Json *m = at(value, "meeting_id"); m && !m->is_null())
        l.meetingId = _texte(m);
    return l;
}

JourAccueil JourAccueil::fromJson(const Json *value)
{
    JourAccueil j;
    if (!value || !value->is_object())
        return j;
    const QString titre = texteDe(*value, "titre");
    if (!titre.isEmpty())
        j.titre = titre;
    j.items = lireListe<LigneJour>(at(*value, "items"));
    j.vide = texteDe(*value, "vide");
    j.masque = _flag(at(*value, "masque"));
    return j;
}

std::optional<AnnonceAccueil> AnnonceAccueil::fromJson(const Json *value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    return AnnonceAccueil{texteDe(*value, "titre"), texteDe(*value, "texte"),
                          texteDe(*value, "auteur")};
}

DemarrageAccueil DemarrageAccueil::fromJson(const Json *value)
{
    DemarrageAccueil d;
    if (!value || !value->is_object())
        return d;
    d.afficher = _flag(at(*value, "afficher"));
    d.pourcentage = _i(at(*value, "pourcentage")).value_or(100);
    d.faites = _i(at(*value, "faites")).value_or(0);
    d.total = _i(at(*value, "total")).value_or(0);
    if (const Json *p = at(*value, "prochaine"); p && p->is_object())
        d.prochaine = Etape{texteDe(*p, "titre"), texteDe(*p, "pourquoi")};
    return d;
}

MesureProjet MesureProjet::fromJson(const Json &value)
{
    return MesureProjet{texteDe(value, "libelle"), texteDe(value, "valeur"),
                        de(at(value, "niveau"))};
}

ProjetAccueil ProjetAccueil::fromJson(const Json &value)
{
    ProjetAccueil p;
    p.id = _i(at(value, "id")).value_or(0);
    p.nom = texteDe(value, "nom");
    p.couleur = texteDe(value, "couleur");
    p.logoUrl = texteDe(value, "logo_url");
    p.points = _i(at(value, "points")).value_or(0);
    p.niveau = de(at(value, "niveau"));
    p.phrase = texteDe(value, "phrase");
    if (const Json *pr = at(value, "principal"); pr && pr->is_object()) {
        p.principalLibelle = texteDe(*pr, "libelle");
        p.principalValeur = texteDe(*pr, "valeur");
    }
    p.indicateurs = lireListe<MesureProjet>(at(value, "indicateurs"));
    p.activite = texteDe(value, "activite");
    p.membres = _i(at(value, "membres")).value_or(0);
    const Json *agents = at(value, "agents");
    if (agents && agents->is_object()) {
        p.agentsAValider = _i(at(*agents, "a_valider")).value_or(0);
        p.agentsTexte = texteDe(*agents, "texte");
    }
    return p;
}

std::optional<SyntheseProjets> SyntheseProjets::fromJson(const Json *value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    return SyntheseProjets{texteDe(*value, "texte")};
}

QString CarteGeneral::adresse() const
{
    return url.isEmpty() ? QStringLiteral("/admin/chat/?group=") + QString::number(id) : url;
}

std::optional<CarteGeneral> CarteGeneral::fromJson(const Json *value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    const std::optional<std::int64_t> id = _i(at(*value, "id"));
    if (!id)
        return std::nullopt;
    CarteGeneral c;
    c.id = *id;
    c.nomProjet = texteDe(*value, "nom_projet");
    c.entreprise = _flag(at(*value, "entreprise"));
    c.couleur = texteDe(*value, "couleur");
    c.logoUrl = texteDe(*value, "logo_url");
    c.initiales = texteDe(*value, "initiales");
    c.membres = _i(at(*value, "membres")).value_or(0);
    c.nonLus = _i(at(*value, "non_lus")).value_or(0);
    if (const Json *d = at(*value, "dernier"); d && d->is_object()) {
        Dernier dernier;
        dernier.moi = _flag(at(*d, "moi"));
        dernier.auteur = texteDe(*d, "auteur");
        if (const Json *q = at(*d, "quand"); q && !q->is_null())
            dernier.quand = _texte(q);
        c.dernier = dernier;
    }
    c.url = texteDe(*value, "url");
    return c;
}

std::optional<CarteCourriels> CarteCourriels::fromJson(const Json *value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    CarteCourriels c;
    c.nonLus = _i(at(*value, "non_lus")).value_or(0);
    c.url = texteDe(*value, "url");
    for (const Json *m : _liste(at(*value, "derniers")))
        c.derniers.push_back(
            {texteDe(*m, "expediteur"), texteDe(*m, "sujet"), texteDe(*m, "quand")});
    return c;
}

AFaireAccueil AFaireAccueil::fromJson(const Json *value)
{
    AFaireAccueil a;
    for (const Json *o : _liste(at(value, "items")))
        a.items.push_back(ElementAFaire::fromJson(*o));
    a.total = _i(at(value, "total")).value_or(0);
    a.plus = _i(at(value, "plus")).value_or(0);
    const QString url = _texte(at(value, "url"));
    if (!url.isEmpty())
        a.url = url;
    return a;
}

const QStringList &HomeDashboard::ordreParDefaut()
{
    static const QStringList ordre = {QStringLiteral("annonce"),    QStringLiteral("a_faire"),
                                      QStringLiteral("aujourdhui"), QStringLiteral("general"),
                                      QStringLiteral("courriels"),  QStringLiteral("demarrage"),
                                      QStringLiteral("chiffres"),   QStringLiteral("bureau")};
    return ordre;
}

HomeDashboard HomeDashboard::fromJson(const Json &json)
{
    const Json vide = Json::object();
    const Json &o = json.is_object() ? json : vide;
    HomeDashboard d;
    d.entete = EnteteAccueil::fromJson(at(o, "entete"));
    d.indicateurs = lireListe<IndicateurAccueil>(at(o, "indicateurs"));
    d.graphique = GraphiqueAccueil::fromJson(at(o, "graphique"));
    d.activite = lireListe<ActiviteAccueil>(at(o, "activite"));
    d.aujourdhui = JourAccueil::fromJson(at(o, "aujourdhui"));
    d.annonce = AnnonceAccueil::fromJson(at(o, "annonce"));
    d.demarrage = DemarrageAccueil::fromJson(at(o, "demarrage"));
    d.projets = lireListe<ProjetAccueil>(at(o, "projets"));
    d.projetsSynthese = SyntheseProjets::fromJson(at(o, "projets_synthese"));
    d.bandeauApplications = _flag(at(o, "bandeau_applications"));
    d.courriels = CarteCourriels::fromJson(at(o, "courriels"));
    d.general = CarteGeneral::fromJson(at(o, "general"));
    d.aFaire = AFaireAccueil::fromJson(at(o, "a_faire"));
    if (const Json *ordre = at(o, "ordre"); ordre && ordre->is_array()) {
        d.ordre.clear();
        for (const Json &e : *ordre)
            d.ordre.append(_texte(&e));
    }
    return d;
}

}  // namespace brivo::dashboard
