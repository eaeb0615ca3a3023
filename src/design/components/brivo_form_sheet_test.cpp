// The form sheet built from the stand-in's OPTIONS schema, over real HTTP: the bodies a
// create and an edit send, and the server's field errors shown beside their fields.

#include "design/components/brivo_form_sheet.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_field.h"
#include "design/components/brivo_select.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_toast.h"
#include "design/kit/list_stand_in_test_support.h"
#include "design/kit/window_root.h"
#include "design/kit/window_root_test_support.h"

#include <QLineEdit>

#include <QPlainTextEdit>
#include <ctime>

namespace brivo {
namespace {

using test::waitUntil;

class FormSheetTest : public test::ListStandInFixture {
protected:
    std::unique_ptr<WindowRoot> window;
    std::shared_ptr<std::optional<std::optional<Json>>> result =
        std::make_shared<std::optional<std::optional<Json>>>();
    QCoro::Task<> running;
    BrivoSchemaForm *form = nullptr;

    void TearDown() override
    {
        window.reset();
        test::pumpEvents();
        ListStandInFixture::TearDown();
    }

    BrivoFormSheetOptions options()
    {
        BrivoFormSheetOptions o;
        o.resource = kArticles;
        o.title = QStringLiteral("Nouvel article");
        o.fields = {"nom",
                    "reference",
                    "inconnu",
                    "description",
                    "email_fournisseur",
                    "site",
                    "quantite",
                    "prix",
                    "statut",
                    "priorite",
                    "suivi",
                    "date_arrivee",
                    "prochaine_livraison",
                    "fournisseur",
                    "code_interne"};
        o.hints["prix"].euros = true;
        o.hints["fournisseur"].reference = BrivoRef{QStringLiteral("inventory/articles"),
                                                    [](const Json &r) { return asText(r["nom"]); },
                                                    {}};
        return o;
    }

    void open(BrivoFormSheetOptions o)
    {
        // As in the application: the theme's style sheet is installed.
        BrivoTheme::instance().setTokens(BrivoTokens::fallback(Brightness::Light));
        window = test::fenetreAccueil(QSize(900, 900));
        running = [](QWidget *context, BrivoFormSheetOptions opts,
                     std::shared_ptr<std::optional<std::optional<Json>>> out) -> QCoro::Task<> {
            std::optional<Json> r = co_await showBrivoFormSheet(context, std::move(opts));
            out->emplace(std::move(r));
        }(window.get(), std::move(o), result);
        ASSERT_TRUE(waitUntil([this]() {
            form = window->findChild<BrivoSchemaForm *>();
            return form && form->etat() != BrivoSchemaForm::Etat::Chargement;
        }));
        test::pumpEvents();
    }
    void type(const QString &key, const QString &text)
    {
        BrivoField *f = form->field(key);
        ASSERT_NE(f, nullptr) << key.toStdString();
        f->setText(text);
    }
    Json lastBody(const std::string &method)
    {
        const auto sent = logged("/api/v1/inventory/articles/", method);
        return sent.empty() ? Json() : sent.back()["body"];
    }
    void save()
    {
        test::pumpEvents();
        ASSERT_TRUE(form->saveButton()->isActive());
        test::click(form->saveButton());
    }
};

TEST_F(FormSheetTest, CreateSendsTheBodyTheSchemaDescribes)
{
    BrivoFormSheetOptions o = options();
    o.fields.removeAll(QStringLiteral("fournisseur"));
    o.fixed = {{"fournisseur", 3}, {"suivi", true}};  // a visible field replaces a fixed value
    open(o);
    ASSERT_EQ(form->etat(), BrivoSchemaForm::Etat::Pret);
    EXPECT_EQ(form->visibleKeys(),
              (QStringList{"nom", "reference", "description", "email_fournisseur", "site",
                           "quantite", "prix", "statut", "priorite", "suivi", "date_arrivee",
                           "prochaine_livraison"}));
    EXPECT_EQ(form->saveButton()->state().label, QStringLiteral("Créer"));
    EXPECT_NE(form->field("description")->input()->metaObject()->className(),
              QByteArray("QLineEdit"))
        << "a description without a maximum length is multi-line";
    EXPECT_EQ(form->select("statut")->shownText(), QString());
    EXPECT_FALSE(form->saveButton()->isActive()) << "required name and priority are empty";

    type("nom", QStringLiteral("  Vis inox A2  "));
    type("reference", QStringLiteral("ART-NEUF-1"));
    type("quantite", QStringLiteral("12a"));
    type("prix", QStringLiteral("1\u202F234,5"));  // narrow no-break space between thousands
    form->setValue("statut", Json(nullptr));       // "—"
    form->setValue("priorite", 3);
    save();
    ASSERT_TRUE(waitUntil([this]() { return result->has_value(); }));

    const Json expected = {{"fournisseur", 3},
                           {"suivi", nullptr},
                           {"nom", "Vis inox A2"},
                           {"reference", "ART-NEUF-1"},
                           {"description", ""},
                           {"email_fournisseur", ""},
                           {"site", ""},
                           {"quantite", nullptr},
                           {"prix", "1234.5"},
                           {"statut", nullptr},
                           {"priorite", 3},
                           {"date_arrivee", nullptr},
                           {"prochaine_livraison", nullptr}};
    const Json sent = lastBody("POST");
    EXPECT_EQ(sent, expected) << sent.dump(1);
    ASSERT_TRUE(result->value().has_value());
    EXPECT_EQ((*result->value())["id"], 5001);
    EXPECT_EQ((*result->value())["prix"], "1234.5");
}

TEST_F(FormSheetTest, ServerFieldErrorsShowBesideTheirFields)
{
    open(options());
    type("nom", QStringLiteral("Équerre renforcée"));
    type("reference", QStringLiteral("ART-00001"));  // already taken
    type("email_fournisseur", QStringLiteral("achats@fournisseur"));
    form->setValue("priorite", 2);
    save();
    ASSERT_TRUE(
        waitUntil([this]() { return !form->saving() && !form->errorText("reference").isEmpty(); }));
    EXPECT_EQ(form->errorText("reference"), QStringLiteral("Cette référence existe déjà."));
    EXPECT_EQ(form->errorText("email_fournisseur"),
              QStringLiteral("Saisis une adresse e-mail valide."));
    EXPECT_EQ(form->errorText("nom"), QString());
    EXPECT_FALSE(result->has_value()) << "the sheet stays open";
    EXPECT_EQ(form->field("reference")->text(), QStringLiteral("ART-00001"))
        << "the typed values stay";
    auto *toast = window->findChild<BrivoToast *>();
    ASSERT_NE(toast, nullptr);
    EXPECT_FALSE(toast->message().isEmpty());
    test::saveScreenshot(window.get(), QStringLiteral("formulaire_erreurs_serveur"));

    // Fixing the reference saves.
    type("reference", QStringLiteral("ART-EQ-77"));
    type("email_fournisseur", QStringLiteral("achats@fournisseur.fr"));
    save();
    ASSERT_TRUE(waitUntil([this]() { return result->has_value(); }));
    EXPECT_EQ((*result->value())["reference"], "ART-EQ-77");
}

TEST_F(FormSheetTest, EditSendsTextFieldsAndOnlyChangedOtherValues)
{
    const test::HttpResult got =
        service->request("GET", QStringLiteral("/api/v1/inventory/articles/7/"), std::nullopt,
                         {{"Authorization", "Bearer " + service->mintTokens(1).access.toUtf8()}});
    ASSERT_EQ(got.status, 200);
    BrivoFormSheetOptions o = options();
    o.id = QStringLiteral("7");
    o.title = QStringLiteral("Modifier l’article");
    o.initial = got.json;
    o.initial["fournisseur"] = 12;
    o.initial["fournisseur_detail"] = {{"label", "Quincaillerie Martin"}};
    o.initial["date_arrivee"] = "2026-03-02";
    open(o);
    EXPECT_EQ(form->saveButton()->state().label, QStringLiteral("Enregistrer"));
    EXPECT_EQ(form->shownText("fournisseur"), QStringLiteral("Quincaillerie Martin"));
    EXPECT_EQ(form->shownText("date_arrivee"), QStringLiteral("2 mars 2026"));
    EXPECT_EQ(form->select("statut")->shownText(), QStringLiteral("En rupture"));
    EXPECT_FALSE(form->modifie());
    test::saveScreenshot(window.get(), QStringLiteral("formulaire_modification"));

    form->setValue("date_arrivee", Json(nullptr));  // cleared
    EXPECT_TRUE(form->modifie());
    save();
    ASSERT_TRUE(waitUntil([this]() { return result->has_value(); }));
    const Json sent = lastBody("PATCH");
    const Json expected = {{"nom", got.json["nom"]},
                           {"reference", "ART-00007"},
                           {"description", ""},
                           {"email_fournisseur", ""},
                           {"site", ""},
                           {"quantite", 49},
                           {"prix", got.json["prix"]},
                           {"date_arrivee", nullptr}};
    EXPECT_EQ(sent, expected) << sent.dump(1);
    EXPECT_EQ(logged("/api/v1/inventory/articles/7/", "PATCH").size(), 1u);
}

TEST_F(FormSheetTest, SchemaFailureReplacesTheForm)
{
    BrivoFormSheetOptions o = options();
    o.resource = QStringLiteral("inventory/inexistant");
    open(o);
    EXPECT_EQ(form->etat(), BrivoSchemaForm::Etat::Echec);
    EXPECT_FALSE(form->loadErrorText().isEmpty());
    EXPECT_EQ(form->saveButton(), nullptr);
}

// Records kept elsewhere than a REST resource: the form reads and saves through its source.
class MemoryFormSource final : public BrivoFormSource {
public:
    std::vector<bool> described;
    std::vector<std::pair<std::optional<QString>, Json>> saves;
    std::optional<BrivoApiError> refusal;

    QCoro::Task<FieldSchema> describe(bool editing) override
    {
        described.push_back(editing);
        BrivoFieldSpec nom;
        nom.key = QStringLiteral("nom");
        nom.label = QStringLiteral("Nom");
        nom.required = true;
        co_return FieldSchema{{nom.key, nom}};
    }
    QCoro::Task<Json> save(std::optional<QString> id, Json body) override
    {
        saves.emplace_back(id, body);
        if (refusal)
            throw *refusal;
        body["id"] = 9;
        co_return body;
    }
};

TEST_F(FormSheetTest, AnotherSourceFeedsAndReceivesTheForm)
{
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "edit" : "create");
        auto source = std::make_shared<MemoryFormSource>();
        source->refusal = BrivoApiError(400, QStringLiteral("invalide"), QStringLiteral("Refusé"),
                                        {{QStringLiteral("nom"), {QStringLiteral("Déjà pris.")}}});
        BrivoFormSheetOptions o;
        o.fields = {"nom"};
        o.source = source;
        if (editing) {
            o.id = QStringLiteral("4");
            o.initial = {{"nom", "Atelier"}};
        }
        *result = std::nullopt;
        open(o);
        ASSERT_EQ(form->etat(), BrivoSchemaForm::Etat::Pret);
        EXPECT_EQ(source->described, std::vector<bool>{editing});
        type("nom", QStringLiteral("Atelier Nord"));
        save();
        ASSERT_TRUE(waitUntil([&]() { return source->saves.size() == 1 && !form->saving(); }));
        EXPECT_EQ(form->errorText("nom"), QStringLiteral("Déjà pris."));
        source->refusal.reset();
        save();
        ASSERT_TRUE(waitUntil([this]() { return result->has_value(); }));
        ASSERT_EQ(source->saves.size(), 2u);
        EXPECT_EQ(source->saves[1].first, o.id);
        EXPECT_EQ(source->saves[1].second, (Json{{"nom", "Atelier Nord"}}));
        ASSERT_TRUE(result->value().has_value());
        EXPECT_EQ((*result->value())["id"], 9);
        EXPECT_TRUE(logged("/api/v1/", "").empty()) << "nothing went to the service";
        window.reset();
        test::pumpEvents();
    }
}

TEST(FormSheetKeys, DatesAreStoredAsDaysOrUtcMoments)
{
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Paris");
    tzset();
    const QDate may5(2026, 5, 5);
    EXPECT_EQ(BrivoSchemaForm::texteDate(may5, QTime(14, 30), true),
              QStringLiteral("2026-05-05T12:30:00Z"));
    EXPECT_EQ(BrivoSchemaForm::texteDate(may5, std::nullopt, true),
              QStringLiteral("2026-05-04T22:00:00Z"))
        << "a dismissed time keeps the day at midnight";
    EXPECT_EQ(BrivoSchemaForm::texteDate(QDate(2026, 1, 5), QTime(14, 30), true),
              QStringLiteral("2026-01-05T13:30:00Z"));
    EXPECT_EQ(BrivoSchemaForm::texteDate(may5, QTime(14, 30), false), QStringLiteral("2026-05-05"));
    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    tzset();
}

TEST(FormSheetKeys, LongKeys)
{
    for (const char *key :
         {"description", "internal_notes", "html_body", "commentaire_client", "texte"})
        EXPECT_TRUE(BrivoSchemaForm::looksLong(QString::fromLatin1(key))) << key;
    for (const char *key : {"nom", "email", "reference"})
        EXPECT_FALSE(BrivoSchemaForm::looksLong(QString::fromLatin1(key))) << key;
}

}  // namespace
}  // namespace brivo
