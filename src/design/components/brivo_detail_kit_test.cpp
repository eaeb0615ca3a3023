// The detail kit and helpers: line-break help, label-value rows, status tables, plain text
// from server HTML, addresses handed to the system, PDFs written to a private folder; and
// the empty, error and loading states.

#include "design/components/brivo_detail_kit.h"
#include "design/components/brivo_detail_helpers.h"
#include "design/components/brivo_states.h"

#include "design/components/brivo_list_row.h"
#include "design/components/brivo_list_section.h"
#include "design/components/brivo_toast.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/list_stand_in_test_support.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root_test_support.h"
#include "testing/brivo_test.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brivo {
namespace {

// The toast shown last (an earlier one may still be leaving).
BrivoToast *lastToast(QWidget *window)
{
    const auto all = window->findChildren<BrivoToast *>();
    return all.isEmpty() ? nullptr : all.last();
}

const QChar J(0x2060);
const QChar Z(0x200B);

TEST(DetailKit, CoupuresLisibles)
{
    const std::vector<std::pair<QString, QString>> rows = {
        {"VIS-A2-M6", QString("VIS") + J + "-" + J + "A2" + J + "-" + J + "M6"},
        {"camille.durand@exemple.fr", QString("camille.durand@") + Z + "exemple.fr"},
        {"drive/factures/2026", QString("drive/") + Z + "factures/" + Z + "2026"},
        {"écrire à contact@exemple.fr", "écrire à contact@exemple.fr"},
        {"Dupont", "Dupont"},
    };
    for (const auto &[in, out] : rows)
        EXPECT_EQ(coupuresLisibles(in), out) << in.toStdString();
}

TEST(DetailKit, KeyValueRowsCopyAndStack)
{
    auto window = test::fenetreAccueil(QSize(420, 400));
    QGuiApplication::clipboard()->clear();
    BrivoKV empty({.label = "Référence", .value = QString(), .copyable = true});
    EXPECT_EQ(empty.valueText(), QStringLiteral("—"));
    EXPECT_TRUE(empty.reacts()) << "an empty value still copies (the empty text)";
    BrivoKV none({.label = "Référence", .value = std::nullopt, .copyable = true});
    EXPECT_FALSE(none.reacts());

    BrivoKV copyable({.label = "E-mail",
                      .value = QStringLiteral("camille.durand@exemple.fr"),
                      .copyable = true});
    copyable.setParent(window.get());
    copyable.resize(400, copyable.heightForWidth(400));
    copyable.show();
    test::click(&copyable);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("camille.durand@exemple.fr"))
        << "the value as given, without the break marks";
    EXPECT_EQ(BrivoToast::derniereAnnonce(), QStringLiteral("Copié"));

    int taps = 0;
    BrivoKV tap({.label = "Client",
                 .value = QStringLiteral("Fleurs Dubois"),
                 .copyable = true,
                 .onTap = [&taps]() { ++taps; }});
    tap.resize(400, 50);
    QGuiApplication::clipboard()->clear();
    test::click(&tap);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty()) << "a tap action wins over copying";

    // 120 × k against W / 2.6.
    brivoForcerEchelleTexte(1.5);
    EXPECT_TRUE(copyable.stacked(400));
    brivoForcerEchelleTexte(1.0);
    EXPECT_FALSE(copyable.stacked(400));
    EXPECT_TRUE(copyable.stacked(300));
    brivoForcerEchelleTexte(std::nullopt);
}

TEST(DetailKit, StatusBadgesAndBusinessTable)
{
    const StatusTable paiement = {{"paid", {"Payée", BrivoTone::Success}},
                                  {"failed", {"Échouée", BrivoTone::Danger}}};
    EXPECT_EQ(statusLook(std::nullopt, {}),
              std::make_pair(QStringLiteral("—"), BrivoTone::Neutral));
    EXPECT_EQ(statusLook(Json("archived"), paiement),
              std::make_pair(QStringLiteral("archived"), BrivoTone::Neutral));
    EXPECT_EQ(statusLook(Json("paid"), paiement),
              std::make_pair(QStringLiteral("Payée"), BrivoTone::Success));
    EXPECT_EQ(statusLook(Json(nullptr), {{"null", {"Sans statut", BrivoTone::Warning}}}).first,
              QStringLiteral("Sans statut"));

    int count = 0;
    for (const QString &d : domainesMetier())
        count += int(statutsMetier(d).size());
    EXPECT_EQ(domainesMetier().size(), 14);
    EXPECT_EQ(count, 81);
    const StatutMetier payee = statutMetier("billing.facture", Json("payee"));
    EXPECT_EQ(payee.label, QStringLiteral("Payée"));
    EXPECT_EQ(payee.tone, BrivoTone::Success);
    EXPECT_EQ(statutMetier("billing.devis", Json("envoye")).explanation,
              QStringLiteral("Ton client l’a reçu et peut l’accepter en ligne."));
    const StatutMetier unknown = statutMetier("billing.facture", Json("inconnu"));
    EXPECT_EQ(unknown.label, QStringLiteral("inconnu"));
    EXPECT_EQ(unknown.tone, BrivoTone::Neutral);
    EXPECT_TRUE(unknown.explanation.isEmpty());
}

TEST(DetailHelpers, PlainTextFromServerHtml)
{
    const std::vector<std::pair<QString, QString>> rows = {
        {"<p>Bonjour</p><br><ul><li>Un</li><li class=\"x\">Deux</li></ul>",
         "Bonjour\n\n• Un\n• Deux"},
        {"<P>A</P>\n\n\n\n<DIV>B</DIV>", "A\n\nB"},
        {"L&amp;lt;3 &rsquo;ici&nbsp;&eacute;t&eacute;", "L<3 ’ici été"},
        {"<script>alert(1)</script>Texte", "alert(1)Texte"},
    };
    for (const auto &[in, out] : rows)
        EXPECT_EQ(brivoPlainText(in), out) << in.toStdString();
    EXPECT_EQ(brivoPlainText(std::nullopt), QString());
}

TEST(DetailHelpers, OnlyWebAddressesAreOpened)
{
    auto window = test::fenetreAccueil();
    std::vector<QUrl> opened;
    BrivoLaunch::setOpener([&opened](const QUrl &u) {
        opened.push_back(u);
        return true;
    });
    test::runTask(BrivoLaunch::url(window.get(), QStringLiteral("https://exemple.fr/a?b=1")));
    for (const char *refused :
         {"file:///etc/passwd", "javascript:alert(1)", "smb://serveur/partage", "pas une adresse"})
        test::runTask(BrivoLaunch::url(window.get(), QString::fromLatin1(refused)));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://exemple.fr/a?b=1"));
    auto *toast = lastToast(window.get());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->message(), QStringLiteral("Impossible d’ouvrir ce lien."));

    EXPECT_EQ(BrivoLaunch::callUrl(QStringLiteral("+33 6.12 34-56")).toString(),
              QStringLiteral("tel:+3361234 56").remove(' '));
    EXPECT_EQ(BrivoLaunch::mailUrl(QStringLiteral("a@b.fr"), QStringLiteral("Devis & facture"))
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:a@b.fr?subject=Devis%20%26%20facture"));
    EXPECT_EQ(BrivoLaunch::echec(QUrl(QStringLiteral("tel:+33"))),
              QStringLiteral("Impossible d’ouvrir le téléphone."));
    BrivoLaunch::setOpener([](const QUrl &) { return false; });
    test::runTask(BrivoLaunch::call(window.get(), QStringLiteral("06 12")));
    EXPECT_EQ(lastToast(window.get())->message(),
              QStringLiteral("Impossible d’ouvrir le téléphone."));
    BrivoLaunch::setOpener({});
}

TEST(DetailHelpers, PreviewFileNames)
{
    EXPECT_EQ(nomFichierApercu(QStringLiteral("Facture 2026/04:12.pdf")),
              QStringLiteral("Facture 2026_04_12.pdf"));
    EXPECT_EQ(nomFichierApercu(QStringLiteral("..")), QStringLiteral("document.pdf"));
    EXPECT_EQ(nomFichierApercu(QStringLiteral("..\\..\\x.pdf")), QStringLiteral(".._.._x.pdf"));
}

class PdfPreviewTest : public test::ListStandInFixture {};

TEST_F(PdfPreviewTest, WritesIntoAPrivateFolder)
{
    auto window = test::fenetreAccueil();
    QString path;
    auto seen = std::make_shared<QString>();
    setApercuOpener([seen](QString p) -> QCoro::Task<bool> {
        *seen = p;
        co_return true;
    });
    test::runTask(openBrivoPdf(window.get(), kArticles, QStringLiteral("12"),
                               QStringLiteral("../Article 12:a.pdf")));
    setApercuOpener({});
    path = *seen;
    ASSERT_FALSE(path.isEmpty());
    const QFileInfo file(path);
    EXPECT_EQ(file.fileName(), QStringLiteral(".._Article 12_a.pdf"));
    EXPECT_TRUE(file.exists());
    EXPECT_NE(file.absolutePath(), QDir::tempPath()) << "a folder of its own, not the shared one";
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions()
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF-1.4\n% ART-00012"));
    clock.advance(60000);
    EXPECT_FALSE(QFileInfo::exists(path)) << "the folder goes once the preview had its time";

    // A failed download says why.
    test::runTask(
        openBrivoPdf(window.get(), kArticles, QStringLiteral("999999"), QStringLiteral("x.pdf")));
    EXPECT_TRUE(lastToast(window.get())->message().startsWith(QStringLiteral("Introuvable")))
        << lastToast(window.get())->message().toStdString();
}

TEST(DetailKit, DetailPageScreenshot)
{
    auto window = test::fenetreAccueil(QSize(760, 720));
    std::vector<QWidget *> sections;
    auto *infos = new QWidget;
    auto *v = new QVBoxLayout(infos);
    v->setContentsMargins(16, 0, 16, 0);
    v->setSpacing(0);
    v->addWidget(new BrivoKV(
        {.label = "Référence", .value = QStringLiteral("VIS-A2-M6-30"), .copyable = true}));
    v->addWidget(new BrivoKV({.label = "Fournisseur",
                              .value = QStringLiteral("Quincaillerie Martin"),
                              .onTap = []() {}}));
    v->addWidget(new BrivoKV(
        {.label = "E-mail",
         .value = QStringLiteral("commandes.quincaillerie-martin@exemple-fournisseurs.fr"),
         .copyable = true}));
    v->addWidget(new BrivoKV({.label = "Notes", .value = std::nullopt}));
    sections.push_back(infos);
    BrivoDetailHeader::Options h;
    h.title = QStringLiteral("Vis inox A2 M6 × 30");
    h.subtitle = QStringLiteral("Article · stock principal");
    h.badges = {statusBadge(Json("actif"), {{"actif", {"Actif", BrivoTone::Success}}}),
                new BrivoBadge(QStringLiteral("Suivi du stock"), BrivoTone::Primary)};
    h.facts = {new BrivoBadge(QStringLiteral("420 en stock")),
               new BrivoBadge(QStringLiteral("0,18 € l’unité")),
               new BrivoBadge(QStringLiteral("Seuil : 100"))};
    h.largeText = false;
    auto *header = new BrivoDetailHeader(h);
    BrivoDetailPage::Options o;
    o.title = QStringLiteral("Article");
    o.header = header;
    o.sections = sections;
    launch(nullptr,
           window->navigator()->push(Route{QStringLiteral("article"), [o](const QVariant &) {
                                               return new BrivoDetailPage(o);
                                           }}));
    window->navigator()->finishTransition();
    test::pumpEvents();
    EXPECT_FALSE(header->factsWrap());
    test::saveScreenshot(window.get(), QStringLiteral("kit_detail"));
}

TEST(States, EmptyErrorAndSkeletons)
{
    auto window = test::fenetreAccueil(QSize(900, 420));
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    BrivoEmptyState::Options e;
    e.title = QStringLiteral("Aucun article");
    e.message = QStringLiteral("Ajoute ton premier article pour suivre ton stock.");
    e.actionLabel = QStringLiteral("Nouvel article");
    e.onAction = []() {};
    auto *empty = new BrivoEmptyState(e);
    auto *error = brivoErrorState(QStringLiteral("Le serveur ne répond pas."));
    auto *skeleton = brivoListSkeleton(3, true);
    h->addWidget(empty, 1);
    h->addWidget(error, 1);
    h->addWidget(skeleton, 1);
    EXPECT_NE(empty->actionButton(), nullptr);
    EXPECT_EQ(error->actionButton(), nullptr) << "no retry, no button";
    EXPECT_EQ(error->title(), QStringLiteral("Chargement impossible"));
    BrivoEmptyState::Options noAction = e;
    noAction.onAction = {};
    EXPECT_EQ(BrivoEmptyState(noAction).actionButton(), nullptr);

    const auto blocks = skeleton->findChildren<BrivoSquelette *>();
    QList<int> widths;
    for (BrivoSquelette *s : blocks)
        if (s->height() != 40)
            widths << s->width();
    EXPECT_EQ(widths, (QList<int>{120, 180, 157, 233, 194, 206}));

    launch(nullptr, window->navigator()->push(
                        Route{QStringLiteral("etats"), [row](const QVariant &) { return row; }}));
    window->navigator()->finishTransition();
    test::pumpEvents();
    ASSERT_TRUE(blocks.front()->reflet().has_value()) << "shimmering while shown";
    test::saveScreenshot(window.get(), QStringLiteral("etats_vide_erreur_chargement"));

    BrivoMotion::setReduced(true);
    EXPECT_FALSE(blocks.front()->reflet().has_value());
    BrivoMotion::setReduced(false);
    EXPECT_TRUE(blocks.front()->reflet().has_value());
}

}  // namespace
}  // namespace brivo
