// The encryption access sheet against the stand-in service: creation, unlocking, a wrong
// password, recovery with a new password, the service out of reach, and the start-up offer.

#include "shared/e2ee_acces/acces_chiffrement.h"

#include "core/crypto/recovery_phrase.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_field.h"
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

}  // namespace
}  // namespace brivo
