// The encryption access sheet against the stand-in service: creation, unlocking, a wrong
// password, recovery with a new password, the service out of reach, and the start-up offer.

#include "shared/e2ee_acces/acces_chiffrement.h"

#include "core/bureau/canal_mac_app.h"
#include "core/channels/binary_messenger.h"
#include "core/channels/fake_method_handler.h"
#include "core/crypto/recovery_phrase.h"
#include "core/vault/cle_biometrique.h"
#include "core/vault/vault_storage.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_confirm.h"
#include "design/components/brivo_field.h"
#include "design/kit/brivo_plateforme.h"
#include "shared/e2ee_acces/chiffrement_stand_in_test_support.h"

#include <QCheckBox>
#include <QSignalSpy>

namespace brivo {
namespace {

using test::runTask;
using Mode = AccesChiffrement::Mode;

const QString kMotDePasse = QStringLiteral("chiffrement «été» 26");

class AccesChiffrementTest : public test::ChiffrementStandInFixture {
protected:
    void SetUp() override
    {
        ChiffrementStandInFixture::SetUp();
        reinitialiserPropositionChiffrement();
        AccesChiffrement::partager() = [this](QWidget *, QString texte, QString sujet) {
            partage = texte;
            sujetPartage = sujet;
        };
    }
    void TearDown() override
    {
        AccesChiffrement::partager() = {};
        ChiffrementStandInFixture::TearDown();
    }
    std::unique_ptr<AccesChiffrement> feuille(bool creation, bool recuperer = false,
                                              bool auDemarrage = false)
    {
        auto w = std::make_unique<AccesChiffrement>(
            AccesChiffrement::Options{user, creation, auDemarrage, recuperer});
        w->resize(480, 720);
        return w;
    }
    static void saisir(BrivoField *champ, const QString &texte)
    {
        ASSERT_NE(champ, nullptr);
        champ->setText(texte);
    }
    // Runs the sheet's work until it says it is done or its busy flag drops.
    static std::optional<bool> attendre(AccesChiffrement &w, QSignalSpy &fin)
    {
        test::waitUntil([&]() { return fin.count() > 0 || !w.occupe(); }, 60000);
        test::pumpEvents();
        if (fin.isEmpty())
            return std::nullopt;
        return fin.first().first().toBool();
    }
    QStringList creerCle()
    {
        auto w = feuille(true);
        QSignalSpy fin(w.get(), &AccesChiffrement::termine);
        saisir(w->champMotDePasse(), kMotDePasse);
        saisir(w->champConfirmation(), kMotDePasse);
        w->soumettre();
        attendre(*w, fin);
        return w->sequence();
    }
    QString partage, sujetPartage;
};

TEST_F(AccesChiffrementTest, CreationChecksTheFormThenShowsThePhraseOnce)
{
    auto w = feuille(true);
    QSignalSpy fin(w.get(), &AccesChiffrement::termine);
    struct Cas {
        const char *nom;
        QString motDePasse, confirmation, erreur;
    };
    const Cas cas[] = {
        {"vide", {}, {}, QStringLiteral("Saisis ton mot de passe de chiffrement.")},
        {"7 caractères", QStringLiteral("1234567"), QStringLiteral("1234567"),
         QStringLiteral("Au moins 8 caractères, pour qu’il résiste aux essais.")},
        {"différents", kMotDePasse, kMotDePasse + QLatin1Char('x'),
         QStringLiteral("Les deux mots de passe ne correspondent pas.")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        saisir(w->champMotDePasse(), c.motDePasse);
        saisir(w->champConfirmation(), c.confirmation);
        w->soumettre();
        EXPECT_EQ(w->erreur(), c.erreur);
        EXPECT_FALSE(w->occupe());
    }
    // Nothing reached the service.
    EXPECT_EQ(requetes("/chat/crypto/", "PUT"), 0);
    test::saveScreenshot(w.get(), QStringLiteral("acces_chiffrement_creation"));

    saisir(w->champMotDePasse(), kMotDePasse);
    saisir(w->champConfirmation(), kMotDePasse);
    w->soumettre();
    EXPECT_TRUE(w->occupe());
    attendre(*w, fin);
    ASSERT_EQ(w->mode(), Mode::sequence);
    EXPECT_TRUE(E2eeKeyService::isUnlocked());
    ASSERT_EQ(w->sequence().size(), 20);
    EXPECT_TRUE(fin.isEmpty());
    // "Terminer" waits for the box.
    ASSERT_NE(w->boutonTerminer(), nullptr);
    EXPECT_FALSE(w->boutonTerminer()->isEnabled());
    w->finir();
    EXPECT_TRUE(fin.isEmpty());
    w->enregistrer();
    EXPECT_EQ(sujetPartage, QStringLiteral("Séquence de récupération Brivo DAV"));
    EXPECT_EQ(partage, QStringLiteral("Séquence de récupération Brivo DAV "
                                      "(camille.durand@brivo-demo.fr) :\n")
                           + sequenceLisible(w->sequence()));
    for (bool sombre : {false, true}) {
        theme(sombre);
        test::saveScreenshot(w.get(), sombre ? QStringLiteral("acces_chiffrement_sequence_sombre")
                                             : QStringLiteral("acces_chiffrement_sequence"));
    }
    w->findChild<QCheckBox *>(QStringLiteral("en-lieu-sur"))->setChecked(true);
    EXPECT_TRUE(w->boutonTerminer()->isEnabled());
    w->finir();
    ASSERT_EQ(fin.count(), 1);
    EXPECT_TRUE(fin.first().first().toBool());
}

TEST_F(AccesChiffrementTest, UnlockTellsAWrongPasswordApartAndOpensWithTheRightOne)
{
    creerCle();
    E2eeKeyService::lock();
    auto w = feuille(false);
    QSignalSpy fin(w.get(), &AccesChiffrement::termine);
    EXPECT_EQ(w->mode(), Mode::acces);
    EXPECT_EQ(w->champConfirmation(), nullptr);
    saisir(w->champMotDePasse(), QStringLiteral("brivo-demo"));
    w->soumettre();
    EXPECT_EQ(attendre(*w, fin), std::nullopt);
    EXPECT_EQ(w->erreur(), QStringLiteral("Ce n’est pas ton mot de passe de chiffrement "
                                          "(attention : ce n’est pas celui de connexion). "
                                          "Réessaie, ou choisis « Je ne m’en souviens plus »."));
    EXPECT_FALSE(E2eeKeyService::isUnlocked());
    for (bool sombre : {false, true}) {
        theme(sombre);
        test::saveScreenshot(w.get(), sombre
                                          ? QStringLiteral("acces_chiffrement_deverrouiller_sombre")
                                          : QStringLiteral("acces_chiffrement_deverrouiller"));
    }
    // The eye shows and hides every password field at once.
    EXPECT_TRUE(w->masque());
    w->basculerMasque();
    EXPECT_FALSE(w->masque());
    saisir(w->champMotDePasse(), kMotDePasse);
    w->soumettre();
    EXPECT_EQ(attendre(*w, fin), true);
    EXPECT_TRUE(E2eeKeyService::isUnlocked());
    // Already unlocked: true without any sheet nor request.
    const int avant = requetes("/chat/crypto/", "GET");
    EXPECT_TRUE(runTask(ouvrirChiffrement(w.get(), user)));
    EXPECT_EQ(requetes("/chat/crypto/", "GET"), avant);
}

TEST_F(AccesChiffrementTest, RecoveryChecksThePhraseAndSetsANewPassword)
{
    const QStringList sequence = creerCle();
    ASSERT_EQ(sequence.size(), 20);
    E2eeKeyService::lock();
    auto w = feuille(false);
    QSignalSpy fin(w.get(), &AccesChiffrement::termine);
    saisir(w->champMotDePasse(), QStringLiteral("oublié"));
    w->oublie();
    ASSERT_EQ(w->mode(), Mode::recuperer);
    EXPECT_FALSE(w->erreur());
    QStringList autre = sequence;
    std::swap(autre[0], autre[1]);
    const QString nouveau = QStringLiteral("nouveau secret 2027");
    struct Cas {
        const char *nom;
        QString code, motDePasse, confirmation, erreur;
    };
    const Cas cas[] = {
        {"sans code", QStringLiteral(" \n "), nouveau, nouveau,
         QStringLiteral("Colle ou tape ton code de secours (les 20 émojis).")},
        {"7 caractères", sequenceLisible(sequence), QStringLiteral("1234567"),
         QStringLiteral("1234567"),
         QStringLiteral("Le nouveau mot de passe doit faire au moins 8 caractères.")},
        {"différents", sequenceLisible(sequence), nouveau, nouveau + QLatin1Char('!'),
         QStringLiteral("Les deux mots de passe ne correspondent pas.")},
        {"ordre faux", sequenceLisible(autre), nouveau, nouveau,
         QStringLiteral("Ce code de secours ne correspond pas. Vérifie l’ordre des émojis.")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        saisir(w->champCode(), c.code);
        saisir(w->champMotDePasse(), c.motDePasse);
        saisir(w->champConfirmation(), c.confirmation);
        w->rouvrir();
        EXPECT_EQ(attendre(*w, fin), std::nullopt);
        EXPECT_EQ(w->erreur(), c.erreur);
    }
    test::saveScreenshot(w.get(), QStringLiteral("acces_chiffrement_recuperation"));
    // Pasted as people keep it: on several lines, spaces anywhere.
    saisir(w->champCode(), sequence.mid(0, 10).join(QLatin1Char(' ')) + QStringLiteral("\n  ")
                               + sequence.mid(10).join(QString()));
    saisir(w->champMotDePasse(), nouveau);
    saisir(w->champConfirmation(), nouveau);
    w->rouvrir();
    EXPECT_EQ(attendre(*w, fin), true);
    EXPECT_TRUE(E2eeKeyService::isUnlocked());
    E2eeKeyService::lock();
    EXPECT_FALSE(runTask(E2eeKeyService::unlockKeys(kMotDePasse, user.id)));
    EXPECT_TRUE(runTask(E2eeKeyService::unlockKeys(nouveau, user.id)));
}

TEST_F(AccesChiffrementTest, AServiceOutOfReachShowsTheConnectionErrorNeverTheCreationForm)
{
    creerCle();
    E2eeKeyService::lock();
    // The key check fails: no sheet, false.
    panne("/chat/crypto/", 4);
    QWidget fenetre;
    fenetre.resize(800, 600);
    EXPECT_FALSE(runTask(ouvrirChiffrement(&fenetre, user)));
    service.reset();
    // Unlocking while the service drops the request: the connection error, nothing unlocked.
    auto w = feuille(false);
    QSignalSpy fin(w.get(), &AccesChiffrement::termine);
    panne("/chat/crypto/", 4);
    saisir(w->champMotDePasse(), kMotDePasse);
    w->soumettre();
    EXPECT_EQ(attendre(*w, fin), std::nullopt);
    EXPECT_EQ(w->erreur(), acces_textes::kInjoignable);
    EXPECT_FALSE(E2eeKeyService::isUnlocked());
}

TEST_F(AccesChiffrementTest, TheStartUpOfferComesOncePerRunAndNotAfterNePlusProposer)
{
    creerCle();
    E2eeKeyService::lock();
    // "Ne plus me le proposer au démarrage" closes with false and remembers it for the user.
    auto w = feuille(false, false, true);
    QSignalSpy fin(w.get(), &AccesChiffrement::termine);
    w->nePlusProposer();
    ASSERT_EQ(fin.count(), 1);
    EXPECT_FALSE(fin.first().first().toBool());
    EXPECT_EQ(PreferencesStore::instance().boolean(_cleRefus(user.id)), true);
    QWidget fenetre;
    const int avant = requetes("/chat/crypto/", "GET");
    runTask(proposerChiffrementAuDemarrage(&fenetre, user));
    EXPECT_EQ(requetes("/chat/crypto/", "GET"), avant);
    // A second call in the same run asks nothing either.
    runTask(proposerChiffrementAuDemarrage(&fenetre, user));
    EXPECT_EQ(requetes("/chat/crypto/", "GET"), avant);
    // A recovery asked for an account without keys is ignored: the sheet creates.
    connecter(3, QStringLiteral("sophie.lambert@brivo-demo.fr"));
    auto creation = feuille(true, true);
    EXPECT_EQ(creation->mode(), Mode::acces);
    EXPECT_NE(creation->champConfirmation(), nullptr);
}

TEST_F(AccesChiffrementTest, TheLockedPanelShowsABackLinkOnlyWhereTheScreenCanGoBack)
{
    E2eeLockedOverlay panneau(acces_textes::kMessageVerrou, []() {});
    panneau.resize(700, 600);
    test::pumpEvents();
    EXPECT_FALSE(panneau.retourVisible());
    EXPECT_TRUE(panneau.findChild<QWidget *>(QStringLiteral("retour"))->isHidden());
    test::saveScreenshot(&panneau, QStringLiteral("e2ee_verrou"));
}

// The Mac side of the biometric key and of the native alert, scripted.
class AccesBiometrieTest : public AccesChiffrementTest {
protected:
    LocalMessengerPair paire;
    std::unique_ptr<FakeMethodHandler> bio, mac;
    void SetUp() override
    {
        AccesChiffrementTest::SetUp();
        CanalMac::setMessagerie(&paire.appEnd());
        BrivoPlateforme::setMessenger(&paire.appEnd());
        AlerteMac::setSilencieux(false);
        natifs();
    }
    // Fresh scripts (a handler's last answer for a method sticks).
    void natifs()
    {
        bio.reset();
        mac.reset();
        etats_ = 0;
        bio = std::make_unique<FakeMethodHandler>(&paire.runnerEnd(), CleBiometrique::kCanal);
        mac = std::make_unique<FakeMethodHandler>(&paire.runnerEnd(), QStringLiteral("brivo/mac"));
        bio->answer(QStringLiteral("etat"),
                    ChannelValue::map({{"disponible", true}, {"biometrie", "touchID"}}));
        // "Plus tard" unless a test says otherwise.
        mac->answer(QStringLiteral("alerte"), ChannelValue(qint64(1)));
    }
    void TearDown() override
    {
        bio.reset();
        mac.reset();
        AlerteMac::setSilencieux(std::nullopt);
        BrivoPlateforme::setMessenger(nullptr);
        CanalMac::setMessagerie(nullptr);
        AccesChiffrementTest::TearDown();
    }
    QString refus() const
    {
        return QStringLiteral("e2ee_bio_refus_") + serverId + QStringLiteral("_1");
    }
    // Opens the unlock sheet and lets it prepare biometrics.
    std::unique_ptr<AccesChiffrement> deverrouillage(bool recuperer = false)
    {
        auto w = feuille(false, recuperer);
        test::waitUntil([&]() { return bio->callsOf(QStringLiteral("etat")).size() > etats_; });
        etats_ = bio->callsOf(QStringLiteral("etat")).size();
        test::pumpEvents(10);
        return w;
    }
    std::size_t etats_ = 0;
};

TEST_F(AccesBiometrieTest, TheOfferIsDeclinedOnceForGoodAndAcceptingStoresThePassword)
{
    // The creation asks, and "Plus tard" declines.
    creerCle();
    const std::size_t alertes = mac->callsOf(QStringLiteral("alerte")).size();
    ASSERT_EQ(alertes, 1u);
    EXPECT_EQ(mac->callsOf(QStringLiteral("alerte")).back().arguments["titre"],
              ChannelValue(QStringLiteral("Utiliser Touch ID la prochaine fois ?")));
    EXPECT_EQ(PreferencesStore::instance().boolean(refus()), true);
    // Declined: not asked again for this server and user.
    E2eeKeyService::lock();
    bio->answer(QStringLiteral("existe"), ChannelValue(false));
    {
        auto w = deverrouillage();
        EXPECT_FALSE(w->biometrieOfferte());
        QSignalSpy fin(w.get(), &AccesChiffrement::termine);
        saisir(w->champMotDePasse(), kMotDePasse);
        w->soumettre();
        EXPECT_EQ(attendre(*w, fin), true);
    }
    EXPECT_EQ(mac->callsOf(QStringLiteral("alerte")).size(), alertes);
    EXPECT_TRUE(bio->callsOf(QStringLiteral("ranger")).empty());

    // Accepted: the password goes behind Touch ID and the flag is set.
    PreferencesStore::instance().remove(refus());
    natifs();
    mac.reset();
    mac = std::make_unique<FakeMethodHandler>(&paire.runnerEnd(), QStringLiteral("brivo/mac"));
    mac->answer(QStringLiteral("alerte"), ChannelValue(qint64(0)));
    bio->answer(QStringLiteral("existe"), ChannelValue(false))
        .answer(QStringLiteral("ranger"), ChannelValue(true));
    E2eeKeyService::lock();
    {
        auto w = deverrouillage();
        QSignalSpy fin(w.get(), &AccesChiffrement::termine);
        saisir(w->champMotDePasse(), kMotDePasse);
        w->soumettre();
        EXPECT_EQ(attendre(*w, fin), true);
    }
    const auto ranges = bio->callsOf(QStringLiteral("ranger"));
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].arguments["cle"], ChannelValue(QStringLiteral("e2ee:") + serverId + ":1"));
    EXPECT_EQ(ranges[0].arguments["valeur"], ChannelValue(kMotDePasse));
    EXPECT_TRUE(runTask(VaultStorage::isEnabled()));
}

TEST_F(AccesBiometrieTest, AStoredPasswordOpensAtOnceAndAChangedBiometryAsksForThePassword)
{
    creerCle();
    E2eeKeyService::lock();
    natifs();
    // Stored: offered, and tried as soon as the sheet shows, without a tap.
    bio->answer(QStringLiteral("existe"), ChannelValue(true))
        .answer(QStringLiteral("lire"), ChannelValue(kMotDePasse));
    {
        auto w = feuille(false);
        QSignalSpy fin(w.get(), &AccesChiffrement::termine);
        ASSERT_TRUE(test::waitUntil([&]() { return !fin.isEmpty(); }, 60000));
        EXPECT_TRUE(fin.first().first().toBool());
        EXPECT_TRUE(w->biometrieOfferte());
    }
    EXPECT_TRUE(E2eeKeyService::isUnlocked());
    EXPECT_EQ(bio->callsOf(QStringLiteral("lire")).front().arguments["raison"],
              ChannelValue(QStringLiteral("Déverrouiller ta clé de chiffrement")));
    EXPECT_TRUE(mac->callsOf(QStringLiteral("alerte")).empty()) << "no offer after Touch ID";

    // The enrolled fingers changed: the item can no longer be read and is gone.
    E2eeKeyService::lock();
    natifs();
    bio->answer(QStringLiteral("existe"), ChannelValue(true))
        .answer(QStringLiteral("existe"), ChannelValue(false))
        .fail(QStringLiteral("lire"), QStringLiteral("absent"));
    auto w = feuille(false);
    ASSERT_TRUE(test::waitUntil([&]() { return w->erreur().has_value(); }, 60000));
    EXPECT_EQ(w->erreur(), QStringLiteral("Touch ID a changé sur cet appareil : tape ton mot de "
                                          "passe de chiffrement une fois."));
    EXPECT_FALSE(w->biometrieOfferte());
    EXPECT_FALSE(E2eeKeyService::isUnlocked());
}

TEST_F(AccesBiometrieTest, ARecoveryRemovesThePasswordStoredBeforeIt)
{
    const QStringList sequence = creerCle();
    E2eeKeyService::lock();
    natifs();
    bio->answer(QStringLiteral("existe"), ChannelValue(false))
        .answer(QStringLiteral("effacer"), ChannelValue());
    PreferencesStore::instance().remove(refus());
    auto w = deverrouillage(true);
    ASSERT_EQ(w->mode(), AccesChiffrement::Mode::recuperer);
    QSignalSpy fin(w.get(), &AccesChiffrement::termine);
    const QString nouveau = QStringLiteral("nouveau secret 2027");
    saisir(w->champCode(), sequenceLisible(sequence));
    saisir(w->champMotDePasse(), nouveau);
    saisir(w->champConfirmation(), nouveau);
    w->rouvrir();
    EXPECT_EQ(attendre(*w, fin), true);
    const auto effaces = bio->callsOf(QStringLiteral("effacer"));
    ASSERT_EQ(effaces.size(), 1u);
    EXPECT_EQ(effaces[0].arguments["cle"], ChannelValue(QStringLiteral("e2ee:") + serverId + ":1"));
}

}  // namespace
}  // namespace brivo
