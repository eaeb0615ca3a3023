// The card form driven with clicks and typing (choices, formatters, texts kept in the
// SaisieCarte) and the 3-D Secure waiting dialog over a window, on the fake clock.

#include "shared/paiement/formulaire_carte.h"

#include "core/services/clock.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_toast.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/overlay_host.h"
#include "design/kit/overlay_sheet.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"
#include "testing/brivo_test.h"

#include <QLabel>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace brivo {
namespace {

using test::click;
using test::pumpEvents;
using test::typeText;
using test::waitUntil;

// A window with one screen, the context of the form and of the dialog.
class FenetreTest : public ::testing::Test {
protected:
    FakeClock clock;
    std::unique_ptr<WindowRoot> root;
    QWidget *ecran = new QWidget;

    void SetUp() override
    {
        Clock::setInstance(&clock);
        BrivoMotion::setReduced(true);
        root = std::make_unique<WindowRoot>();
        root->resize(640, 560);
        QWidget *contenu = ecran;
        launch(nullptr,
               root->navigator()->push(Route{QStringLiteral("achat"),
                                             [contenu](const QVariant &) { return contenu; }}));
        root->show();
        avancer(1000);
    }
    void TearDown() override
    {
        root.reset();
        pumpEvents();
        setOuvreurNavigateur({});
        Clock::setInstance(nullptr);
    }
    void avancer(std::int64_t ms)
    {
        for (std::int64_t fait = 0; fait < ms; fait += 500) {
            clock.advance(std::min<std::int64_t>(500, ms - fait));
            pumpEvents();
        }
    }
    // Ends the dialog's entrance.
    void poser() const
    {
        for (QWidget *w : root->overlay()->entries())
            if (auto *s = qobject_cast<OverlaySheet *>(w))
                s->finishTransition();
        pumpEvents();
    }
    BrivoButton *bouton(const QString &libelle) const
    {
        for (BrivoButton *b : root->findChildren<BrivoButton *>())
            if (b->state().label == libelle && b->isVisible())
                return b;
        return nullptr;
    }
    bool toast(const QString &message) const
    {
        for (BrivoToast *t : root->findChildren<BrivoToast *>())
            if (t->message() == message)
                return true;
        return false;
    }
};

using FormulaireCarteTest = FenetreTest;

TEST_F(FormulaireCarteTest, ChoosesSavedCardsAndFormatsANewCard)
{
    SaisieCarte saisie;
    auto *colonne = new QVBoxLayout(ecran);
    auto *formulaire = new FormulaireCarte(&saisie, true, ecran);
    colonne->addWidget(formulaire);
    colonne->addStretch(1);
    EXPECT_TRUE(formulaire->choix().empty());
    EXPECT_FALSE(formulaire->champs()->isHidden());

    saisie.poserCartes(
        {{QStringLiteral("pm_visa"), QStringLiteral("Visa •••• 4242"), QStringLiteral("12/29")},
         {QStringLiteral("pm_mc"), QStringLiteral("Carte"), QString()}});
    pumpEvents();
    ASSERT_EQ(formulaire->choix().size(), 3u);
    EXPECT_EQ(formulaire->choix()[0]->sousTitre(), QStringLiteral("expire 12/29"));
    EXPECT_TRUE(formulaire->choix()[1]->sousTitre().isEmpty());
    EXPECT_EQ(formulaire->choix()[2]->text(), kNouvelleCarte);
    EXPECT_TRUE(formulaire->choix()[0]->isChecked());
    EXPECT_TRUE(formulaire->champs()->isHidden());
    EXPECT_EQ(saisie.manque(), std::nullopt);

    click(formulaire->choix()[1]);
    EXPECT_EQ(saisie.choisie(), QStringLiteral("pm_mc"));
    click(formulaire->choix()[1]);  // stays chosen
    EXPECT_TRUE(formulaire->choix()[1]->isChecked());
    EXPECT_FALSE(formulaire->choix()[0]->isChecked());

    formulaire->setActif(false);
    click(formulaire->choix()[2]);
    EXPECT_EQ(saisie.choisie(), QStringLiteral("pm_mc"));
    formulaire->setActif(true);
    click(formulaire->choix()[2]);
    EXPECT_EQ(saisie.choisie(), std::nullopt);
    pumpEvents();
    EXPECT_FALSE(formulaire->champs()->isHidden());

    // What is typed is formatted as it goes and lands only in the SaisieCarte.
    struct Cas {
        QLineEdit *champ;
        QString tape, montre;
        QString SaisieCarte::*membre;
    };
    const Cas cas[] = {
        {formulaire->champNumero(), QStringLiteral("4242424242424242"),
         QStringLiteral("4242 4242 4242 4242"), &SaisieCarte::numero},
        {formulaire->champExpiration(), QStringLiteral("123456"), QStringLiteral("12/34"),
         &SaisieCarte::expiration},
        {formulaire->champCvc(), QStringLiteral("12a345"), QStringLiteral("1234"),
         &SaisieCarte::cvc},
        {formulaire->champNom(), QStringLiteral("jean dupont"), QStringLiteral("Jean Dupont"),
         &SaisieCarte::nom},
    };
    for (const Cas &c : cas) {
        typeText(c.champ, c.tape);
        EXPECT_EQ(c.champ->text(), c.montre);
        EXPECT_EQ(c.champ->cursorPosition(), c.montre.size());
        EXPECT_EQ(saisie.*c.membre, c.montre);
    }
    EXPECT_EQ(saisie.manque(QDate(2026, 12, 1)), std::nullopt);
    pumpEvents();
    test::saveScreenshot(root.get(), QStringLiteral("formulaire_carte"));

    saisie.poserCartes({});
    pumpEvents();
    EXPECT_TRUE(formulaire->choix().empty());
    EXPECT_FALSE(formulaire->champs()->isHidden());
}

using Attente3DSDialogueTest = FenetreTest;

// The check's answers, shared with the running checks.
struct Banque {
    std::vector<std::optional<bool>> reponses;  // the last one repeats
    bool echoue = false;
    int verifications = 0;
};

Attente3DS::Verification verification(std::shared_ptr<Banque> banque)
{
    return [banque]() -> QCoro::Task<std::optional<bool>> {
        const int n = banque->verifications++;
        if (banque->echoue)
            throw std::runtime_error("service injoignable");
        const std::optional<bool> r =
            banque->reponses.at(std::min<std::size_t>(std::size_t(n), banque->reponses.size() - 1));
        co_return r;
    };
}

TEST_F(Attente3DSDialogueTest, PollsUntilTheBankAnswers)
{
    QList<QUrl> ouvertes;
    setOuvreurNavigateur([&ouvertes](const QUrl &u) {
        ouvertes << u;
        return true;
    });
    struct Cas {
        const char *nom;
        std::vector<std::optional<bool>> reponses;
        std::optional<bool> attendu;
        int verifications;
    };
    const Cas cas[] = {
        {"payé au 2e passage", {std::nullopt, true}, true, 2},
        {"refusé", {false}, false, 1},
        {"toujours en attente", {std::nullopt}, std::nullopt, 201},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        auto banque = std::make_shared<Banque>();
        banque->reponses = c.reponses;
        auto resultat = std::make_shared<std::optional<std::optional<bool>>>();
        auto attente = [](QWidget *e, std::shared_ptr<Banque> b,
                          std::shared_ptr<std::optional<std::optional<bool>>> r) -> QCoro::Task<> {
            QCoro::Task<std::optional<bool>> t = attendre3DS(
                e, QStringLiteral("https://banque.example/3ds?x=1"), verification(std::move(b)));
            r->emplace(co_await std::move(t));
        }(ecran, banque, resultat);
        avancer(2900);
        EXPECT_EQ(banque->verifications, 0);  // first check 3 s after opening
        EXPECT_NE(bouton(textes_3ds::kFermer), nullptr);
        avancer(Attente3DS::kLimiteMs - 3000);
        if (c.verifications > 2) {
            EXPECT_FALSE(resultat->has_value());
        }
        avancer(4000);
        ASSERT_TRUE(waitUntil([&resultat]() { return resultat->has_value(); }, 2000));
        EXPECT_EQ(**resultat, c.attendu);
        EXPECT_EQ(banque->verifications, c.verifications);
        avancer(1000);
        EXPECT_EQ(bouton(textes_3ds::kFermer), nullptr);
    }
    EXPECT_EQ(ouvertes.size(), 3);
    EXPECT_EQ(ouvertes.value(0), QUrl(QStringLiteral("https://banque.example/3ds?x=1")));
}

TEST_F(Attente3DSDialogueTest, FailingChecksWaitForTheUserAndBadAddressesNeverOpen)
{
    int ouvertures = 0;
    setOuvreurNavigateur([&ouvertures](const QUrl &) {
        ++ouvertures;
        return true;
    });
    auto banque = std::make_shared<Banque>();
    banque->echoue = true;
    auto resultat = std::make_shared<std::optional<std::optional<bool>>>();
    auto attente = [](QWidget *e, std::shared_ptr<Banque> b,
                      std::shared_ptr<std::optional<std::optional<bool>>> r) -> QCoro::Task<> {
        QCoro::Task<std::optional<bool>> t = attendre3DS(
            e, QStringLiteral("https://banque.example/3ds"), verification(std::move(b)));
        r->emplace(co_await std::move(t));
    }(ecran, banque, resultat);
    avancer(3000);
    poser();
    test::saveScreenshot(root.get(), QStringLiteral("attente_3ds"));
    avancer(Attente3DS::kLimiteMs + 60000);
    EXPECT_FALSE(resultat->has_value());
    EXPECT_GT(banque->verifications, 200);
    click(root.get(), QPoint(5, root->height() - 5));  // outside the dialog
    avancer(1000);
    EXPECT_FALSE(resultat->has_value());
    ASSERT_NE(bouton(textes_3ds::kRouvrir), nullptr);
    click(bouton(textes_3ds::kRouvrir));
    EXPECT_EQ(ouvertures, 2);
    click(bouton(textes_3ds::kFermer));
    avancer(1000);
    ASSERT_TRUE(waitUntil([&resultat]() { return resultat->has_value(); }, 2000));
    EXPECT_EQ(**resultat, std::nullopt);

    // Not a web address, or a browser that does not open: a toast, no dialog.
    for (const QString &adresse :
         {QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:alert(1)"),
          QStringLiteral("https://banque.example/echec")}) {
        setOuvreurNavigateur([&ouvertures](const QUrl &) {
            ++ouvertures;
            return false;
        });
        const std::optional<bool> r =
            test::runTask(attendre3DS(ecran, adresse, verification(banque)));
        EXPECT_EQ(r, std::nullopt);
        EXPECT_TRUE(toast(textes_3ds::kOuvertureImpossible));
        EXPECT_EQ(bouton(textes_3ds::kFermer), nullptr);
    }
    EXPECT_EQ(ouvertures, 3);  // only the https address reached the browser
}

}  // namespace
}  // namespace brivo
