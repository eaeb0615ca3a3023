#include "design/components/brivo_terme.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_text_label.h"
#include "design/components/design_marks_test_support.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/overlay_host.h"
#include "design/kit/overlay_sheet.h"
#include "design/kit/window_root_test_support.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brivo;

TEST(Glossaire, QuotedExplanationsAndNaming)
{
    struct Row {
        const char *cle, *texte;
    };
    const Row rows[] = {
        {"avoir",
         "Une facture émise ne se modifie plus : l'avoir est le document qui l'annule en tout ou "
         "en partie, et on en refait une juste si besoin."},
        {"tva_sur_debits",
         "Option fiscale : pour tes prestations, tu dois la TVA dès que tu factures, et non quand "
         "ton client te paie ; elle doit être écrite sur la facture."},
        {"franchise_en_base",
         "Sous un certain chiffre d'affaires, tu ne factures pas de TVA ; la mention « TVA non "
         "applicable, art. 293 B du CGI » le dit à ton client."},
        {"siret",
         "Le numéro à 14 chiffres qui identifie ton établissement (le SIREN suivi de 5 chiffres) ; "
         "il est obligatoire sur tes factures."},
        {"montant_pondere",
         "Le montant d'une vente multiplié par ses chances de signer : ce que tu peux "
         "raisonnablement en attendre."},
        {"seuil_alerte",
         "En dessous de cette quantité, Brivo DAV te prévient qu'il est temps de racheter ou de "
         "refabriquer."},
        {"credit_ia",
         "L'unité qui mesure ce que consomme Brivo IA ; ton offre en inclut chaque mois, et tu "
         "peux en racheter."},
        {"corbeille",
         "Ce que tu as supprimé y reste 30 jours, le temps de le récupérer, puis s'efface pour de "
         "bon."},
        {"campagne_utm",
         "Un nom ajouté aux liens de ta boutique : les ventes faites après un clic sont rangées "
         "sous ce nom dans tes statistiques."},
    };
    for (const Row &r : rows) {
        const DonneesTerme *t = terme(QString::fromUtf8(r.cle));
        ASSERT_NE(t, nullptr) << r.cle;
        EXPECT_EQ(t->texte, QString::fromUtf8(r.texte)) << r.cle;
    }
    ASSERT_EQ(termes().size(), 50u);
    EXPECT_EQ(terme(QStringLiteral("seuil_alerte"))->titre, QStringLiteral("Seuil d’alerte"));
    EXPECT_EQ(terme(QStringLiteral("entreprise"))->titre,
              QStringLiteral("Entreprise (vue d’ensemble)"));
    // The product is "Brivo DAV", its AI "Brivo IA", its forge "Brivo GIT".
    const QRegularExpression autre(QStringLiteral("Brivo(?! (DAV|IA|GIT)\\b)"));
    for (const DonneesTerme &t : termes())
        EXPECT_FALSE(autre.match(t.texte).hasMatch()) << t.cle.toStdString();
}

TEST(Glossaire, TermInTheTextAroundIt)
{
    BrivoTerme tva(QStringLiteral("tva"), QStringLiteral("TVA"));
    const DonneesTerme *t = terme(QStringLiteral("tva"));
    EXPECT_EQ(tva.toolTip(), QStringLiteral("Taxe sur la valeur ajoutée (TVA) — ") + t->texte);
    EXPECT_EQ(tva.accessibleName(), QStringLiteral("TVA"));
    EXPECT_EQ(tva.accessibleDescription(), t->titre + QStringLiteral(" : ") + t->texte);
    EXPECT_EQ(tva.focusPolicy(), Qt::StrongFocus);

    // An unknown key is plain text: no tooltip, no focus, no underline.
    BrivoTerme inconnu(QStringLiteral("inconnu"), QStringLiteral("TVA"));
    EXPECT_FALSE(inconnu.estConnu());
    EXPECT_TRUE(inconnu.toolTip().isEmpty());
    EXPECT_EQ(inconnu.focusPolicy(), Qt::NoFocus);

    // Inside a heading the term keeps the heading's size and weight.
    const BrivoTokens tokens = BrivoTokens::fallback(Brightness::Light);
    const BrivoTextStyle titre = BrivoTexte(tokens).title2();
    BrivoTerme enTitre(QStringLiteral("devis"), QStringLiteral("devis"), titre);
    EXPECT_EQ(enTitre.sizeHint().height(), int(titre.lineHeight()) + 2);
    EXPECT_GT(enTitre.sizeHint().width(),
              BrivoTerme(QStringLiteral("devis"), QStringLiteral("devis")).sizeHint().width());
}

TEST(Glossaire, Screenshot)
{
    BrivoMotion::setReduced(true);
    auto root = test::fenetreAccueil(QSize(720, 420));
    auto *page = new test::MarksPage;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    const BrivoTokens t = BrivoTokens::fallback(Brightness::Light);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(
        new BrivoTextLabel(QStringLiteral("Ta facture et la"), BrivoTexte(t).title3()));
    heading->addWidget(
        new BrivoTerme(QStringLiteral("tva"), QStringLiteral("TVA"), BrivoTexte(t).title3()));
    heading->addStretch();
    column->addLayout(heading);
    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    line->addWidget(new BrivoTextLabel(QStringLiteral("Indique ton"), BrivoType(t).body()));
    line->addWidget(new BrivoTerme(QStringLiteral("siret"), QStringLiteral("numéro SIRET")));
    line->addWidget(new BrivoTextLabel(QStringLiteral("ou la mention de"), BrivoType(t).body()));
    line->addWidget(
        new BrivoTerme(QStringLiteral("franchise_en_base"), QStringLiteral("franchise en base")));
    line->addWidget(new BrivoTextLabel(QStringLiteral("."), BrivoType(t).body()));
    line->addStretch();
    column->addLayout(line);
    column->addStretch();
    page->resize(720, 420);
    page->show();
    test::pumpEvents();
    test::saveScreenshot(page, QStringLiteral("glossaire_termes"));

    auto explained = BrivoTerme::expliquer(root.get(), QStringLiteral("franchise_en_base"));
    test::pumpEvents();
    for (QWidget *w : root->overlay()->entries())
        if (auto *sheet = qobject_cast<OverlaySheet *>(w))
            sheet->finishTransition();
    test::pumpEvents();
    test::saveScreenshot(root.get(), QStringLiteral("glossaire_feuille"));
    auto *sheet = root->overlay()->findChild<BrivoSheet *>();
    ASSERT_NE(sheet, nullptr);
    test::click(sheet->footerButtons().front());
    for (auto *s : root->overlay()->findChildren<OverlaySheet *>())
        s->finishTransition();
    EXPECT_TRUE(test::waitUntil([&explained]() { return explained.isReady(); }, 5000));
    delete page;
    BrivoMotion::setReduced(false);
}
