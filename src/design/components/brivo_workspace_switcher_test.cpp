// The workspace switcher and badges over the workspaces of the stand-in service.

#include "design/components/brivo_workspace_switcher.h"

#include "core/api/api_client.h"
#include "core/realtime/stand_in_session_test_support.h"
#include "core/storage/active_server_state.h"
#include "core/workspaces/workspace_controller.h"
#include "design/components/brivo_avatar.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_pressable.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/components/design_marks_test_support.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/overlay_host.h"
#include "design/kit/overlay_sheet.h"
#include "design/kit/window_root_test_support.h"

#include <QHBoxLayout>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brivo {
namespace {

using test::runTask;

class WorkspaceSwitcherTest : public test::StandInSessionFixture {
protected:
    WorkspaceController &ws = WorkspaceController::instance();
    void SetUp() override
    {
        StandInSessionFixture::SetUp();
        BrivoMotion::setReduced(true);
        ws.reset();
    }
    void TearDown() override
    {
        ws.reset();
        BrivoWorkspaceSwitcher::setEspaces({});
        BrivoMotion::setReduced(false);
        StandInSessionFixture::TearDown();
    }
    // The service's requests, without the logo images the badges load.
    [[nodiscard]] std::vector<Json> apiRequests() const
    {
        std::vector<Json> out;
        for (const Json &r : service->requestLog())
            if (r.value("path", std::string()).rfind("/media/", 0) != 0)
                out.push_back(r);
        return out;
    }
    static EspacesAppareilVue deuxEspaces(const QString &actif)
    {
        SavedServer a = savedServer(QStringLiteral("a-1"), QStringLiteral("https://a.exemple.fr"));
        a.name = QStringLiteral("  Atelier   Nord ");
        a.primaryColor = QStringLiteral("#1E9150");
        SavedServer b = savedServer(QStringLiteral("b-2"), QStringLiteral("https://b.exemple.fr"));
        b.name = QStringLiteral("Boutique");
        return {{a, b}, actif == a.id ? a : b};
    }
};

TEST_F(WorkspaceSwitcherTest, VisibilityLabelsAndBadges)
{
    // One saved server and no workspaces: nothing at all.
    BrivoWorkspaceSwitcher chip;
    BrivoSocietePastille pill;
    EXPECT_FALSE(BrivoWorkspaceSwitcher::visible());
    EXPECT_EQ(chip.pressable(), nullptr);
    EXPECT_EQ(pill.sizeHint().height() * 0 + pill.maximumHeight(), 0);

    // Two servers and no workspaces: the space's name, no project part.
    BrivoWorkspaceSwitcher::setEspaces([]() { return deuxEspaces(QStringLiteral("a-1")); });
    ASSERT_NE(chip.pressable(), nullptr);
    EXPECT_EQ(BrivoWorkspaceSwitcher::libelle(), QStringLiteral("  Atelier   Nord "));
    EXPECT_EQ(chip.pressable()->accessibleName(),
              QStringLiteral("Espace   Atelier   Nord . Changer d’espace ou de projet"));
    EXPECT_EQ(BrivoEspaceLogo::initiales(QStringLiteral("  atelier   nord ")),
              QStringLiteral("AN"));
    EXPECT_EQ(BrivoEspaceLogo::initiales(QStringLiteral("Boutique")), QStringLiteral("B"));
    EXPECT_EQ(BrivoEspaceLogo::initiales(QStringLiteral("   ")), QStringLiteral("•"));

    // The company level of the stand-in on one server: the group's name, "Entreprise".
    BrivoWorkspaceSwitcher::setEspaces({});
    runTask(ws.load());
    ASSERT_TRUE(ws.isRoot());
    EXPECT_EQ(BrivoWorkspaceSwitcher::libelle(), ws.label());
    EXPECT_EQ(chip.pressable()->accessibleName(), QStringLiteral("Changer de projet"));
    EXPECT_EQ(BrivoWorkspaceSwitcher::libelleAccessible(true),
              QStringLiteral("Projet ") + ws.label() + QStringLiteral(". Changer de projet"));
    EXPECT_EQ(BrivoSocietePastille::libelleAccessible(),
              QStringLiteral("Entreprise : ") + ws.label()
                  + QStringLiteral(". Toucher pour changer de projet."));
    BrivoWorkspaceSwitcher::setEspaces([]() { return deuxEspaces(QStringLiteral("b-2")); });
    EXPECT_EQ(BrivoSocietePastille::libelleAccessible(),
              QStringLiteral("Espace Boutique, entreprise ") + ws.label()
                  + QStringLiteral(". Toucher pour changer d’espace ou de projet."));

    // Badges: "•" without initials, the brand colour for an unreadable colour; an object
    // without project shows its name and the brand colour even with a colour of its own.
    BrivoWorkspacePastille vide(QString(), QStringLiteral("pas une couleur"), std::nullopt, 26);
    EXPECT_EQ(vide.lettres(), QStringLiteral("•"));
    EXPECT_EQ(vide.couleur(), BrivoTokens::of(&vide).brand);
    PastilleProjet societe(
        {std::nullopt, QStringLiteral("Mon entreprise"), QStringLiteral("#FF0000"), {}, {}}, true,
        22);
    EXPECT_EQ(societe.accessibleName(), QStringLiteral("Mon entreprise"));
    EXPECT_EQ(societe.findChild<BrivoWorkspacePastille *>()->couleur(),
              BrivoTokens::of(&societe).brand);
    PastilleProjet projet({3, QStringLiteral("maison verte"), QStringLiteral("#1E9150"), {}, {}},
                          false, 22);
    EXPECT_EQ(projet.accessibleName(), QStringLiteral("Projet maison verte"));
    EXPECT_EQ(PastilleProjet::initiales({3, QStringLiteral("maison verte"), {}, {}, {}}),
              QStringLiteral("MV"));

    // The project field of creation forms.
    EXPECT_TRUE(ChoixProjetChamp::aPoser());
    EXPECT_EQ(ChoixProjetChamp::poste(std::nullopt), Json("entreprise"));
    EXPECT_EQ(ChoixProjetChamp::poste(2), Json(2));
}

TEST_F(WorkspaceSwitcherTest, ChooserSwitchesOnlyToAnotherChoice)
{
    runTask(ws.load());
    ASSERT_EQ(ws.workspaces().size(), 2);
    const Workspace second = ws.workspaces()[1];
    auto root = test::fenetreAccueil(QSize(720, 560));

    const auto chooseRow = [&root](const QString &title) {
        auto task = BrivoWorkspaceSwitcher::ouvrir(root.get());
        BrivoListRow *target = nullptr;
        test::waitUntil(
            [&root, &target, &title]() {
                for (BrivoListRow *row : root->findChildren<BrivoListRow *>())
                    if (row->isVisible() && row->titleLabel() && row->titleLabel()->text() == title)
                        target = row;
                return target != nullptr;
            },
            5000);
        EXPECT_NE(target, nullptr) << title.toStdString();
        if (target)
            test::click(target->pressable() ? static_cast<QWidget *>(target->pressable()) : target);
        runTask(std::move(task));
    };

    // Choosing the company level while at it closes the chooser and calls nothing.
    ASSERT_TRUE(ws.isRoot());
    const std::size_t before = apiRequests().size();
    chooseRow(ws.nomGroupe());
    EXPECT_EQ(apiRequests().size(), before);
    EXPECT_EQ(ActiveServerState::instance().workspace(), std::nullopt);

    // Another workspace is selected: later requests carry it, and the switch is announced.
    chooseRow(second.name);
    EXPECT_GT(apiRequests().size(), before);
    EXPECT_EQ(ActiveServerState::instance().workspace(), QString::number(second.id));
    const Json last = apiRequests().back();
    EXPECT_EQ(last["headers"].value("X-Brivo-Workspace", std::string()), std::to_string(second.id));
    EXPECT_EQ(BrivoToast::derniereAnnonce(),
              QStringLiteral("Tu travailles maintenant dans ") + ws.label() + QStringLiteral("."));
}

TEST_F(WorkspaceSwitcherTest, ASwitchOfServerReachesTheSwitcherOnce)
{
    SavedServer b = savedServer(QStringLiteral("b-2"), service->baseUrl().toString());
    b.name = QStringLiteral("Boutique");
    QList<SavedServer> servers = AppPreferences::getServers();
    servers.append(b);
    AppPreferences::saveServers(servers);
    BrivoWorkspaceModel::instance().espacesModifies();
    BrivoWorkspaceSwitcher chip;
    ASSERT_NE(chip.pressable(), nullptr) << "two saved servers show the switcher";
    ASSERT_NE(BrivoWorkspaceSwitcher::libelle(), b.name);

    QSignalSpy spy(&BrivoWorkspaceModel::instance(), &BrivoWorkspaceModel::changed);
    ApiClient::updateBaseUrl(b.url, b.id);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(BrivoWorkspaceSwitcher::libelle(), b.name);
    EXPECT_EQ(chip.pressable()->accessibleName(),
              QStringLiteral("Espace Boutique. Changer d’espace ou de projet"));
}

TEST(WorkspaceModelTest, TheSwitcherShowsWhatItsModelHolds)
{
    // Plain values in the model, no service behind them.
    BrivoWorkspaceModel &m = BrivoWorkspaceModel::instance();
    const BrivoProjets saved = m.projets();
    BrivoProjets p;
    p.liste = {
        {7, QStringLiteral("Maison verte"), QStringLiteral("MV"), QStringLiteral("#1E9150"), {}},
        {8, QStringLiteral("Dépôt"), QStringLiteral("DF"), {}, {}}};
    p.courant = p.liste[1];
    p.courantId = 8;
    p.libelle = QStringLiteral("Dépôt");
    p.nomGroupe = QStringLiteral("Groupe Durand");
    std::vector<std::optional<std::int64_t>> choices;
    m.setChoix([&choices](std::optional<std::int64_t> id) -> QCoro::Task<void> {
        choices.push_back(id);
        co_return;
    });
    m.setProjets(p);
    BrivoSocietePastille pill;
    EXPECT_EQ(BrivoSocietePastille::libelleAccessible(),
              QStringLiteral("Projet : Dépôt. Toucher pour changer de projet."));
    EXPECT_FALSE(ChoixProjetChamp::aPoser()) << "at the workspace level";
    p.racine = true;
    p.courant.reset();
    p.courantId.reset();
    p.libelle = p.nomGroupe;
    m.setProjets(p);
    EXPECT_TRUE(ChoixProjetChamp::aPoser());
    EXPECT_EQ(BrivoSocietePastille::libelleAccessible(),
              QStringLiteral("Entreprise : Groupe Durand. Toucher pour changer de projet."));
    runTask(m.choisir(7));
    EXPECT_EQ(choices, (std::vector<std::optional<std::int64_t>>{7}));
    m.setChoix(
        [](std::optional<std::int64_t> id) { return WorkspaceController::instance().select(id); });
    m.setProjets(saved);
}

TEST_F(WorkspaceSwitcherTest, Screenshot)
{
    runTask(ws.load());
    BrivoWorkspaceSwitcher::setEspaces([]() { return deuxEspaces(QStringLiteral("a-1")); });
    test::MarksPage page;
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(new BrivoWorkspaceSwitcher(false), 0, Qt::AlignLeft);
    column->addWidget(new BrivoWorkspaceSwitcher(true), 0, Qt::AlignLeft);
    column->addWidget(new BrivoSocietePastille, 0, Qt::AlignLeft);
    auto *badges = new QHBoxLayout;
    badges->setSpacing(10);
    badges->addWidget(
        new BrivoWorkspacePastille(QStringLiteral("MV"), QStringLiteral("#1E9150"), {}, 32));
    badges->addWidget(
        new BrivoWorkspacePastille(QStringLiteral("DF"), QStringLiteral("#FFD25C"), {}, 32));
    badges->addWidget(new BrivoWorkspacePastille(QString(), std::nullopt, {}, 32));
    badges->addWidget(
        new BrivoEspaceLogo(QStringLiteral("Atelier Nord"), {}, QStringLiteral("#5B5BD6"), 32));
    badges->addWidget(new PastilleProjet(
        {4, QStringLiteral("Maison verte"), QStringLiteral("#17899F"), {}, {}}, true, 22));
    badges->addStretch();
    column->addLayout(badges);
    auto *avatars = new QHBoxLayout;
    avatars->setSpacing(10);
    avatars->addWidget(
        new BrivoAvatar({QStringLiteral("Jean-Pierre Martin"), {}, 40, false, true, {}}));
    avatars->addWidget(
        new BrivoAvatar({QStringLiteral("marie.durand@exemple.fr"), {}, 40, false, false, {}}));
    avatars->addWidget(
        new BrivoAvatar({QStringLiteral("élodie"), {}, 40, false, std::nullopt, {}}));
    avatars->addWidget(
        new BrivoAvatar({QStringLiteral("Durand & Fils"), {}, 40, true, std::nullopt, {}}));
    avatars->addWidget(new BrivoAvatar({QStringLiteral("Zoë Leroy"), {}, 24, false, true, {}}));
    avatars->addStretch();
    column->addLayout(avatars);
    page.resize(420, 320);
    page.show();
    test::pumpEvents();
    test::saveScreenshot(&page, QStringLiteral("selecteur_projet"));

    auto root = test::fenetreAccueil(QSize(720, 520));
    auto task = BrivoWorkspaceSwitcher::ouvrir(root.get());
    test::waitUntil([&root]() { return !root->findChildren<BrivoListRow *>().isEmpty(); }, 5000);
    // "Maison Verte" has a relative logo address, served by the stand-in.
    EXPECT_TRUE(test::waitUntil(
        [&root]() {
            for (BrivoWorkspacePastille *p : root->findChildren<BrivoWorkspacePastille *>())
                if (p->logoCharge())
                    return true;
            return false;
        },
        5000));
    for (QWidget *w : root->overlay()->entries())
        if (auto *sheet = qobject_cast<OverlaySheet *>(w))
            sheet->finishTransition();
    test::pumpEvents();
    test::saveScreenshot(root.get(), QStringLiteral("selecteur_projet_feuille"));
    // Leaves through the company row, the current choice: nothing is switched.
    for (BrivoListRow *row : root->findChildren<BrivoListRow *>())
        if (row->titleLabel() && row->titleLabel()->text() == ws.nomGroupe())
            test::click(row->pressable() ? static_cast<QWidget *>(row->pressable()) : row);
    runTask(std::move(task));
}

}  // namespace
}  // namespace brivo
