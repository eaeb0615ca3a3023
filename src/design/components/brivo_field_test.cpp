// Text fields, the form scope and the choices: labels read aloud, validation that waits for
// the field to be left, at most one validity recomputation per frame, the choice sheet.

#include "design/components/brivo_field.h"
#include "design/components/brivo_select.h"

#include "design/components/brivo_list_row.h"
#include "design/components/brivo_pressable.h"
#include "design/components/brivo_recherche.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/frame_scheduler.h"
#include "design/kit/overlay_sheet.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root_test_support.h"

#include <QAbstractAnimation>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace brivo {
namespace {

// Drives the toolkit's animations by hand, so that a test can stand in the middle of one.
class HorlogeAnimations final : public QAnimationDriver {
public:
    HorlogeAnimations() { install(); }
    ~HorlogeAnimations() override { uninstall(); }
    [[nodiscard]] qint64 elapsed() const override { return ms_; }
    void avancer(qint64 ms)
    {
        ms_ += ms;
        advance();
        test::pumpEvents();
    }

private:
    qint64 ms_ = 0;
};

// A round picture in the brand colour, as an option's leading component.
class Pastille final : public QWidget {
public:
    Pastille() { setObjectName(QStringLiteral("pastille")); }
    [[nodiscard]] QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(BrivoTokens::of(this).brand.qcolor());
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

QCoro::Task<> ouvrirFeuille(QWidget *host, std::function<QWidget *(BrivoSheet &)> builder)
{
    BrivoSheetOptions o;
    o.title = QStringLiteral("Nouveau client");
    (void)co_await showBrivoSheet(host, std::move(builder), std::move(o));
}

TEST(Fields, LabelsReadAloud)
{
    struct Row {
        QString label;
        bool required;
        QString read;
    };
    const std::vector<Row> rows = {
        {"Nom *", false, "Nom, obligatoire"},
        {"Nom", true, "Nom, obligatoire"},
        {"Nom *", true, "Nom, obligatoire"},
        {"Nom", false, "Nom"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(BrivoField::libelleLu(r.label, r.required), r.read) << r.label.toStdString();
}

TEST(Fields, Validators)
{
    const auto &email = BrivoValidation::email();
    EXPECT_FALSE(email.check("camille@exemple.fr"));
    for (const char *bad :
         {"camille@exemple.f", "camille exemple.fr", "@exemple.fr", "camille@exemple"})
        EXPECT_TRUE(email.check(QString::fromLatin1(bad))) << bad;
    const auto &url = BrivoValidation::url();
    EXPECT_FALSE(url.check("exemple.fr"));
    EXPECT_FALSE(url.check("https://www.exemple.fr/contact"));
    for (const char *bad : {"exemple", ".exemple.fr", "exemple.fr."})
        EXPECT_TRUE(url.check(QString::fromLatin1(bad))) << bad;
}

TEST(Fields, ValidationWaitsForTheFieldToBeLeft)
{
    auto window = test::fenetreAccueil();
    auto *form = new QWidget(window.get());
    auto *v = new QVBoxLayout(form);
    auto *scope = new BrivoFormulaire(form);
    auto *mail = new BrivoField({.label = "E-mail",
                                 .help = "Pour les confirmations.",
                                 .validation = &BrivoValidation::email(),
                                 .required = true});
    auto *other = new BrivoField({.label = "Nom"});
    v->addWidget(mail);
    v->addWidget(other);
    form->resize(400, 300);
    form->show();
    test::pumpEvents();
    EXPECT_FALSE(scope->valid()) << "a required empty field";

    auto *edit = static_cast<QLineEdit *>(mail->input());
    edit->setFocus();
    test::typeText(edit, "camille@");
    EXPECT_FALSE(mail->validationMessage()) << "nothing shown while typing";
    EXPECT_EQ(mail->shownUnder(), QStringLiteral("Pour les confirmations."));
    other->input()->setFocus();  // leaving the field
    ASSERT_TRUE(mail->validationMessage());
    EXPECT_TRUE(
        mail->shownUnder().startsWith(QStringLiteral("Écris une adresse complète, par exemple ")));
    edit->setFocus();
    test::typeText(edit, "exemple.fr");
    EXPECT_FALSE(mail->validationMessage()) << "a shown error follows each keystroke";
    test::pumpEvents();
    EXPECT_TRUE(scope->valid());

    mail->setError(QStringLiteral("Adresse déjà utilisée."));
    EXPECT_EQ(mail->shownUnder(), QStringLiteral("Adresse déjà utilisée."))
        << "the caller's error hides the help";

    // Ten edits in one frame: one recomputation.
    const int before = scope->recomputations();
    for (int i = 0; i < 10; ++i)
        mail->setText(QStringLiteral("   "));
    test::pumpEvents();
    EXPECT_EQ(scope->recomputations(), before + 1);
    EXPECT_FALSE(scope->valid()) << "only spaces is not filled";
    EXPECT_FALSE(mail->validationMessage()) << "and shows no message";
}

TEST(Fields, GrowthAndClearButton)
{
    EXPECT_FALSE(BrivoField({}).grows());
    EXPECT_TRUE(BrivoField({.minLines = 1, .maxLines = 5}).grows());
    EXPECT_TRUE(BrivoField({.minLines = 3, .maxLines = std::nullopt}).grows());
    EXPECT_FALSE(BrivoField({.obscure = true, .minLines = 3}).grows());

    QString reported = QStringLiteral("x");
    BrivoField search(
        {.onChanged = [&reported](const QString &t) { reported = t; }, .prefix = new QWidget});
    search.show();
    ASSERT_NE(search.clearButton(), nullptr);
    EXPECT_FALSE(search.clearButton()->isVisible());
    test::typeText(search.input(), "vis");
    EXPECT_TRUE(search.clearButton()->isVisible());
    test::click(search.clearButton());
    EXPECT_EQ(search.text(), QString());
    EXPECT_EQ(reported, QString());
    EXPECT_FALSE(search.clearButton()->isVisible());
}

TEST(Fields, SelectAndChoiceSheet)
{
    auto window = test::fenetreAccueil(QSize(720, 560));
    std::optional<Json> changed;
    std::vector<BrivoOption> options = {{Json(nullptr), "—"},
                                        {Json("actif"), "Actif", "Visible dans la boutique."},
                                        {Json("archive"), "Archivé"}};
    BrivoSelect disabled({.label = "Statut",
                          .placeholder = "Choisir un statut",
                          .value = Json("inconnu"),
                          .options = options});
    EXPECT_TRUE(disabled.showsPlaceholder());
    EXPECT_EQ(disabled.shownText(), QStringLiteral("Choisir un statut"));
    disabled.ouvrir();
    test::pumpEvents();
    EXPECT_EQ(window->findChild<BrivoLigne *>(), nullptr) << "no on-changed: it does not open";

    auto *select = new BrivoSelect({.label = "Statut",
                                    .value = Json("actif"),
                                    .options = options,
                                    .onChanged = [&changed](const Json &v) { changed = v; }});
    select->setParent(window.get());
    select->setGeometry(20, 20, 300, 80);
    select->show();
    select->ouvrir();
    ASSERT_TRUE(
        test::waitUntil([&window]() { return window->findChildren<BrivoLigne *>().size() == 3; }));
    test::pumpEvents();
    for (OverlaySheet *sheet : window->findChildren<OverlaySheet *>())
        sheet->finishTransition();
    test::pumpEvents();
    test::saveScreenshot(window.get(), QStringLiteral("choix_statut"));
    const auto rows = window->findChildren<BrivoLigne *>();
    BrivoLigne *archive = nullptr;
    int checked = 0;
    for (BrivoLigne *row : rows) {
        if (row->titleLabel()->text() == QStringLiteral("Archivé"))
            archive = row;
        if (row->findChild<QWidget *>() && row->findChildren<QWidget *>().size() > 0)
            for (QWidget *w : row->findChildren<QWidget *>())
                checked += w->accessibleName() == QStringLiteral("Choisi") ? 1 : 0;
    }
    EXPECT_EQ(checked, 1);
    ASSERT_NE(archive, nullptr);
    test::click(archive->findChild<BrivoPressable *>());
    ASSERT_TRUE(test::waitUntil([&changed]() { return changed.has_value(); }));
    EXPECT_EQ(*changed, "archive");
}

TEST(Fields, AutofocusWaitsForTheSheetToStandInPlace)
{
    // Alone in the sheet the field takes the focus once the sheet has dropped into place; it
    // never takes it from another field that the user already typed in.
    for (const bool autreChamp : {false, true}) {
        auto window = test::fenetreAccueil(QSize(720, 560));
        HorlogeAnimations horloge;
        launch(
            window.get(), ouvrirFeuille(window.get(), [autreChamp](BrivoSheet &) -> QWidget * {
                auto *column = new QWidget;
                auto *v = new QVBoxLayout(column);
                if (autreChamp)
                    v->addWidget(new QLineEdit);
                v->addWidget(new BrivoField({.label = QStringLiteral("Nom"), .autofocus = true}));
                return column;
            }));
        test::pumpEvents();
        auto *sheet = window->findChild<OverlaySheet *>();
        ASSERT_NE(sheet, nullptr);
        auto *field = sheet->findChild<BrivoField *>();
        QLineEdit *autre = nullptr;
        for (QLineEdit *e : sheet->findChildren<QLineEdit *>())
            if (e != field->input())
                autre = e;
        ASSERT_EQ(autre != nullptr, autreChamp);
        if (autre)
            autre->setFocus();
        horloge.avancer(200);
        ASSERT_TRUE(sheet->isEntering());
        EXPECT_NE(window->focusWidget(), field->input()) << "not while the sheet still moves";
        horloge.avancer(400);
        ASSERT_FALSE(sheet->isEntering());
        EXPECT_EQ(window->focusWidget(),
                  autreChamp ? static_cast<QWidget *>(autre) : field->input());
    }
}

TEST(Fields, SelectShowsTheSelectedOptionsPicture)
{
    auto window = test::fenetreAccueil(QSize(360, 200));
    const std::vector<BrivoOption> options = {
        {Json("fr"), "France", {}, []() -> QWidget * { return new Pastille; }},
        {Json("autre"), "Autre"}};
    auto *select = new BrivoSelect(
        {.label = "Pays", .value = Json("fr"), .options = options, .onChanged = [](const Json &) {
         }});
    select->setParent(window.get());
    select->setGeometry(20, 20, 320, select->sizeHint().height());
    select->show();
    test::pumpEvents();
    ASSERT_NE(select->shownLeading(), nullptr);
    EXPECT_EQ(select->shownLeading()->objectName(), QStringLiteral("pastille"));
    EXPECT_TRUE(select->shownLeading()->isVisible());
    // In the box, 14 points in, centred on the box below the label.
    const QRect picture = select->shownLeading()->geometry();
    EXPECT_EQ(picture.left(), 14);
    EXPECT_EQ(picture.size(), QSize(20, 20));
    EXPECT_GT(picture.top(), 20);
    EXPECT_LT(picture.bottom(), select->height() - 5);
    test::saveScreenshot(window.get(), QStringLiteral("choix_avec_image"));

    // An option without a picture shows none; coming back builds it again.
    select->setValue(Json("autre"));
    EXPECT_EQ(select->shownLeading(), nullptr);
    EXPECT_EQ(select->findChild<QWidget *>(QStringLiteral("pastille")), nullptr);
    select->setValue(Json("fr"));
    EXPECT_NE(select->shownLeading(), nullptr);
}

}  // namespace
}  // namespace brivo
