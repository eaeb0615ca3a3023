// The list of spaces and the switching around it, against the stand-in: loading, project chips,
// keyboard reordering, the reconnection and linking sheets, and a switch to another space.

#include "features/setup/espaces/bascule_espace.h"
#include "features/setup/api_picker_screen.h"
#include "features/setup/espaces/carte_espace.h"

#include "core/erreurs/launch.h"
#include "core/espaces/espaces_appareil.h"
#include "core/espaces/resumes_espaces.h"
#include "core/storage/active_server_state.h"
#include "core/storage/secure_storage.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_pressable.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/pending_result.h"
#include "design/kit/window_root.h"
#include "features/contrat/crochets_app.h"
#include "features/contrat/registre_app.h"
#include "features/setup/connexion_test_support.h"
#include "features/setup/inscription_setup.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace brivo::setup {
namespace {

class EspacesTest : public test::ConnexionFixture {
protected:
    SavedServer a, b, c;
    QStringList indices;

    void SetUp() override
    {
        ConnexionFixture::SetUp();
        const QString url = service->baseUrl().toString();
        a = serveur(serverId, url, QStringLiteral("Groupe Durand"));
        b = serveur(QStringLiteral("srv-b"), url, QStringLiteral("Atelier Moreau"));
        c = serveur(QStringLiteral("srv-c"), url, QStringLiteral("Studio Lambert"));
        AppPreferences::saveServers({a, b, c});
        AppPreferences::clearActiveServerId();
        ApiClient::reset();
        ApiClient::init();
        ResumesEspaces::instance().resetForTests();
        EspacesAppareil::instance().resetForTests();
        BrivoHaptique::setObserver([this](const QString &cue) { indices << cue; });
    }
    void TearDown() override
    {
        BrivoHaptique::setObserver(nullptr);
        for (BrivoSheet *s : feuilles())
            s->close();
        test::pumpEvents();
        ResumesEspaces::instance().resetForTests();
        EspacesAppareil::instance().resetForTests();
        ConnexionFixture::TearDown();
    }
    void jetons(const SavedServer &s, int user = 1)
    {
        const auto t = service->mintTokens(user, 3600, true);
        test::runTask(SecureStorage::saveTokens(t.access, t.refresh, s.id));
    }
    void connecter(const SavedServer &s)
    {
        ApiClient::updateBaseUrl(s.url, s.id);
        UserModel u;
        u.id = 1;
        u.isStaff = true;
        u.email = QStringLiteral("camille.durand@brivo-demo.fr");
        AppSession::instance().setUser(u);
    }
    std::unique_ptr<ApiPickerScreen> picker()
    {
        auto e = std::make_unique<ApiPickerScreen>();
        e->resize(900, 700);
        e->show();
        return e;
    }
    static QList<BrivoSheet *> feuilles()
    {
        QList<BrivoSheet *> l;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *s = qobject_cast<BrivoSheet *>(w); s && s->isVisible())
                l.append(s);
        return l;
    }
    // Every text of the open sheet, header included.
    static QStringList textes(BrivoSheet *s)
    {
        QStringList l;
        for (auto *t : s->findChildren<BrivoTextLabel *>())
            l << t->text();
        for (auto *b : s->findChildren<BrivoButton *>())
            l << b->state().label;
        return l;
    }
    static void choisir(BrivoSheet *s, const QString &libelle)
    {
        for (auto *b : s->findChildren<BrivoButton *>())
            if (b->state().label == libelle)
                return test::click(b);
        for (auto *l : s->findChildren<BrivoLigne *>())
            if (l->titleLabel() && l->titleLabel()->text() == libelle)
                return test::click(l->findChild<BrivoPressable *>());
        ADD_FAILURE() << "aucun choix " << libelle.toStdString();
    }
    // The visible button of that label under a widget, or none.
    static BrivoButton *bouton(QWidget *sous, const QString &libelle)
    {
        for (auto *b : sous->findChildren<BrivoButton *>())
            if (b->isVisible() && b->state().label == libelle)
                return b;
        return nullptr;
    }
    QStringList ordre() const
    {
        QStringList l;
        for (const SavedServer &s : AppPreferences::getServers())
            l << s.id;
        return l;
    }
};

TEST_F(EspacesTest, PickerLoadsBehindASkeletonThenOffersTheProjectsOfASpace)
{
    jetons(a);
    auto e = picker();
    // Nothing read yet: the skeleton of three rows.
    EXPECT_TRUE(e->chargement());
    EXPECT_NE(e->squelette(), nullptr);
    EXPECT_EQ(e->listeCartes(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !e->chargement() && e->cartes().size() == 3; }));
    EXPECT_EQ(e->squelette(), nullptr);
    // The summary of the space with a session lists the company level, then its projects.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !e->cartes().isEmpty() && !e->cartes()[0]->puces().isEmpty(); }, 30000));
    CarteEspace *carte = e->cartes()[0];
    const QList<ChoixProjet> choix = carte->choix();
    ASSERT_EQ(choix.size(), 3);
    EXPECT_FALSE(choix[0].id.has_value());
    EXPECT_TRUE(choix[1].id.has_value());
    EXPECT_EQ(carte->puces()[1]->state().label, choix[1].nom);
    // Every card but this one has no session: no chips.
    EXPECT_TRUE(e->cartes()[1]->puces().isEmpty());
    for (const QSize taille : {QSize(640, 480), QSize(800, 600), QSize(1280, 800)}) {
        e->resize(taille);
        test::pumpEvents();
        test::saveScreenshot(
            e.get(),
            QStringLiteral("api_picker_trois_%1x%2").arg(taille.width()).arg(taille.height()));
    }
    for (CarteEspace *k : e->cartes())
        EXPECT_EQ(k->poignee()->accessibleName(), QStringLiteral("Déplacer ") + k->serveur().name);

    // Not signed in: a project chip remembers the project and opens the space from the start.
    test::click(carte->puces()[1]);
    ASSERT_TRUE(test::waitUntil([&] { return !pousses.isEmpty(); }));
    EXPECT_EQ(pousses.last(), QStringLiteral("/"));
    EXPECT_EQ(AppPreferences::getActiveServerId(), a.id);
    EXPECT_EQ(ResumesEspaces::projetMemorise(a.id), QString::number(*choix[1].id));
    // The company level's chip remembers the company.
    test::click(carte->puces()[0]);
    ASSERT_TRUE(test::waitUntil([&] { return pousses.size() == 2; }));
    EXPECT_EQ(ResumesEspaces::projetMemorise(a.id), QStringLiteral("root"));
}

TEST_F(EspacesTest, KeyboardMovesTheFocusedCardAndKeepsItsFocus)
{
    auto e = picker();
    e->activateWindow();
    QApplication::setActiveWindow(e.get());
    ASSERT_TRUE(test::waitUntil([&] { return e->cartes().size() == 3 && e->isActiveWindow(); }));
    const struct {
        const char *nom;
        QString carte;
        int touche;
        QStringList attendu;
        int indices;
    } cas[] = {
        {"la troisième monte", c.id, Qt::Key_Up, {a.id, c.id, b.id}, 1},
        {"puis encore", c.id, Qt::Key_Up, {c.id, a.id, b.id}, 2},
        {"en tête elle reste", c.id, Qt::Key_Up, {c.id, a.id, b.id}, 2},
        {"la dernière ne descend plus", b.id, Qt::Key_Down, {c.id, a.id, b.id}, 2},
        {"la première descend", c.id, Qt::Key_Down, {a.id, c.id, b.id}, 3},
    };
    for (const auto &k : cas) {
        SCOPED_TRACE(k.nom);
        CarteEspace *carte = nullptr;
        for (CarteEspace *x : e->cartes())
            if (x->serveur().id == k.carte)
                carte = x;
        ASSERT_NE(carte, nullptr);
        carte->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(carte->hasFocus());
        test::pressKey(carte, k.touche, Qt::AltModifier);
        test::pumpEvents();
        EXPECT_EQ(ordre(), k.attendu);
        EXPECT_EQ(indices.size(), k.indices);
        // The moved card is the one with the keyboard.
        auto *focus = qobject_cast<CarteEspace *>(e->focusWidget());
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->serveur().id, k.carte);
    }
    // Without Alt the arrows do not move anything.
    test::pressKey(e->cartes()[0], Qt::Key_Down);
    EXPECT_EQ(ordre(), (QStringList{a.id, c.id, b.id}));
    EXPECT_EQ(EspacesAppareil::instance().espaces().size(), 3);
}

TEST_F(EspacesTest, SwitchingAskesForAReconnectionWhenTheSpaceHasNoUsableSession)
{
    jetons(a);
    connecter(a);
    test::runTask(EspacesAppareil::instance().charger());
    WindowRoot ecran;
    ecran.resize(900, 700);
    ecran.show();
    const struct {
        const char *nom;
        std::function<void()> preparer;
    } cas[] = {
        {"sans jeton", [] {}},
        {"compte sans accès", [this] { jetons(b, 2); }},
        {"session révoquée",
         [this] {
             // An access token refused, and no refresh token to renew it.
             const auto t = service->mintTokens(1, 3600, true);
             test::runTask(SecureStorage::saveTokens(t.access, t.refresh, b.id));
             test::runTask(SecureStorage::backend().remove(SecureStorage::refreshKey(b.id)));
             service->addFault({{"kind", "refusal"},
                                {"path_prefix", "/accounts/me/"},
                                {"status", 401},
                                {"body", {{"detail", "non"}}},
                                {"times", 1}});
         }},
    };
    for (const auto &k : cas) {
        SCOPED_TRACE(k.nom);
        test::runTask(SecureStorage::clearTokens(b.id));
        k.preparer();
        pousses.clear();
        launch(&ecran, BasculeEspace::basculer(&ecran, b));
        ASSERT_TRUE(test::waitUntil([] { return !feuilles().isEmpty(); }));
        BrivoSheet *s = feuilles().constFirst();
        const QStringList t = textes(s);
        EXPECT_TRUE(t.contains(QStringLiteral("Reconnecter Atelier Moreau")));
        const QString hote = QUrl(b.url).host();
        EXPECT_TRUE(
            t.contains(QStringLiteral("La session de cet appareil sur ") + hote
                       + QStringLiteral(" a pris fin. Tu restes dans Groupe Durand en attendant.")))
            << t.join(QStringLiteral(" | ")).toStdString();
        choisir(s, QStringLiteral("E-mail et mot de passe"));
        ASSERT_TRUE(test::waitUntil([&] { return !pousses.isEmpty(); }));
        EXPECT_TRUE(pousses.last().startsWith(QStringLiteral("/connexion-adresse?adresse=")));
        EXPECT_TRUE(pousses.last().endsWith(QStringLiteral("&ajout=1")));
        test::pumpEvents();
        // The active space and its user stay.
        EXPECT_EQ(ActiveServerState::instance().activeServerId(), a.id);
        EXPECT_TRUE(AppSession::instance().user().has_value());
        EXPECT_FALSE(BasculeEspace::enCours());
    }
}

TEST_F(EspacesTest, SwitchingToASpaceWithASessionReopensTheAppThere)
{
    jetons(a);
    jetons(b);
    connecter(a);
    QWidget ecran;
    // A second request while the first prepares is ignored.
    auto premiere = BasculeEspace::basculer(&ecran, b);
    EXPECT_TRUE(BasculeEspace::enCours());
    test::runTask(BasculeEspace::basculer(&ecran, c));
    test::runTask(std::move(premiere));
    EXPECT_FALSE(BasculeEspace::enCours());
    EXPECT_EQ(ActiveServerState::instance().activeServerId(), b.id);
    EXPECT_EQ(pousses, QStringList{QStringLiteral("/")});
    EXPECT_FALSE(AppSession::instance().user().has_value());
    EXPECT_TRUE(feuilles().isEmpty());
}

// A call, a meeting and unsaved input each ask before the app leaves the space; a refusal
// keeps everything, an acceptance ends the call or the meeting first.
TEST_F(EspacesTest, SwitchingAsksAboutACallAMeetingAndUnsavedInput)
{
    jetons(a);
    jetons(b);
    WindowRoot ecran;
    ecran.resize(900, 700);
    ecran.show();
    const QString appel = QStringLiteral(
        "Tu es en appel avec Léa Martin. Changer d’espace "
        "raccrochera.");
    const QString reunion =
        QStringLiteral("Tu es en réunion. Changer d’espace te fera quitter la réunion.");
    const struct {
        const char *nom;
        bool enAppel, enReunion, saisie;
        QString titre, message, reponse;
        bool bascule;
    } cas[] = {
        {"appel, rester", true, false, false, BasculeEspace::kChangerEspace, appel,
         BasculeEspace::kRester, false},
        {"appel, changer", true, false, false, BasculeEspace::kChangerEspace, appel,
         BasculeEspace::kChangerQuandMeme, true},
        {"réunion, rester", false, true, false, BasculeEspace::kChangerEspace, reunion,
         BasculeEspace::kRester, false},
        {"réunion, changer", false, true, false, BasculeEspace::kChangerEspace, reunion,
         BasculeEspace::kChangerQuandMeme, true},
        {"saisie, continuer", false, false, true, BasculeEspace::kQuitterSansEnregistrer,
         BasculeEspace::kSaisiePerdue, QStringLiteral("Continuer la saisie"), false},
        {"saisie, quitter", false, false, true, BasculeEspace::kQuitterSansEnregistrer,
         BasculeEspace::kSaisiePerdue, QStringLiteral("Quitter"), true},
    };
    const int garde = 0;
    for (const auto &r : cas) {
        SCOPED_TRACE(r.nom);
        connecter(a);
        pousses.clear();
        bool raccroche = false, quittee = false;
        CrochetsBascule &h = CrochetsApp::instance().bascule;
        h.appelEnCours = [&]() -> std::optional<QString> {
            if (r.enAppel && !raccroche)
                return QStringLiteral("Léa Martin");
            return std::nullopt;
        };
        h.raccrocher = [&]() -> QCoro::Task<void> {
            raccroche = true;
            co_return;
        };
        h.reunionOuverte = [&]() { return r.enReunion && !quittee; };
        h.quitterReunion = [&]() -> QCoro::Task<void> {
            quittee = true;
            co_return;
        };
        if (r.saisie)
            BrivoGardeSaisie::poser(&garde, []() { return true; });
        auto bascule = BasculeEspace::basculer(&ecran, b);
        BrivoButton *choix = nullptr;
        QStringList vus;
        ASSERT_TRUE(test::waitUntil([&]() {
            vus.clear();
            for (auto *t : ecran.findChildren<BrivoTextLabel *>())
                if (t->isVisible())
                    vus << t->text();
            choix = bouton(&ecran, r.reponse);
            return choix != nullptr;
        }));
        EXPECT_TRUE(vus.contains(r.titre)) << vus.join(u'|').toStdString();
        EXPECT_TRUE(vus.contains(r.message)) << vus.join(u'|').toStdString();
        test::click(choix);
        test::runTask(std::move(bascule));
        BrivoGardeSaisie::retirer(&garde);
        // The question is gone before the next one is asked.
        ASSERT_TRUE(test::waitUntil([&]() { return !bouton(&ecran, r.reponse); }));
        EXPECT_EQ(ActiveServerState::instance().activeServerId(), r.bascule ? b.id : a.id);
        EXPECT_EQ(pousses, r.bascule ? QStringList{QStringLiteral("/")} : QStringList{});
        EXPECT_EQ(AppSession::instance().user().has_value(), !r.bascule);
        // Only an accepted question ends the call or the meeting.
        EXPECT_EQ(raccroche, r.enAppel && r.bascule);
        EXPECT_EQ(quittee, r.enReunion && r.bascule);
        EXPECT_FALSE(BasculeEspace::enCours());
    }
    CrochetsApp::instance().bascule = {};
}

// The space menu's entries: another saved space switches to it, the list of spaces opens.
TEST_F(EspacesTest, SpaceMenuCommandsSwitchAndOpenTheList)
{
    jetons(a);
    jetons(b);
    connecter(a);
    WindowRoot ecran;
    CrochetsApp::instance().shell.rootContext = [&ecran]() -> QWidget * { return &ecran; };
    RegistreApp registre;
    inscrire(registre);
    const auto &commandes = registre.commandesMenu();
    for (const char *c : {"serveur", "relierEspace", "gererEspaces"})
        EXPECT_TRUE(commandes.contains(QString::fromLatin1(c))) << c;
    commandes.value(QStringLiteral("gererEspaces"))(QString());
    commandes.value(QStringLiteral("serveur"))(QStringLiteral("inconnu"));
    commandes.value(QStringLiteral("serveur"))(b.id);
    ASSERT_TRUE(
        test::waitUntil([&]() { return ActiveServerState::instance().activeServerId() == b.id; }));
    EXPECT_EQ(pousses, (QStringList{QStringLiteral("/instances"), QStringLiteral("/")}));
    CrochetsApp::instance().shell.rootContext = nullptr;
}

TEST_F(EspacesTest, LinkingSheetAndTheOfferAfterLinking)
{
    jetons(a);
    connecter(a);
    test::runTask(EspacesAppareil::instance().charger());
    WindowRoot ecran;
    ecran.resize(900, 700);
    ecran.show();
    launch(&ecran, ouvrirRelierEspace(&ecran));
    ASSERT_TRUE(test::waitUntil([] { return !feuilles().isEmpty(); }));
    BrivoSheet *s = feuilles().constFirst();
    EXPECT_TRUE(
        textes(s).contains(QStringLiteral("Tu restes dans Groupe Durand pendant ce temps.")));
    // Held open by the stand-in navigation until the test pops it.
    const std::shared_ptr<PendingResult> ferme = PendingResult::create();
    CrochetsApp::instance().shell.push = [this, ferme](QString location) -> QCoro::Task<QVariant> {
        pousses.append(location);
        co_return co_await PendingResult::wait(ferme);
    };
    CrochetsApp::instance().shell.pop = [ferme](QVariant v) {
        ferme->complete(std::move(v));
        return true;
    };
    choisir(s, QStringLiteral("Avec un code"));
    ASSERT_TRUE(test::waitUntil([&] { return RoutesRelier::ouvertes() == 1; }));
    EXPECT_EQ(pousses.last(), QStringLiteral("/code-connexion"));

    // The offer closes the linking screen, then asks.
    launch(&ecran, proposerOuvertureEspace(&ecran, b));
    ASSERT_TRUE(
        test::waitUntil([] { return RoutesRelier::ouvertes() == 0 && !feuilles().isEmpty(); }));
    s = feuilles().constFirst();
    const QStringList t = textes(s);
    EXPECT_TRUE(t.contains(QStringLiteral("Atelier Moreau est relié")));
    EXPECT_TRUE(t.contains(QStringLiteral("Ses notifications arrivent dès maintenant.")));
    EXPECT_TRUE(t.contains(QStringLiteral("Plus tard, rester dans Groupe Durand")));
    choisir(s, QStringLiteral("Plus tard, rester dans Groupe Durand"));
    test::pumpEvents();
    EXPECT_EQ(ActiveServerState::instance().activeServerId(), a.id);
}

TEST_F(EspacesTest, RemovingTheLastSpaceShowsTheEmptyState)
{
    AppPreferences::saveServers({a});
    WindowRoot ecran;
    ecran.resize(900, 700);
    auto *e = new ApiPickerScreen(&ecran);
    e->resize(900, 700);
    ecran.show();
    ASSERT_TRUE(test::waitUntil([&]() { return !e->chargement(); }));
    EXPECT_EQ(e->cartes().size(), 1);
    auto retrait = e->retirer(a);
    BrivoButton *retirer = nullptr;
    ASSERT_TRUE(test::waitUntil([&]() {
        retirer = bouton(&ecran, QStringLiteral("Retirer"));
        return retirer != nullptr;
    }));
    test::click(retirer);
    test::runTask(std::move(retrait));
    EXPECT_TRUE(AppPreferences::getServers().isEmpty());
    EXPECT_TRUE(e->cartes().isEmpty());
    ASSERT_NE(e->etatVide(), nullptr);
    test::pumpEvents();
    EXPECT_TRUE(e->etatVide()->isVisible());
}

TEST_F(EspacesTest, SignOutAndRemovalForgetTheSpaceKeys)
{
    jetons(b);
    test::runTask(SecureStorage::saveChatPrivKeyPour(b.id, 1, QStringLiteral("Y2xl")));
    EXPECT_TRUE(test::runTask(SecureStorage::aChatPrivKey(b.id)));
    test::runTask(deconnecterEspace(b));
    EXPECT_FALSE(test::runTask(SecureStorage::getAccessToken(b.id)).has_value());
    EXPECT_FALSE(test::runTask(SecureStorage::aChatPrivKey(b.id)));
    EXPECT_EQ(ordre().size(), 3);
    // The device session ended at the server.
    bool revoque = false;
    for (const Json &r : service->requestLog())
        revoque = revoque || r["path"] == "/accounts/appareil/deconnexion/";
    EXPECT_TRUE(revoque);

    AppPreferences::setActiveServerId(c.id);
    const QList<SavedServer> restants = test::runTask(retirerEspace(c));
    EXPECT_EQ(restants.size(), 2);
    EXPECT_EQ(ordre(), (QStringList{a.id, b.id}));
    EXPECT_FALSE(AppPreferences::getActiveServerId().has_value());
    EXPECT_EQ(EspacesAppareil::instance().espaces().size(), 2);
}

}  // namespace
}  // namespace brivo::setup
