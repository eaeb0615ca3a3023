#include "design/components/brivo_terme.h"

#include "design/components/brivo_sheet.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/overlay_sheet.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"

#include "testing/brivo_test.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace brivo;

TEST(BrivoTermes, TableKeysInStoredOrder)
{
    const QStringList keys =
        QStringLiteral(
            "avoir acompte devis tva tva_sur_debits regime_tva franchise_en_base raison_sociale "
            "siret "
            "siren rcs bic iban facture_electronique numerotation pipeline lead probabilite "
            "montant_pondere affaire nomenclature bom ordre_fabrication solder rebut "
            "reservation_stock "
            "sku variante seuil_alerte reassort chiffrement cle_chiffrement code_secours credit_ia "
            "agent_ia role permission projet entreprise webhook automatisation declencheur "
            "etiquette "
            "sous_tache planning corbeille depot prefixe_adresse push campagne_utm")
            .split(QLatin1Char(' '));
    ASSERT_EQ(termes().size(), std::size_t(keys.size()));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(termes()[std::size_t(i)].cle, keys[i]);
        EXPECT_FALSE(termes()[std::size_t(i)].texte.isEmpty()) << keys[i].toStdString();
    }
    EXPECT_EQ(terme(QStringLiteral("seuil_alerte"))->titre, QStringLiteral("Seuil d’alerte"));
    EXPECT_EQ(terme(QStringLiteral("acompte"))->libelleCourt, QStringLiteral("Paiement d’avance"));
    EXPECT_EQ(terme(QStringLiteral("inconnu")), nullptr);

    const BrivoTerme known(QStringLiteral("avoir"), QStringLiteral("avoir"));
    EXPECT_TRUE(known.estConnu());
    EXPECT_TRUE(known.toolTip().startsWith(QStringLiteral("Avoir — Une facture émise")));
    const BrivoTerme plain(QStringLiteral("inconnu"), QStringLiteral("mot"));
    EXPECT_FALSE(plain.estConnu());
    EXPECT_TRUE(plain.toolTip().isEmpty());
}

TEST(BrivoTermes, ExplanationOpensASheetWithOnlyAWayOut)
{
    BrivoMotion::setReduced(true);
    WindowRoot root;
    root.resize(720, 480);
    launch(nullptr, root.navigator()->push(Route{QStringLiteral("accueil"), [](const QVariant &) {
                                                     return new QLabel(QStringLiteral("Accueil"));
                                                 }}));
    root.show();
    test::pumpEvents();

    test::runTask(BrivoTerme::expliquer(&root, QStringLiteral("inconnu")));
    EXPECT_EQ(root.overlay()->count(OverlayLayer::Sheets), 0);

    auto running = [](QWidget *r) -> QCoro::Task<> {
        QCoro::Task<void> explained = BrivoTerme::expliquer(r, QStringLiteral("avoir"));
        co_await std::move(explained);
    }(&root);
    test::pumpEvents();
    ASSERT_EQ(root.overlay()->count(OverlayLayer::Sheets), 1);
    auto *sheet = root.overlay()->findChild<BrivoSheet *>();
    ASSERT_NE(sheet, nullptr);
    QStringList texts;
    for (BrivoTextLabel *l : sheet->findChildren<BrivoTextLabel *>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Avoir")));
    ASSERT_EQ(sheet->footerButtons().size(), 1u);
    EXPECT_EQ(sheet->footerButtons().front()->state().label, QStringLiteral("Annuler"));
    test::click(sheet->footerButtons().front());
    for (auto *s : root.overlay()->findChildren<OverlaySheet *>())
        s->finishTransition();
    EXPECT_TRUE(test::waitUntil([&running]() { return running.isReady(); }));
    BrivoMotion::setReduced(false);
}
