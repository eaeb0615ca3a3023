#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace brivo {

// The one place where the app's locations are written: pure builders returning a location
// (a path, with a query when one is given) and two predicates. No state.
class AppRoutes final {
public:
    AppRoutes() = delete;

    static inline const QString kAccueil = QStringLiteral("/accueil");
    static inline const QString kMessagerie = QStringLiteral("/messagerie");
    static inline const QString kRecherche = QStringLiteral("/recherche");
    static inline const QString kApplications = QStringLiteral("/applications");

    // A bare path (no query) reachable without a signed-in user.
    [[nodiscard]] static bool estPublic(const QString &path);
    // Whether the path of the location (query ignored) is one of the four tab roots.
    [[nodiscard]] static bool estOnglet(const QString &location);

    // URI-component form: all but letters, digits and - _ . ! ~ * ' ( ) percent-encoded.
    [[nodiscard]] static QString encoder(const QString &text);
    // Query form: all but letters, digits and - . _ ~ percent-encoded, a space as "+".
    [[nodiscard]] static QString encoderRequete(const QString &text);

    [[nodiscard]] static QString module(const QString &cle);
    [[nodiscard]] static QString natif(const QString &url,
                                       const std::optional<QString> &titre = std::nullopt);
    [[nodiscard]] static QString invitation(const QString &hote, const QString &jeton);
    [[nodiscard]] static QString activation(const QString &hote, const QString &jeton);
    [[nodiscard]] static QString invitationVisio(const QString &reunionId, const QString &jeton);
    [[nodiscard]] static QString discussion(std::int64_t userId, bool repondre = false);
    [[nodiscard]] static QString groupe(std::int64_t groupId, bool repondre = false);
    [[nodiscard]] static QString assistant(const std::optional<QString> &session = std::nullopt);
    [[nodiscard]] static QString projetAtelier3d(
        std::int64_t id, const std::optional<QString> &titre = std::nullopt);
    [[nodiscard]] static QString atelierStudio(const QString &cle,
                                               const std::optional<QString> &titre = std::nullopt);
    [[nodiscard]] static QString appStudio(const QString &cle,
                                           const std::optional<QString> &titre = std::nullopt);
    [[nodiscard]] static QString editeurSite(std::int64_t siteId,
                                             std::optional<std::int64_t> page = std::nullopt,
                                             std::optional<std::int64_t> formulaires = std::nullopt,
                                             std::optional<std::int64_t> reponse = std::nullopt,
                                             std::optional<std::int64_t> commentaire = std::nullopt,
                                             const QString &zone = {});
    [[nodiscard]] static QString reglagesRubrique(const QString &cle);
    [[nodiscard]] static QString consommation(const QString &onglet);
    [[nodiscard]] static QString filReseau(const QString &genre, std::int64_t id);
    [[nodiscard]] static QString postReseau(std::int64_t id);
    [[nodiscard]] static QString parcRobots(const QString &onglet);
    [[nodiscard]] static QString proprietaireParc(std::int64_t id);
    [[nodiscard]] static QString robotParc(std::int64_t id);
    [[nodiscard]] static QString crm(const QString &onglet);
    [[nodiscard]] static QString crmFiche(const QString &type, std::int64_t id);
    [[nodiscard]] static QString courriel(const QString &boite, const QString &uid);
    [[nodiscard]] static QString document(const QString &kind, const QString &id);
    [[nodiscard]] static QString fichierDrive(std::int64_t id);
    [[nodiscard]] static QString publication(const QString &id);
    [[nodiscard]] static QString avoir(std::int64_t id);
    [[nodiscard]] static QString facture(std::int64_t id);
    [[nodiscard]] static QString devis(std::int64_t id, bool relancer = false);
    [[nodiscard]] static QString ordreFabrication(std::int64_t id);
    [[nodiscard]] static QString puceNfc(const QString &uid);
    [[nodiscard]] static QString retour(std::int64_t id);
    [[nodiscard]] static QString devSuivi(std::optional<std::int64_t> chantier = std::nullopt,
                                          std::optional<std::int64_t> retour = std::nullopt,
                                          const std::optional<QString> &signaler = std::nullopt);
    [[nodiscard]] static QString clientDev(std::int64_t projetId,
                                           std::optional<std::int64_t> facture = std::nullopt,
                                           std::optional<std::int64_t> proposition = std::nullopt);
    [[nodiscard]] static QString serviceExploite(std::int64_t serviceId,
                                                 std::optional<std::int64_t> erreur = std::nullopt,
                                                 std::optional<std::int64_t> onglet = std::nullopt);
    [[nodiscard]] static QString chantierDev(std::int64_t projetId,
                                             std::optional<std::int64_t> ci = std::nullopt,
                                             const QString &onglet = {});
    [[nodiscard]] static QString commande(std::int64_t id);
    [[nodiscard]] static QString carte(std::int64_t id);
    [[nodiscard]] static QString reunion(const QString &id,
                                         const std::optional<QString> &titre = std::nullopt,
                                         const std::optional<QString> &arrivee = std::nullopt);
    [[nodiscard]] static QString compteRendu(const QString &id);
    [[nodiscard]] static QString bureauPoste(const QString &poste);
    [[nodiscard]] static QString bureauPiece(const QString &etage, const QString &piece);
    [[nodiscard]] static QString creationEspace(std::optional<std::int64_t> id = std::nullopt,
                                                bool nouveauProjet = false,
                                                const QString &sequence = {}, int rang = 0,
                                                const QString &reprise = {});
    [[nodiscard]] static QString agent(const QString &cle,
                                       std::optional<std::int64_t> conversation = std::nullopt,
                                       const QString &question = {},
                                       std::optional<std::int64_t> tache = std::nullopt);

private:
    [[nodiscard]] static QString avecTitre(const QString &location,
                                           const std::optional<QString> &titre);
};

}  // namespace brivo
