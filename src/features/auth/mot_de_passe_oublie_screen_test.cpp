#include "features/auth/mot_de_passe_oublie_screen.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_field.h"
#include "features/setup/connexion_test_support.h"

#include <gtest/gtest.h>

namespace brivo::auth {
namespace {

using test::Json;

const QString kCamille = QStringLiteral("camille.durand@brivo-demo.fr");

class OublieTest : public test::ConnexionFixture {
protected:
    std::unique_ptr<MotDePasseOublieScreen> ouvrir(const QString &email, QSize taille = {800, 600})
    {
        auto e = std::make_unique<MotDePasseOublieScreen>(email);
        e->resize(taille);
        e->show();
        test::pumpEvents();
        return e;
    }
    void attendre(MotDePasseOublieScreen &e)
    {
        ASSERT_TRUE(test::waitUntil([&] { return !e.etat().occupe; }, 30000));
    }
    QString codeRecu(const QString &email)
    {
        const test::HttpResult r =
            service->request("GET", QStringLiteral("/accounts/password-forgot/courrier/") + email);
        return QString::fromStdString(r.json.value("code", std::string()));
    }
};

TEST_F(OublieTest, ResetWithTheCodeThenSignInWithTheNewPassword)
{
    auto e = ouvrir(QStringLiteral("camille"));
    // No "@": nothing reaches the server.
    test::click(e->boutonPrincipal());
    EXPECT_EQ(e->etat().erreur, QStringLiteral("Saisis l’adresse e-mail de ton compte."));
    EXPECT_TRUE(journal().isEmpty());

    e->champEmail()->setText(QStringLiteral("  ") + kCamille);
    test::click(e->boutonPrincipal());
    attendre(*e);
    EXPECT_TRUE(e->etat().codeEnvoye);
    EXPECT_EQ(
        e->etat().information,
        QStringLiteral("Si un compte existe pour cette adresse, un code vient d’y être envoyé."));
    EXPECT_EQ(corpsEnvoye("/accounts/password-forgot/")["email"], kCamille.toStdString());
    const QString code = codeRecu(kCamille);
    ASSERT_EQ(code.size(), 6);

    struct Cas {
        const char *nom;
        QString code, nouveau, confirmation, erreur;
    };
    const Cas refus[] = {
        {"code de 5", QStringLiteral("12345"), QStringLiteral("nouveau-mdp"),
         QStringLiteral("nouveau-mdp"), QStringLiteral("Le code compte 6 chiffres.")},
        {"7 caractères", code, QStringLiteral("1234567"), QStringLiteral("1234567"),
         QStringLiteral("Le mot de passe doit faire au moins 8 caractères.")},
        {"confirmation différente", code, QStringLiteral("nouveau-mdp"),
         QStringLiteral("autre-mdp"),
         QStringLiteral("Les deux mots de passe ne correspondent pas.")},
    };
    for (const Cas &c : refus) {
        SCOPED_TRACE(c.nom);
        e->champCode()->setText(c.code);
        e->champNouveau()->setText(c.nouveau);
        e->champConfirmation()->setText(c.confirmation);
        test::click(e->boutonPrincipal());
        EXPECT_EQ(e->etat().erreur, c.erreur);
    }
    EXPECT_TRUE(corpsEnvoye("/accounts/password-reset-code/").is_null());

    // A wrong code: the service's own text.
    e->champCode()->setText(code == QStringLiteral("000000") ? QStringLiteral("111111")
                                                             : QStringLiteral("000000"));
    e->champNouveau()->setText(QStringLiteral(" nouveau-mdp "));
    e->champConfirmation()->setText(QStringLiteral(" nouveau-mdp "));
    test::click(e->boutonPrincipal());
    attendre(*e);
    EXPECT_EQ(e->etat().erreur, QStringLiteral("Code incorrect. Vérifie le code reçu par e-mail."));

    // Six digits with blanks around are trimmed; the password keeps its spaces.
    e->champCode()->setText(QStringLiteral(" ") + code + QStringLiteral(" "));
    test::click(e->boutonPrincipal());
    attendre(*e);
    ASSERT_EQ(retours.size(), 1);
    EXPECT_EQ(retours.constFirst().toString(), kCamille);
    const Json envoye = service->requestLog().back()["body"];
    EXPECT_EQ(envoye["code"], code.toStdString());
    EXPECT_EQ(envoye["new_password"], " nouveau-mdp ");
    const test::HttpResult login =
        service->request("POST", QStringLiteral("/accounts/login/"),
                         Json{{"email", kCamille.toStdString()}, {"password", " nouveau-mdp "}});
    EXPECT_EQ(login.status, 200);
    test::saveScreenshot(e.get(), QStringLiteral("mot_de_passe_oublie_code_800x600"));
}

TEST_F(OublieTest, FailuresReadAsOneSentence)
{
    struct Cas {
        const char *nom;
        Json panne;
        QString texte;
    };
    const Cas cas[] = {
        {"detail du service",
         Json{{"kind", "refusal"},
              {"path_prefix", "/accounts/password-forgot/"},
              {"status", 400},
              {"body", {{"detail", "Adresse refusée."}}}},
         QStringLiteral("Adresse refusée.")},
        {"sans réponse",
         Json{{"kind", "drop"}, {"path_prefix", "/accounts/password-forgot/"}, {"times", 5}},
         QStringLiteral("Impossible de joindre ton espace Brivo DAV. Vérifie ta connexion "
                        "internet, puis réessaie.")},
        {"réponse sans detail",
         Json{{"kind", "refusal"},
              {"path_prefix", "/accounts/password-forgot/"},
              {"status", 500},
              {"body", {{"erreur", "x"}}}},
         QStringLiteral("Une erreur est survenue. Réessaie dans un instant.")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        service->reset();
        service->addFault(c.panne);
        auto e = ouvrir(kCamille);
        test::click(e->boutonPrincipal());
        attendre(*e);
        EXPECT_EQ(e->etat().erreur, c.texte);
        EXPECT_FALSE(e->etat().codeEnvoye);
        EXPECT_EQ(e->champEmail()->text(), kCamille);  // what was typed stays
    }
    EXPECT_EQ(MotDePasseOublieScreen::message(std::make_exception_ptr(std::runtime_error("autre"))),
              QStringLiteral("Une erreur est survenue. Réessaie dans un instant."));
}

TEST_F(OublieTest, Screenshots)
{
    for (const QSize taille : {QSize(640, 480), QSize(800, 600), QSize(1280, 800)}) {
        auto e = ouvrir(kCamille, taille);
        test::saveScreenshot(
            e.get(),
            QStringLiteral("mot_de_passe_oublie_%1x%2").arg(taille.width()).arg(taille.height()));
    }
}

}  // namespace
}  // namespace brivo::auth
