#pragma once

// The home payload of the service ("/accounts/dashboard/home/") read into immutable records.
// Readers are tolerant: a missing key, a null or a value of another kind gives the key's
// default. Only the optional-text keys (the `url` of points, indicators, activity, day entries
// and chart, `invitation.url`) and the chart's lists `etiquettes` and `valeurs` are strict: a
// value of another kind throws DashboardIllisible and the whole payload counts as unreadable.

#include "core/json/brivo_json.h"
#include "design/components/brivo_a_faire.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brivo::dashboard {

// The payload has a strict key of the wrong kind.
class DashboardIllisible final : public std::runtime_error {
public:
    explicit DashboardIllisible(const std::string &cle)
        : std::runtime_error("Clé illisible dans l’accueil : " + cle)
    {
    }
};

// Shared readers.
// Text: null gives "", a text unchanged, any other value its text form.
[[nodiscard]] QString _texte(const Json *value);
// Optional text: a text or null (none); any other kind throws DashboardIllisible.
[[nodiscard]] std::optional<QString> _texteOpt(const Json *value, const char *cle);
// A number truncated toward zero; any other value's text form parsed as a whole decimal
// number; none when it does not parse.
[[nodiscard]] std::optional<std::int64_t> _i(const Json *value);
// True only for the JSON literal true.
[[nodiscard]] bool _flag(const Json *value);
// An object's copy, or none.
[[nodiscard]] std::optional<Json> _map(const Json *value);
// The objects of a list, in order (other elements skipped); empty when not a list.
[[nodiscard]] std::vector<const Json *> _liste(const Json *value);

enum class NiveauSignal { aucun, surveiller, alerte };
[[nodiscard]] NiveauSignal de(const Json *value);

enum class EmblemeAccueil { aucun, logo, pastille };

struct SocieteAccueil {
    QString nom, couleur, logoUrl;
    bool estMere = false;
    [[nodiscard]] EmblemeAccueil embleme() const;
    [[nodiscard]] static std::optional<SocieteAccueil> fromJson(const Json *value);
};

struct MeteoAccueil {
    std::int64_t temperature = 0;
    QString libelle, ville;
    [[nodiscard]] QString texte() const;
    [[nodiscard]] static std::optional<MeteoAccueil> fromJson(const Json *value);
};

struct PhraseJournee {
    QString texte, resumeIa;
    std::optional<std::int64_t> sessionId;
    [[nodiscard]] static PhraseJournee fromJson(const Json *value);
};

struct PointASurveiller {
    QString texte;
    NiveauSignal niveau = NiveauSignal::aucun;
    std::optional<QString> url;
    [[nodiscard]] static PointASurveiller fromJson(const Json &value);
};

struct EnteteAccueil {
    QString date, prenom;
    std::optional<SocieteAccueil> projet;
    QString resumeTexte = QStringLiteral("Tout est en ordre");
    NiveauSignal resumeNiveau = NiveauSignal::aucun;
    std::vector<PointASurveiller> points;
    std::optional<MeteoAccueil> meteo;
    PhraseJournee phrase;
    [[nodiscard]] static EnteteAccueil fromJson(const Json *value);
};

struct GlypheModule {
    QString module, chemin;
    [[nodiscard]] static GlypheModule fromJson(const Json *value);
};

struct Tendance {
    QString texte;
    std::optional<bool> bon;
    [[nodiscard]] static std::optional<Tendance> fromJson(const Json *value);
};

struct RepartitionProjet {
    QString nom, couleur, valeur;
    [[nodiscard]] static RepartitionProjet fromJson(const Json &value);
};

struct IndicateurAccueil {
    QString libelle;
    GlypheModule glyphe;
    QString valeur, contexte;
    std::optional<Tendance> tendance;
    NiveauSignal niveau = NiveauSignal::aucun;
    std::optional<QString> invitation;  // the invitation's text; none: a figure tile
    std::optional<QString> url;
    std::vector<RepartitionProjet> repartition;
    [[nodiscard]] static IndicateurAccueil fromJson(const Json &value);
};

struct SerieGraphique {
    QString libelle;
    std::vector<double> valeurs;
    [[nodiscard]] static SerieGraphique fromJson(const Json &value);
};

struct GraphiqueAccueil {
    QString titre, periode, resume;
    QStringList etiquettes;
    std::vector<SerieGraphique> series;
    bool superposees = false;
    std::optional<QString> url;
    [[nodiscard]] static std::optional<GraphiqueAccueil> fromJson(const Json *value);
};

struct ActiviteAccueil {
    QString titre, detail, montant, quandTexte;
    std::optional<QString> url;
    GlypheModule glyphe;
    Json brut = Json::object();
    // The element's value under `cle` as an integer.
    [[nodiscard]] std::optional<std::int64_t> id(const char *cle) const;
    [[nodiscard]] static ActiviteAccueil fromJson(const Json &value);
};

struct LigneJour {
    QString genre, heure, titre, detail, couleur;
    bool retard = false, enCours = false;
    std::optional<QString> url;
    std::optional<std::int64_t> cardId;
    std::optional<QString> meetingId;
    [[nodiscard]] static LigneJour fromJson(const Json &value);
};

struct JourAccueil {
    QString titre = QStringLiteral("Aujourd’hui");
    std::vector<LigneJour> items;
    QString vide;
    bool masque = true;
    [[nodiscard]] static JourAccueil fromJson(const Json *value);
};

struct AnnonceAccueil {
    QString titre, texte, auteur;
    [[nodiscard]] static std::optional<AnnonceAccueil> fromJson(const Json *value);
};

struct DemarrageAccueil {
    bool afficher = false;
    std::int64_t pourcentage = 100, faites = 0, total = 0;
    struct Etape {
        QString titre, pourquoi;
    };
    std::optional<Etape> prochaine;
    [[nodiscard]] static DemarrageAccueil fromJson(const Json *value);
};

struct MesureProjet {
    QString libelle, valeur;
    NiveauSignal niveau = NiveauSignal::aucun;
    [[nodiscard]] static MesureProjet fromJson(const Json &value);
};

struct ProjetAccueil {
    std::int64_t id = 0;
    QString nom, couleur, logoUrl;
    std::int64_t points = 0;
    NiveauSignal niveau = NiveauSignal::aucun;
    QString phrase;
    std::optional<QString> principalLibelle, principalValeur;
    std::vector<MesureProjet> indicateurs;
    QString activite;
    std::int64_t membres = 0;
    std::int64_t agentsAValider = 0;
    QString agentsTexte;
    [[nodiscard]] static ProjetAccueil fromJson(const Json &value);
};

struct SyntheseProjets {
    QString texte;
    [[nodiscard]] static std::optional<SyntheseProjets> fromJson(const Json *value);
};

struct CarteGeneral {
    std::int64_t id = 0;
    QString nomProjet;
    bool entreprise = false;
    QString couleur, logoUrl, initiales;
    std::int64_t membres = 0, nonLus = 0;
    struct Dernier {
        bool moi = false;
        QString auteur;
        std::optional<QString> quand;
    };
    std::optional<Dernier> dernier;
    QString url;
    [[nodiscard]] QString adresse() const;
    [[nodiscard]] static std::optional<CarteGeneral> fromJson(const Json *value);
};

// The mail card: unread count, the latest messages' senders and subjects, the inbox address.
struct CarteCourriels {
    std::int64_t nonLus = 0;
    QString url;
    struct Message {
        QString expediteur, sujet, quand;
    };
    std::vector<Message> derniers;
    [[nodiscard]] static std::optional<CarteCourriels> fromJson(const Json *value);
};

struct AFaireAccueil {
    std::vector<ElementAFaire> items;
    std::int64_t total = 0, plus = 0;
    std::optional<QString> url;
    [[nodiscard]] static AFaireAccueil fromJson(const Json *value);
};

struct HomeDashboard {
    static const QStringList &ordreParDefaut();

    EnteteAccueil entete;
    std::vector<IndicateurAccueil> indicateurs;
    std::optional<GraphiqueAccueil> graphique;
    std::vector<ActiviteAccueil> activite;
    JourAccueil aujourdhui;
    std::optional<AnnonceAccueil> annonce;
    DemarrageAccueil demarrage;
    std::vector<ProjetAccueil> projets;
    std::optional<SyntheseProjets> projetsSynthese;
    bool bandeauApplications = false;
    std::optional<CarteCourriels> courriels;
    std::optional<CarteGeneral> general;
    AFaireAccueil aFaire;
    QStringList ordre = ordreParDefaut();

    // Always a record; throws DashboardIllisible for a strict key of the wrong kind.
    [[nodiscard]] static HomeDashboard fromJson(const Json &json);
};

}  // namespace brivo::dashboard
