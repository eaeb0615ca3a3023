#include "features/setup/saisie_espace.h"

#include "core/adresses/server_address.h"
#include "design/components/brivo_field.h"
#include "features/setup/controles/champ_espace.h"

#include "testing/brivo_test.h"

#include <QLineEdit>

#include <QUrl>

#include <gtest/gtest.h>

namespace brivo::setup {
namespace {

QString d() { return serviceDomain(); }

TEST(SaisieEspace, Readings)
{
    struct Cas {
        const char *nom;
        QString saisie, nettoye;
        bool estNom;
        QString url;
    };
    const Cas cas[] = {
        {"nom en capitales, espaces autour", QStringLiteral("  MaSociete  "),
         QStringLiteral("masociete"), true, QStringLiteral("https://masociete.") + d()},
        {"adresse complète du domaine avec chemin et requête",
         QStringLiteral("https://MaSociete.") + d() + QStringLiteral("/admin/?x=1#y"),
         QStringLiteral("masociete"), true, QStringLiteral("https://masociete.") + d()},
        {"http, IP, port et chemin", QStringLiteral("http://192.168.1.20:8000/api/v1"),
         QStringLiteral("192.168.1.20:8000"), false, QStringLiteral("http://192.168.1.20:8000")},
        {"autre domaine", QStringLiteral("crm.exemple.com"), QStringLiteral("crm.exemple.com"),
         false, QStringLiteral("https://crm.exemple.com")},
        {"deux mots", QStringLiteral("Ma Societe"), QStringLiteral("masociete"), true,
         QStringLiteral("https://masociete.") + d()},
        {"schéma étranger ramené à https", QStringLiteral("ftp://serveur.exemple.com"),
         QStringLiteral("serveur.exemple.com"), false,
         QStringLiteral("https://serveur.exemple.com")},
        {"vide", QStringLiteral("   "), QString(), false, QStringLiteral("https://")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(SaisieEspace::nettoyer(c.saisie), c.nettoye);
        EXPECT_EQ(SaisieEspace::estNom(c.saisie), c.estNom);
        EXPECT_EQ(SaisieEspace::url(c.saisie), c.url);
    }
    EXPECT_EQ(SaisieEspace::hote(QStringLiteral("http://127.0.0.1:8000/x")),
              QStringLiteral("127.0.0.1"));
}

TEST(SaisieEspace, ASavedAddressReadsBackTheSameFromTheField)
{
    const struct {
        const char *adresse;
        const char *champ;
    } cas[] = {
        {"https://durand.brivo.fr/", "durand"},
        {"https://groupe.exemple.com", "groupe.exemple.com"},
        {"http://127.0.0.1:43751", "http://127.0.0.1:43751"},
        {"HTTP://LOCALHOST:8000/admin/", "http://localhost:8000"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.adresse);
        const QString champ = SaisieEspace::pourChamp(QString::fromUtf8(c.adresse));
        EXPECT_EQ(champ, QString::fromUtf8(c.champ));
        EXPECT_EQ(QUrl(SaisieEspace::url(champ)).adjusted(QUrl::StripTrailingSlash),
                  QUrl(QString::fromUtf8(c.adresse).toLower())
                      .adjusted(QUrl::RemovePath | QUrl::StripTrailingSlash));
    }
}

TEST(SaisieEspace, Validation)
{
    const QString lettres = SaisieEspace::kLettres;
    const QString invalide = SaisieEspace::kNomInvalide;
    const QString adresse = QStringLiteral("Cette adresse n’est pas valide (ex. masociete.") + d()
                            + QStringLiteral(").");
    struct Cas {
        const char *nom;
        QString saisie;
        std::optional<QString> erreur;
    };
    const Cas cas[] = {
        {"vide", QStringLiteral(" "), QStringLiteral("Saisis le nom de ton espace Brivo DAV.")},
        {"nom simple", QStringLiteral("groupe-durand"), std::nullopt},
        {"63 caractères", QString(63, QLatin1Char('a')), std::nullopt},
        {"64 caractères", QString(64, QLatin1Char('a')), invalide},
        {"tiret au début", QStringLiteral("-durand"), invalide},
        {"tiret à la fin", QStringLiteral("durand-"), invalide},
        {"lettre accentuée", QStringLiteral("société"), lettres},
        {"souligné", QStringLiteral("ma_societe"), lettres},
        {"deux points de suite", QStringLiteral("ma..societe.com"), adresse},
        {"point au début", QStringLiteral(".societe.com"), adresse},
        {"adresse valide", QStringLiteral("https://crm.exemple.com"), std::nullopt},
        {"http sur IP", QStringLiteral("http://127.0.0.1:8000"), std::nullopt},
        {"schéma javascript", QStringLiteral("javascript://x.com"), adresse},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(SaisieEspace::valider(c.saisie), c.erreur);
    }
}

TEST(ChampEspace, TypingAndNameMode)
{
    ChampEspace champ({.libelle = QStringLiteral("Ton espace Brivo DAV")});
    champ.resize(440, 90);
    champ.show();
    QLineEdit *edit = champ.saisie();
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("masociete"));
    EXPECT_EQ(champ.aide(), QStringLiteral("Le début de ton adresse Brivo DAV."));
    test::typeText(edit, QStringLiteral("Ma Societe"));
    EXPECT_EQ(champ.text(), QStringLiteral("masociete"));
    EXPECT_TRUE(champ.suffixeVisible());
    EXPECT_EQ(edit->accessibleName(), QStringLiteral("Nom de ton espace (point ")
                                          + d().replace('.', " point ") + QStringLiteral(")"));
    EXPECT_EQ(champ.aide(), QStringLiteral("Le début de ton adresse Brivo DAV."));

    // Too narrow for the suffix: the help says what will be opened.
    champ.resize(120, 90);
    test::pumpEvents();
    EXPECT_FALSE(champ.suffixeVisible());
    EXPECT_EQ(champ.aide(), QStringLiteral("Ton espace : masociete.") + d());

    champ.setText(QStringLiteral("http://127.0.0.1:8000"));
    EXPECT_FALSE(champ.suffixeVisible());
    EXPECT_EQ(champ.aide(), QStringLiteral("Adresse personnalisée : 127.0.0.1"));
    EXPECT_EQ(edit->accessibleName(), QStringLiteral("Adresse de ton espace"));

    champ.setErreur(QStringLiteral("Erreur"));
    EXPECT_EQ(champ.champ()->shownUnder(), QStringLiteral("Erreur"));
}

}  // namespace
}  // namespace brivo::setup
