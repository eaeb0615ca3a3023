#include "runner/canal_mac.h"

#include "runner/fond_depot.h"
#include "runner/presse_papiers.h"
#include "runner/reglages_bureau.h"
#include "runner/runner_test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace brivo::runner {
namespace {

using test::CoteApp;

// What the App end receives for one call.
QString issue(const CoteApp &app, const QString &methode, const ChannelValue &arguments)
{
    try {
        return QStringLiteral("ok ") + app.appeler(methode, arguments).toDebugString();
    } catch (const ChannelError &e) {
        return QStringLiteral("erreur %1: %2").arg(e.code(), e.message().value_or(QString()));
    } catch (const ChannelNotImplemented &) {
        return QStringLiteral("non implémentée");
    }
}

TEST(CanalMac, AnswersEachMethodOfTheTable)
{
    CoteApp app;
    const ChannelValue rect = ChannelValue::map({{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}});
    struct Cas {
        const char *methode;
        ChannelValue arguments;
        QString attendu;
    };
    const std::vector<Cas> table = {
        {"jeton", {}, QStringLiteral("erreur apns: ") + kMessageApns},
        {"textePdf", QByteArray("pas un pdf"), "ok null"},
        {"textePdf", "texte et non octets", "ok null"},
        {"vignettePdf", ChannelValue::map({{"octets", QByteArray("x")}}), "ok null"},
        {"vignettePdf", "pas une map", "ok null"},
        {"fichiersDock", {}, "ok []"},
        {"depotActif", true, "ok null"},
        {"depotDestinations", ChannelValue::list({rect, "x"}), "ok null"},
        {"haptique", {}, "ok null"},
        {"apparence", "sombre", "ok null"},
        {"badgeDock", 12, "ok null"},
        {"premierRepondant", {}, "ok \"aucun\""},
        {"alerte", "pas une map", "ok -1"},
        {"alerte", ChannelValue::map({{"boutons", ChannelValue::list({"OK"})}}),
         "ok -1"},  // hidden
        {"doubleClicBarre", {}, "ok null"},
        // No language-model server on this machine.
        {"moteurIA",
         {},
         R"(ok {"etat": "absent", "message": "Le moteur IA n'est pas inclus dans cette version de l'app."})"},
        {"pilule", ChannelValue::map({}), "ok null"},
        {"inconnue", {}, "non implémentée"},
        {"Jeton", {}, "non implémentée"},
    };
    for (const Cas &c : table)
        EXPECT_EQ(issue(app, QString::fromUtf8(c.methode), c.arguments), c.attendu) << c.methode;
}

TEST(CanalMac, DropSwitchAndDestinationsFollowTheArguments)
{
    CoteApp app;
    const auto rect = [](int x, int y, int w, std::optional<int> h) {
        ChannelMap m{{"x", x}, {"y", y}, {"w", w}};
        if (h)
            m.insert("h", *h);
        return ChannelValue(m);
    };
    app.appeler("depotActif", true);
    app.appeler(
        "depotDestinations",
        ChannelValue::list({rect(10, 20, 100, 50), rect(0, 0, 5, std::nullopt), rect(1, 2, 3, 4)}));
    EXPECT_EQ(app.fenetre.fond()->destinations(),
              (std::vector<QRectF>{QRectF(10, 20, 100, 50), QRectF(1, 2, 3, 4)}));
    app.appeler("depotActif", true);
    EXPECT_EQ(app.fenetre.fond()->destinations().size(), 2u);
    app.appeler("depotActif", "oui");  // not a boolean: off
    EXPECT_FALSE(app.fenetre.fond()->depotActif());
    EXPECT_TRUE(app.fenetre.fond()->destinations().empty());
}

TEST(CanalMac, BadgeAndAppearance)
{
    CoteApp app;
    struct Cas {
        ChannelValue argument;
        qint64 badge;
    };
    for (const Cas &c : {Cas{12, 12}, Cas{0, 0}, Cas{-3, 0}, Cas{"douze", 0}, Cas{5, 5}}) {
        app.appeler("badgeDock", c.argument);
        EXPECT_EQ(app.fenetre.badge(), c.badge) << c.argument;
    }
    EXPECT_EQ(app.fenetre.windowTitle(), QStringLiteral("Brivo (5)"));

    app.appeler("apparence", "sombre");
    EXPECT_EQ(app.fenetre.apparence(), MainWindow::Apparence::Sombre);
    EXPECT_LT(app.fenetre.palette().color(QPalette::Window).lightness(), 80);
    app.appeler("apparence", 3);
    EXPECT_EQ(app.fenetre.apparence(), MainWindow::Apparence::Systeme);
    EXPECT_FALSE(app.fenetre.testAttribute(Qt::WA_SetPalette));
}

class ReglagesDoubleClic final : public ReglagesBureau {
public:
    std::optional<bool> reduireTransparence() const override { return std::nullopt; }
    std::optional<bool> contrasteEleve() const override { return std::nullopt; }
    std::optional<QString> actionDoubleClic() const override { return action; }
    std::optional<QString> action;
};

TEST(CanalMac, TitleBarDoubleClickFollowsTheDesktopSetting)
{
    CoteApp app;
    ReglagesDoubleClic reglages;
    ReglagesBureau::setInstance(&reglages);
    struct Cas {
        std::optional<QString> action;
        Qt::WindowStates attendu;
    };
    for (const Cas &c :
         {Cas{"None", Qt::WindowNoState}, Cas{"Minimize", Qt::WindowMinimized},
          Cas{"Maximize", Qt::WindowMaximized}, Cas{std::nullopt, Qt::WindowMaximized}}) {
        app.fenetre.showNormal();
        brivo::test::pumpEvents();
        reglages.action = c.action;
        app.appeler("doubleClicBarre");
        EXPECT_EQ(app.fenetre.windowState(), c.attendu)
            << c.action.value_or("aucune").toStdString();
    }
    ReglagesBureau::setInstance(nullptr);
}

TEST(CanalMac, PdfTextAndThumbnailOfARealDocument)
{
    QByteArray pdf;
    {
        QBuffer tampon(&pdf);
        tampon.open(QIODevice::WriteOnly);
        QPdfWriter ecrivain(&tampon);
        ecrivain.setPageSize(QPageSize(QPageSize::A4));
        QPainter peintre(&ecrivain);
        peintre.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
        peintre.drawText(QPointF(400, 800), QStringLiteral("Facture 42"));
    }
    CoteApp app;
    EXPECT_TRUE(app.appeler("textePdf", pdf).toString().contains(QStringLiteral("Facture 42")));

    const ChannelValue png = app.appeler("vignettePdf", ChannelValue::map({{"octets", pdf}}));
    const QImage image = QImage::fromData(png.toBytes(), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.height(), 320);  // A4 portrait fitted into the default 320 square
    EXPECT_LT(image.width(), 320);
    const ChannelValue petit =
        app.appeler("vignettePdf", ChannelValue::map({{"octets", pdf}, {"taille", 64.0}}));
    EXPECT_EQ(QImage::fromData(petit.toBytes(), "PNG").height(), 64);
}

TEST(CanalMac, KeyboardGoesBackToTheEngineView)
{
    CoteApp app;
    auto *racine = new QWidget();
    auto *champ = new QLineEdit(racine);  // "QLineEdit": not one of App's views
    Q_UNUSED(champ);
    app.fenetre.setContenu(racine);
    app.fenetre.show();
    app.fenetre.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app.fenetre));
    champ->setFocus();
    brivo::test::pumpEvents();
    EXPECT_EQ(app.appeler("premierRepondant").toString(), QStringLiteral("QLineEdit"));
    // No view of App takes the keyboard: the root of the engine's view tree does.
    const QString apres = app.appeler("clavierMoteur").toString();
    EXPECT_EQ(apres, QStringLiteral("brivo::runner::FondDepot"));
    EXPECT_EQ(app.appeler("clavierVelto").toString(), apres);
    EXPECT_EQ(app.appeler("essaiClavierVueWeb").toString(), apres);  // no web view
}

TEST(CanalMacAlerte, ReturnEscapeAndClicksAnswerTheRightIndex)
{
    CoteApp app;
    app.fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.fenetre));
    const ChannelValue suppression =
        ChannelValue::map({{"titre", "Supprimer ?"},
                           {"boutons", ChannelValue::list({"Supprimer", "Annuler"})},
                           {"annuler", 1},
                           {"destructif", 0}});
    const ChannelValue sansDestructif =
        ChannelValue::map({{"titre", "Supprimer ?"},
                           {"boutons", ChannelValue::list({"Supprimer", "Annuler"})},
                           {"annuler", 1}});
    const ChannelValue annulerHors = ChannelValue::map(
        {{"boutons", ChannelValue::list({"A", "B"})}, {"annuler", 5}, {"critique", true}});

    struct Cas {
        const char *nom;
        ChannelValue arguments;
        std::function<void(QMessageBox *)> geste;
        qint64 attendu;
        QMessageBox::Icon icone;
    };
    const auto touche = [](int cle, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return [cle, mods](QMessageBox *b) { QTest::keyClick(b, Qt::Key(cle), mods); };
    };
    const auto clic = [](int i) {
        return [i](QMessageBox *b) { QTest::mouseClick(b->buttons().at(i), Qt::LeftButton); };
    };
    const std::vector<Cas> table = {
        {"Entrée choisit Annuler", suppression, touche(Qt::Key_Return), 1, QMessageBox::Warning},
        {"Échap", suppression, touche(Qt::Key_Escape), 1, QMessageBox::Warning},
        {"Ctrl+.", suppression, touche(Qt::Key_Period, Qt::ControlModifier), 1,
         QMessageBox::Warning},
        {"clic sur Supprimer", suppression, clic(0), 0, QMessageBox::Warning},
        {"sans destructif, Échap", sansDestructif, touche(Qt::Key_Escape), 1,
         QMessageBox::Information},
        {"annuler hors limites, clic", annulerHors, clic(1), 1, QMessageBox::Critical},
    };
    for (const Cas &c : table) {
        std::optional<ChannelValue> reponse;
        app.mac.invokeMethod("alerte", c.arguments, &app.fenetre,
                             [&reponse](ChannelValue v) { reponse = v; });
        ASSERT_TRUE(brivo::test::waitUntil([&app]() {
            return app.fenetre.alerteOuverte() != nullptr;
        })) << c.nom;
        QMessageBox *boite = app.fenetre.alerteOuverte();
        EXPECT_EQ(boite->icon(), c.icone) << c.nom;
        // A second alert while one is open: -1 at once, the first stays.
        EXPECT_EQ(app.appeler("alerte", c.arguments), ChannelValue(-1)) << c.nom;
        c.geste(boite);
        ASSERT_TRUE(brivo::test::waitUntil([&reponse]() { return reponse.has_value(); })) << c.nom;
        EXPECT_EQ(*reponse, ChannelValue(c.attendu)) << c.nom;
        ASSERT_TRUE(
            brivo::test::waitUntil([&app]() { return app.fenetre.alerteOuverte() == nullptr; }));
    }
    EXPECT_EQ(app.appeler("alerte", ChannelValue::map({{"boutons", ChannelList{}}})),
              ChannelValue(-1));

    // Texts from outside are shown as written: no markup, no link.
    std::optional<ChannelValue> reponse;
    app.mac.invokeMethod(
        "alerte",
        ChannelValue::map({{"titre", "<b>Alerte</b>"},
                           {"message", "<a href='https://exemple.invalid'>clic</a><img src='x'>"},
                           {"boutons", ChannelValue::list({"OK"})}}),
        &app.fenetre, [&reponse](ChannelValue v) { reponse = v; });
    ASSERT_TRUE(
        brivo::test::waitUntil([&app]() { return app.fenetre.alerteOuverte() != nullptr; }));
    QMessageBox *boite = app.fenetre.alerteOuverte();
    EXPECT_EQ(boite->textFormat(), Qt::PlainText);
    const QLabel *informatif =
        boite->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_TRUE(informatif);
    EXPECT_EQ(informatif->textFormat(), Qt::PlainText);
    EXPECT_FALSE(informatif->openExternalLinks());
    QTest::mouseClick(boite->buttons().at(0), Qt::LeftButton);
    ASSERT_TRUE(brivo::test::waitUntil([&reponse]() { return reponse.has_value(); }));
}

TEST(PressePapiers, FilesInOrderImagesIntoAPrivateFolderTextNever)
{
    QTemporaryDir racine;
    const QString a = racine.filePath("a.txt"), b = racine.filePath("b.txt");
    for (const QString &chemin : {a, b}) {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString prive = racine.filePath("colles");
    ASSERT_TRUE(QDir().mkpath(prive));

    QMimeData fichiers;
    fichiers.setUrls({QUrl::fromLocalFile(b), QUrl::fromLocalFile(racine.path()),
                      QUrl::fromLocalFile(a), QUrl::fromLocalFile(racine.filePath("absent.txt"))});
    EXPECT_EQ(ChannelValue(fichiersDuPressePapiers(&fichiers, prive)),
              ChannelValue::list(
                  {ChannelValue::map({{"chemin", b}, {"nom", "b.txt"}, {"temporaire", false}}),
                   ChannelValue::map({{"chemin", a}, {"nom", "a.txt"}, {"temporaire", false}})}));

    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QMimeData capture;
    capture.setImageData(image);
    const ChannelList une = fichiersDuPressePapiers(&capture, prive);
    const ChannelList deux = fichiersDuPressePapiers(&capture, prive);
    ASSERT_EQ(une.size(), 1u);
    EXPECT_EQ(une[0]["nom"], ChannelValue(kNomImageCollee));
    EXPECT_EQ(une[0]["temporaire"], ChannelValue(true));
    const QString chemin = une[0]["chemin"].toString();
    EXPECT_TRUE(chemin.startsWith(prive + "/brivo-colle-") && chemin.endsWith(".png"));
    EXPECT_EQ(QImage(chemin).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(QFile::permissions(chemin) & 0x0077, 0);
    EXPECT_NE(deux[0]["chemin"], une[0]["chemin"]);

    QMimeData texteEtImage;
    texteEtImage.setImageData(image);
    texteEtImage.setText("légende");
    EXPECT_TRUE(fichiersDuPressePapiers(&texteEtImage, prive).empty());
    QMimeData abime;
    abime.setData("image/png", "pas une image");
    EXPECT_TRUE(fichiersDuPressePapiers(&abime, prive).empty());
}

}  // namespace
}  // namespace brivo::runner
