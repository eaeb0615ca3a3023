// Card payments: the card checks, the formatters, saved cards and the service's answer, the
// payment method created at the processor's stand-in over real HTTP, and the 3-D Secure wait
// on the fake clock.

#include "core/paiement/carte_stripe.h"
#include "core/paiement/attente_3ds.h"

#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <QSignalSpy>

namespace brivo {
namespace {

using test::runTask;
namespace t = textes_paiement;

const QDate kAujourdhui(2026, 6, 15);

TEST(CarteStripe, NumberExpiryAndSecurityCode)
{
    struct Num {
        const char *numero;
        bool valide;
    };
    for (const Num n : {Num{"4242424242424242", true}, Num{"4242 4242 4242 4242", true},
                        Num{"4242424242424241", false}, Num{"00000000000", false},
                        Num{"00000000000000000000", false}, Num{"000000000000", true},
                        Num{"378282246310005", true}})
        EXPECT_EQ(numeroCarteValide(QString::fromLatin1(n.numero)), n.valide) << n.numero;

    using P = std::optional<std::pair<int, int>>;
    struct Exp {
        const char *texte;
        P attendu;
    };
    for (const Exp &e :
         {Exp{"12 / 2030", P({12, 2030})}, Exp{"1/30", P({1, 2030})}, Exp{"06/26", P({6, 2026})},
          Exp{"05/26", std::nullopt}, Exp{"13/30", std::nullopt}, Exp{"00/30", std::nullopt},
          Exp{"12/3", std::nullopt}, Exp{"1230", std::nullopt}})
        EXPECT_EQ(lireExpiration(QString::fromLatin1(e.texte), kAujourdhui), e.attendu) << e.texte;

    EXPECT_EQ(manqueCarte("12", "12/30", "4242424242424242", kAujourdhui), t::kCvc);
    EXPECT_EQ(manqueCarte("12", "13/30", "4242424242424241", kAujourdhui), t::kNumeroInvalide);
    EXPECT_EQ(manqueCarte("123", "13/30", "4242424242424242", kAujourdhui), t::kExpiration);
    EXPECT_EQ(manqueCarte("1 2 3 4", "12/30", "4242424242424242", kAujourdhui), std::nullopt);
}

TEST(CarteStripe, Formatters)
{
    EXPECT_EQ(formatExpiration(QStringLiteral("123456")), QStringLiteral("12/34"));
    EXPECT_EQ(formatExpiration(QStringLiteral("1a2")), QStringLiteral("12"));
    EXPECT_EQ(formatExpiration(QStringLiteral("123")), QStringLiteral("12/3"));
    EXPECT_EQ(formatNumero(QStringLiteral("4242424242424242")),
              QStringLiteral("4242 4242 4242 4242"));
    EXPECT_EQ(formatNumero(QStringLiteral("12345678901234567890123")),
              QStringLiteral("1234 5678 9012 3456 789"));
}

TEST(CarteStripe, SavedCardsAndConfirmation)
{
    const Json cartes =
        Json::array({{{"id", "pm_1"}, {"libelle", "Visa •••• 4242"}, {"expire", "12/30"}},
                     {{"id", "card_2"}},
                     "pm_3",
                     {{"id", "pm_4"}, {"expire", 2031}}});
    const QList<CarteEnregistree> lues = CarteEnregistree::depuis(&cartes);
    ASSERT_EQ(lues.size(), 2);
    EXPECT_EQ(lues[1], (CarteEnregistree{"pm_4", "Carte", "2031"}));
    EXPECT_TRUE(CarteEnregistree::depuis(nullptr).isEmpty());
    const Json pasUneListe = Json{{"id", "pm_1"}};
    EXPECT_THROW((void)CarteEnregistree::depuis(&pasUneListe), std::invalid_argument);

    const Confirmation c =
        Confirmation::depuis(Json{{"statut", "requires_action"}, {"redirection", "https://b/x"}});
    EXPECT_EQ(c.statut, QStringLiteral("requires_action"));
    EXPECT_EQ(c.message, QString());

    SaisieCarte saisie;
    saisie.poserCartes(lues);
    EXPECT_EQ(saisie.choisie(), QStringLiteral("pm_1"));
    EXPECT_FALSE(saisie.manque(kAujourdhui));
    setAdresseStripe(QStringLiteral("http://127.0.0.1:1"));  // never reached
    EXPECT_EQ(runTask(saisie.moyen(QStringLiteral("pk_test_abc"))), QStringLiteral("pm_1"));
    saisie.poserCartes({});
    EXPECT_FALSE(saisie.choisie());
    EXPECT_EQ(saisie.manque(kAujourdhui), t::kNumeroInvalide);
}

TEST(CarteStripe, PaymentMethodAtTheProcessor)
{
    test::ServiceLocalProcess service;
    setAdresseStripe(service.baseUrl().toString());
    const auto creer = [](QString cle, QString numero, QString nom = QString()) {
        return runTask(
            creerCarteStripe(cle, QStringLiteral("123"), QStringLiteral("12/40"), nom, numero));
    };
    EXPECT_EQ(creer(QStringLiteral("pk_test_abc"), QStringLiteral("4242 4242 4242 4242"),
                    QStringLiteral("  Léa Martin ")),
              QStringLiteral("pm_local_4242"));

    struct Cas {
        QString cle;
        QString numero;
        QString message;
    };
    for (const Cas &c : {Cas{"sk_test_abc", "4242424242424242", t::kNonConfigure},
                         Cas{"pk_test_abc", "4242424242424241", t::kNumeroInvalide},
                         Cas{"pk_test_abc", "4000000000000002", "Your card was declined."},
                         Cas{"pk_test_abc", "4000000000009003", t::kRefusee}}) {
        try {
            creer(c.cle, c.numero);
            ADD_FAILURE() << c.numero.toStdString();
        } catch (const PaiementErreur &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // Only the two valid cards with a publishable key reached the processor.
    int appels = 0;
    for (const Json &entry : service.requestLog())
        if (entry.dump().find("/v1/payment_methods") != std::string::npos)
            ++appels;
    EXPECT_EQ(appels, 3);

    setAdresseStripe(QStringLiteral("http://127.0.0.1:1"));
    try {
        creer(QStringLiteral("pk_live_x1"), QStringLiteral("4242424242424242"));
        ADD_FAILURE();
    } catch (const PaiementErreur &e) {
        EXPECT_EQ(e.message(), t::kInjoignable);
    }
}

TEST(Attente3DS, OnlyWebAddressesAreOpened)
{
    QList<QUrl> ouvertes;
    setOuvreurNavigateur([&ouvertes](const QUrl &u) {
        ouvertes.append(u);
        return true;
    });
    struct Cas {
        const char *adresse;
        bool ouverte;
    };
    for (const Cas c :
         {Cas{"https://banque.example/3ds?x=1", true}, Cas{"HTTP://banque.example/", true},
          Cas{"javascript:alert(1)", false}, Cas{"file:///etc/passwd", false},
          Cas{"smb://partage/x", false}, Cas{"/relatif", false}, Cas{"", false}})
        EXPECT_EQ(ouvrirAdresseBanque(QString::fromLatin1(c.adresse)), c.ouverte) << c.adresse;
    EXPECT_EQ(ouvertes.size(), 2);
    setOuvreurNavigateur(nullptr);
}

TEST(Attente3DS, PollingOnTheFakeClock)
{
    FakeClock clock;
    Clock::setInstance(&clock);
    struct Cas {
        std::vector<int> reponses;
        std::optional<bool> resultat;
        std::int64_t fermeAMs;
    };
    // 1 paid, 0 failed, -1 still waiting, 2 the check fails; the last answer repeats.
    for (const Cas &c : {Cas{{-1, -1, 1}, true, 9000}, Cas{{0}, false, 3000},
                         Cas{{-1}, std::nullopt, 603000}, Cas{{2}, std::nullopt, -1}}) {
        std::size_t i = 0;
        int checks = 0;
        auto verif = [&c, &i, &checks]() -> QCoro::Task<std::optional<bool>> {
            ++checks;
            const int r = c.reponses[std::min(i++, c.reponses.size() - 1)];
            if (r == 2)
                throw std::runtime_error("hors ligne");
            co_return r < 0 ? std::nullopt : std::optional<bool>(r == 1);
        };
        const std::int64_t debut = clock.elapsedMs();
        Attente3DS attente(QStringLiteral("https://banque.example/"), verif);
        QSignalSpy spy(&attente, &Attente3DS::termine);
        attente.demarrer();
        clock.advance(2999);
        EXPECT_EQ(checks, 0);
        clock.advance(1);
        std::int64_t fermeA = attente.fermee() ? clock.elapsedMs() - debut : -1;
        while (!attente.fermee() && clock.elapsedMs() - debut < 700000) {
            clock.advance(1000);
            if (attente.fermee())
                fermeA = clock.elapsedMs() - debut;
        }
        EXPECT_EQ(fermeA, c.fermeAMs);
        EXPECT_EQ(attente.resultat(), c.resultat);
        if (c.fermeAMs < 0) {
            attente.fermer(std::nullopt);  // "Fermer"
            EXPECT_EQ(spy.count(), 1);
        }
    }
    Clock::setInstance(nullptr);
}

}  // namespace
}  // namespace brivo
