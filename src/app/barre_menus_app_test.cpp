#include "app/barre_menus_app.h"

#include "core/channels/binary_messenger.h"
#include "testing/brivo_test.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace brivo {
namespace {

// One line per item: title, key, state and whether it is enabled.
QString rendre(const ChannelList &elements, const QString &retrait = {})
{
    QStringList lignes;
    for (const ChannelValue &e : elements) {
        if (e["separateur"].toBool(false)) {
            lignes << retrait + QStringLiteral("---");
            continue;
        }
        QString l = retrait + e["titre"].toString();
        const ChannelValue &r = e["raccourci"];
        if (r.isMap()) {
            l += u' ';
            if (r["ctrl"].toBool(false))
                l += u'^';
            if (r["opt"].toBool(false))
                l += QStringLiteral("alt+");
            if (r["maj"].toBool(false))
                l += QStringLiteral("maj+");
            l += r["touche"].toString();
        }
        if (e["role"].isString())
            l += QStringLiteral(" [") + e["role"].toString() + u']';
        if (e["etat"].isString())
            l += QStringLiteral(" (") + e["etat"].toString() + u')';
        if (!e["actif"].toBool(true))
            l += QStringLiteral(" -");
        lignes << l;
        if (e["sousMenu"].isList() && !e["sousMenu"].toList().empty())
            lignes << rendre(e["sousMenu"].toList(), retrait + QStringLiteral("  "));
    }
    return lignes.join(u'\n');
}

QString rendreTout(const DescriptionMenus &d)
{
    QStringList menus;
    for (const ChannelValue &m : d.menus)
        menus << QStringLiteral("# ") + m["titre"].toString() + u'\n'
                     + rendre(m["elements"].toList());
    return menus.join(u'\n');
}

TEST(DescriptionMenus, SignedOutAndSignedInTables)
{
    EtatMenus dehors;
    const QString attenduDehors = QStringLiteral(
        "# Brivo DAV\nÀ propos de Brivo DAV [aPropos]\nRechercher des mises à "
        "jour…\n---\nRéglages… , -\nMon profil… alt+, -\n"
        "IA locale… -\n---\nServices [services]\n---\nMasquer Brivo DAV h [masquer]\nMasquer les "
        "autres alt+h [masquerAutres]\n"
        "Tout afficher [toutAfficher]\n---\nQuitter Brivo DAV q\n"
        "# Fichier\nNouveau n -\nNouvelle fenêtre -\nOuvrir… o -\n---\nFermer la fenêtre "
        "w\n---\nImprimer… p -\n"
        "# Édition\nAnnuler z -\nRétablir maj+z -\n---\nCouper x\nCopier c\nColler v\nTout "
        "sélectionner a\n---\n"
        "Rechercher… f -\nRecherche locale dans le Drive… maj+f -\n"
        "# Présentation\nMasquer la barre latérale ^s -\nActualiser r -\n---\nApparence\n  "
        "Automatique (on)\n  Clair\n  Sombre\n"
        "---\nPasser en plein écran ^f [pleinEcran]\n"
        "# Aller\nPrécédent [ -\nSuivant ] -\n---\nRechercher partout… k -\nAssistant IA j "
        "-\nNotifications maj+n -\n"
        "# Fenêtre\nRéduire m [reduire]\nZoom [zoom]\n---\nTout ramener au premier plan "
        "[toutAuPremierPlan]\n"
        // Screens that no feature brings yet are disabled.
        "# Aide\nAide Brivo DAV ? -\nRaccourcis clavier /\nDemander à Brivo IA… -\n---\nPremiers "
        "pas -\n"
        "Faire mon premier devis -\nRelancer un client qui n’a pas payé -\nPartager un fichier -\n"
        "Mot de passe de chiffrement -");
    EXPECT_EQ(rendreTout(decrireMenus(construireMenus(dehors, {}))).toStdString(),
              attenduDehors.toStdString());

    EtatMenus dedans;
    dedans.connecte = true;
    dedans.offreNouveau = true;
    dedans.libelleNouveau = QStringLiteral("Ajouter une section");
    dedans.boutonsBarre = {{QStringLiteral("Ajouter une section"), []() {}},
                           {QStringLiteral("Exporter"), []() {}},
                           {QStringLiteral("Exporter"), []() {}},
                           {QStringLiteral("Archiver"), nullptr}};
    dedans.saisieActive = true;
    dedans.theme = ThemeMode::Dark;
    dedans.choisirSection = [](int) {};
    dedans.sections = {QStringLiteral("Ma journée"), QStringLiteral("Messagerie"),
                       QStringLiteral("Apps"), QStringLiteral("Quatre"), QStringLiteral("Cinq")};
    for (int i = 0; i < 11; ++i)
        dedans.serveurs.push_back(
            {QStringLiteral("s%1").arg(i), QStringLiteral("Espace %1").arg(i)});
    dedans.serveurActif = QStringLiteral("s1");
    dedans.projets = {{4, QStringLiteral("Atelier")}, {5, QStringLiteral("Boutique")}};
    dedans.canRoot = true;
    dedans.scopeRacine = true;
    dedans.nomGroupe = QStringLiteral("Acme");
    const QString sansEcrans = rendreTout(decrireMenus(construireMenus(dedans, {})));
    EXPECT_TRUE(sansEcrans.contains(QStringLiteral("\nChanger d’espace ou de projet… ^0 -\n")));
    EXPECT_TRUE(sansEcrans.contains(QStringLiteral("\nEspace 2 ^3 -\n")));
    dedans.ecransPrets =
        QSet<QString>(CommandesEcrans::kCommandes.begin(), CommandesEcrans::kCommandes.end());
    const QString tout = rendreTout(decrireMenus(construireMenus(dedans, {})));
    const QStringList lignes = tout.split(u'\n');
    const auto apres = [&lignes](const QString &titre, int n) {
        const auto i = lignes.indexOf(titre);
        return i < 0 ? QStringList() : lignes.mid(i + 1, n);
    };
    EXPECT_EQ(apres(QStringLiteral("# Fichier"), 9),
              (QStringList{"Ajouter une section… n", "Nouvelle fenêtre -", "Ouvrir… o", "---",
                           "Fermer la fenêtre w", "---", "Exporter", "Archiver -", "---"}));
    EXPECT_EQ(apres(QStringLiteral("# Édition"), 2),
              (QStringList{"Annuler la saisie z", "Rétablir la saisie maj+z"}));
    EXPECT_EQ(apres(QStringLiteral("Apparence"), 3),
              (QStringList{"  Automatique", "  Clair", "  Sombre (on)"}));
    EXPECT_EQ(apres(QStringLiteral("# Aller"), 11),
              (QStringList{"Précédent [ -", "Suivant ] -", "---", "Ma journée 1", "Messagerie 2",
                           "Apps 3", "Quatre 4", "Bureau 3D 0",
                           "Entrer dans le bureau / en sortir alt+b", "Mon personnage…", "---"}));
    EXPECT_EQ(apres(QStringLiteral("# Espace"), 19),
              (QStringList{"Espace 0 ^1", "Espace 1 ^2 (on) -", "Espace 2 ^3", "Espace 3 ^4",
                           "Espace 4 ^5", "Espace 5 ^6", "Espace 6 ^7", "Espace 7 ^8",
                           "Espace 8 ^9", "Espace 9", "Espace 10", "---", "Projet", "  Acme (on) -",
                           "  Atelier", "  Boutique", "---", "Changer d’espace ou de projet… ^0",
                           "Relier un autre espace…"}));
    EXPECT_TRUE(tout.contains(QStringLiteral("# Espace")));
}

TEST(DescriptionMenus, SeparatorsIdentifiersAndKeys)
{
    const auto sep = ElementMenu::separateur;
    ElementMenu a, b, sous;
    a.titre = QStringLiteral("A");
    a.action = []() {};
    b.titre = QStringLiteral("B");
    sous.titre = QStringLiteral("Vide");
    sous.sousMenu = std::vector<ElementMenu>{sep(), sep()};
    const DescriptionMenus d =
        decrireMenus({{QStringLiteral("M"),
                       std::nullopt,
                       {sep(), sep(), a, sep(), sep(), b, sep(), sous, sep()}}});
    EXPECT_EQ(rendre(d.menus[0]["elements"].toList()).toStdString(),
              QStringLiteral("A\n---\nB -\n---\nVide -").toStdString());
    EXPECT_EQ(d.menus[0]["elements"].toList()[0]["id"].toString(), QStringLiteral("m0"));
    EXPECT_TRUE(d.menus[0]["elements"].toList()[3]["sousMenu"].toList().empty());

    const DescriptionMenus app = decrireMenus(construireMenus(EtatMenus{}, {}));
    EXPECT_EQ(app.menus[0]["elements"].toList()[1]["id"].toString(), QStringLiteral("m0"));

    struct Cas {
        CombinaisonTouches t;
        const char *attendu;
    };
    const Cas cas[] = {{cmdTouche(Qt::Key_Slash, false, false, true), "?:1000"},
                       {cmdTouche(Qt::Key_Slash), "/:1000"},
                       {cmdTouche(Qt::Key_S, false, true), "s:1001"},
                       {cmdTouche(Qt::Key_Left, true), "gauche:1010"},
                       {cmdTouche(Qt::Key_Space), "espace:1000"},
                       {cmdTouche(Qt::Key_F5), ""}};
    for (const Cas &c : cas) {
        const auto r = toucheNative(c.t);
        QString texte;
        if (r)
            texte = r->value(QStringLiteral("touche")).toString() + u':'
                    + QString::number(r->value(QStringLiteral("cmd")).toBool())
                    + QString::number(r->value(QStringLiteral("maj")).toBool())
                    + QString::number(r->value(QStringLiteral("opt")).toBool())
                    + QString::number(r->value(QStringLiteral("ctrl")).toBool());
        EXPECT_EQ(texte.toStdString(), c.attendu);
    }
}

TEST(BarreMenusNative, SendsChangedDescriptionsAndRunsChosenActions)
{
    LocalMessengerPair paire;
    BarreMenusNative::reinitialiser();
    BarreMenusNative::setMessagerie(&paire.appEnd());
    MethodChannel natif(BarreMenusNative::kCanal, &paire.runnerEnd());
    int poses = 0;
    bool echouer = false;
    natif.setMethodCallHandler([&poses, &echouer](const MethodCall &appel) -> MethodResult {
        if (appel.method == QLatin1String("poser"))
            ++poses;
        return echouer ? MethodResult::error(QStringLiteral("x")) : MethodResult();
    });
    QStringList choisis;
    const AgirMenu agir = [&choisis](const QString &c, const QString &a) { choisis << c + a; };
    EtatMenus etat;
    test::runTask(BarreMenusNative::poser(construireMenus(etat, agir)));
    test::runTask(BarreMenusNative::poser(construireMenus(etat, agir)));
    EXPECT_EQ(poses, 1);
    echouer = true;
    etat.connecte = true;
    test::runTask(BarreMenusNative::poser(construireMenus(etat, agir)));
    echouer = false;
    test::runTask(BarreMenusNative::poser(construireMenus(etat, agir)));
    EXPECT_EQ(poses, 3);  // the failed one is sent again

    test::runTask(
        natif.invokeMethod(QStringLiteral("action"), QStringLiteral("m3")));  // "IA locale…"
    test::runTask(natif.invokeMethod(QStringLiteral("action"), QStringLiteral("m999")));
    EXPECT_EQ(choisis, QStringList{QStringLiteral("pousser/ia-locale")});
    BarreMenusNative::reinitialiser();
}

}  // namespace
}  // namespace brivo

namespace brivo {
namespace {

TEST(AgirMenu, EditingGoesToTheFocusedFieldWhenNoScreenTakesIt)
{
    QLineEdit champ;
    champ.setText(QStringLiteral("Relancer Léa"));
    champ.show();
    QApplication::setActiveWindow(&champ);
    champ.setFocus();
    ASSERT_TRUE(test::waitUntil([&champ]() { return QApplication::focusWidget() == &champ; }));
    EXPECT_TRUE(lireEtatMenus().saisieActive);
    agirMenu(QStringLiteral("edition"), QStringLiteral("toutSelectionner"));
    agirMenu(QStringLiteral("edition"), QStringLiteral("couper"));
    EXPECT_TRUE(champ.text().isEmpty());
    agirMenu(QStringLiteral("edition"), QStringLiteral("annuler"));
    EXPECT_EQ(champ.text().toStdString(), "Relancer Léa");
}

}  // namespace
}  // namespace brivo
