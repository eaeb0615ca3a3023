// The invitation screen against the stand-in: the form, its checks, the refusal views and the
// adoption that goes on to the guided follow-up.

#include "features/setup/invitation_screen.h"

#include "core/liaison/passages_arrivee.h"
#include "core/session/app_session.h"
#include "design/components/brivo_field.h"
#include "features/contrat/crochets_app.h"
#include "features/setup/arrivee/arrivee_test_support.h"

#include <QLineEdit>

namespace brivo::setup {
namespace {

class InvitationScreenTest : public test::ArriveeFixture {
protected:
    QStringList allees;
    void SetUp() override
    {
        test::ArriveeFixture::SetUp();
        CrochetsApp::instance().shell.goTab = [this](const QString &l) { allees.append(l); };
    }
    void TearDown() override
    {
        CrochetsApp::instance().shell.goTab = nullptr;
        PassagesArrivee::effacerAccueilEquipe();
        PassagesArrivee::setNoteSuiteGuidee(std::nullopt);
        test::ArriveeFixture::TearDown();
    }
    static void saisir(InvitationScreen &e, const QString &nom, const QString &texte)
    {
        qobject_cast<QLineEdit *>(e.champ(nom)->input())->setText(texte);
    }
    static void photos(InvitationScreen &e, const QString &nom)
    {
        for (const QSize taille : {QSize(640, 480), QSize(800, 600), QSize(1280, 800)}) {
            e.resize(taille);
            test::pumpEvents();
            test::saveScreenshot(&e, QStringLiteral("invitation_%1_%2x%3")
                                         .arg(nom)
                                         .arg(taille.width())
                                         .arg(taille.height()));
        }
    }
};

TEST_F(InvitationScreenTest, FormChecksThenTheAccountAndTheFollowUp)
{
    InvitationScreen e(DemandeInvitation{base(), QStringLiteral("invitation-demo-hugo-0001")});
    e.resize(800, 600);
    e.show();
    ASSERT_TRUE(test::waitUntil([&]() { return e.etape() == EtapeInvitation::formulaire; }));
    EXPECT_EQ(e.champ(QStringLiteral("prenom"))->text(), QStringLiteral("Hugo"));
    EXPECT_EQ(
        InvitationScreen::phrase(*e.infos()),
        QStringLiteral("Camille Durand t’invite comme Chargé d’affaires dans Rénovation Lyon, "
                       "Atelier. Choisis ton mot de passe : tu seras connecté(e) aussitôt."));
    photos(e, QStringLiteral("formulaire"));
    saisir(e, QStringLiteral("prenom"), QStringLiteral("  "));
    saisir(e, QStringLiteral("motDePasse"), QStringLiteral("court"));
    e.envoyer();
    EXPECT_EQ(e.etape(), EtapeInvitation::formulaire);
    EXPECT_EQ(e.champ(QStringLiteral("prenom"))->shownUnder(),
              QStringLiteral("Indique ton prénom."));
    EXPECT_EQ(e.champ(QStringLiteral("motDePasse"))->shownUnder(),
              QStringLiteral("Choisis un mot de passe d’au moins 10 caractères."));
    EXPECT_EQ(e.champ(QStringLiteral("confirmation"))->shownUnder(),
              QStringLiteral("Les deux mots de passe ne correspondent pas."));
    photos(e, QStringLiteral("erreurs"));
    saisir(e, QStringLiteral("prenom"), QStringLiteral("Hugo"));
    saisir(e, QStringLiteral("motDePasse"), QStringLiteral("mot-de-passe-long"));
    saisir(e, QStringLiteral("confirmation"), QStringLiteral("mot-de-passe-long"));
    e.envoyer();
    ASSERT_TRUE(test::waitUntil([&]() { return allees.contains(QStringLiteral("/bienvenue")); }));
    ASSERT_TRUE(AppSession::instance().user());
    EXPECT_EQ(AppSession::instance().user()->email, QStringLiteral("hugo.petit@brivo-demo.fr"));
    EXPECT_TRUE(PassagesArrivee::accueilEquipeEnAttente());
}

TEST_F(InvitationScreenTest, RefusalsEndOnTheirViewOrComeBackToTheForm)
{
    service->addFault({{"kind", "refusal"},
                       {"path_prefix", "/api/v1/users/invitations/accepter/"},
                       {"status", 400},
                       {"body", {{"detail", {"Ce mot de passe est trop courant."}}}}});
    InvitationScreen e(DemandeInvitation{base(), QStringLiteral("invitation-demo-ines-0002")});
    e.show();
    ASSERT_TRUE(test::waitUntil([&]() { return e.etape() == EtapeInvitation::formulaire; }));
    saisir(e, QStringLiteral("motDePasse"), QStringLiteral("mot-de-passe-long"));
    saisir(e, QStringLiteral("confirmation"), QStringLiteral("mot-de-passe-long"));
    e.envoyer();
    ASSERT_TRUE(test::waitUntil([&]() { return e.erreurFormulaire().has_value(); }));
    EXPECT_EQ(e.etape(), EtapeInvitation::formulaire);
    EXPECT_EQ(e.erreurFormulaire(), QStringLiteral("Ce mot de passe est trop courant."));

    service->addFault({{"kind", "refusal"},
                       {"path_prefix", "/api/v1/users/invitations/accepter/"},
                       {"status", 400},
                       {"body", {{"detail", "Invitation expirée."}, {"code", "expiree"}}}});
    e.envoyer();
    ASSERT_TRUE(test::waitUntil([&]() { return e.etape() == EtapeInvitation::refus; }));
    EXPECT_EQ(e.refus()->code(), QStringLiteral("expiree"));
    photos(e, QStringLiteral("refus"));

    service->addFault({{"kind", "drop"}, {"times", 5}, {"path_prefix", "/api/v1/users/"}});
    InvitationScreen r(DemandeInvitation{base(), QStringLiteral("invitation-demo-ines-0002")});
    r.show();
    ASSERT_TRUE(test::waitUntil([&]() { return r.etape() == EtapeInvitation::refus; }));
    EXPECT_EQ(r.refus()->message(), RefusInvitation::kInjoignable);
    EXPECT_EQ(r.refus()->code(), QStringLiteral("reseau"));
}

TEST_F(InvitationScreenTest, AConfidentialityAgreementComesFirst)
{
    InvitationScreen e(DemandeInvitation{base(), QStringLiteral("invitation-demo-nda-0003")});
    e.resize(1280, 800);
    e.show();
    ASSERT_TRUE(test::waitUntil([&]() { return e.etape() == EtapeInvitation::nda; }));
    photos(e, QStringLiteral("nda"));
}

}  // namespace
}  // namespace brivo::setup
