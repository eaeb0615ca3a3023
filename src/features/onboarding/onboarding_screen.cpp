#include "features/onboarding/onboarding_screen.h"

#include "features/onboarding/rangee_onboarding.h"

#include "core/api/api_client.h"
#include "design/components/brivo_annulable.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"
#include "features/contrat/navigation_app.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace brivo::onboarding {

namespace {

const QString kChemin = QStringLiteral("/api/v1/demarrage/");

QString texte(const Json &o, const char *cle)
{
    if (!o.is_object())
        return {};
    const auto it = o.find(cle);
    if (it == o.end() || it->is_null())
        return {};
    return it->is_string() ? qs(it->get<std::string>()) : qs(it->dump());
}

double nombre(const Json &o, const char *cle)
{
    const auto it = o.is_object() ? o.find(cle) : o.end();
    return it != o.end() && it->is_number() ? it->get<double>() : 0.0;
}

bool vrai(const Json &o, const char *cle)
{
    const auto it = o.is_object() ? o.find(cle) : o.end();
    return it != o.end() && it->is_boolean() && it->get<bool>();
}

Json etapes(const Json &payload)
{
    const auto it = payload.is_object() ? payload.find("etapes") : payload.end();
    Json out = Json::array();
    if (it != payload.end() && it->is_array())
        for (const Json &e : *it)
            out.push_back(e.is_object() ? e : Json::object());
    return out;
}

// A thin pill bar filled to a share.
class Barre final : public QWidget {
public:
    explicit Barre(double part, QWidget *parent = nullptr) : QWidget(parent), part_(part)
    {
        setFixedHeight(8);
        setObjectName(QStringLiteral("barre-avancement"));
    }
    void setPart(double part)
    {
        part_ = part;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(t.fill));
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        p.setBrush(QColor(t.brand));
        p.drawRoundedRect(QRectF(0, 0, width() * std::clamp(part_, 0.0, 1.0), 8), 4, 4);
    }

private:
    double part_;
};

// A card surface around a column.
class Carte final : public QWidget {
public:
    explicit Carte(QWidget *parent = nullptr) : QWidget(parent)
    {
        colonne = new QVBoxLayout(this);
        colonne->setContentsMargins(18, 16, 18, 16);
        colonne->setSpacing(8);
    }
    QVBoxLayout *colonne;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(t.line), t.hairline()));
        p.setBrush(QColor(t.surface));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    }
};

}  // namespace

OnboardingScreen::OnboardingScreen(OuvrirModule onOpenModule, QWidget *parent)
    : QWidget(parent), onOpenModule_(std::move(onOpenModule))
{
    setObjectName(QStringLiteral("OnboardingScreen"));
    auto *racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    contenu_ = new QWidget;
    auto *col = new QVBoxLayout(contenu_);
    // The page's column can reach the window's edges on a narrow window.
    col->setContentsMargins(16, 0, 16, 16);
    col->setSpacing(16);
    animationBarre_.setEasingCurve(BrivoMotion::standardCurve());
    connect(&animationBarre_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        partAffichee_ = v.toDouble();
        if (auto *b = static_cast<Barre *>(barre_.data()))
            b->setPart(*partAffichee_);
    });
    poserPage();
    reconstruire();
    recharger();
}

void OnboardingScreen::poserPage()
{
    // The page is made again around the same content when its width class changes: its
    // maximum width is fixed when it is built.
    if (page_) {
        contenu_->setParent(nullptr);
        page_->hide();
        page_->deleteLater();
    }
    BrivoPage::Options o;
    o.title = QStringLiteral("Premiers pas");
    o.maxWidth = large_ ? 1040 : 720;
    o.sections = {contenu_};
    // The refresh command (and its shortcut) stands for the pull of a touch screen.
    o.onRefresh = [this]() { recharger(); };
    page_ = new BrivoPage(std::move(o));
    layout()->addWidget(page_);
    contenu_->show();
}

bool OnboardingScreen::event(QEvent *event)
{
    // Back in the foreground: a step finished in the browser shows as done.
    if (event->type() == QEvent::WindowActivate && payload_)
        recharger();
    return QWidget::event(event);
}

void OnboardingScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool large = width() >= kLargeur;
    if (large != large_) {
        large_ = large;
        poserPage();
        reconstruire();
    }
}

QCoro::Task<void> OnboardingScreen::lireStyle()
{
    QPointer<OnboardingScreen> self(this);
    const bool choisi = co_await styleDejaChoisi();
    if (!self || choisi == styleChoisi_)
        co_return;
    styleChoisi_ = choisi;
    reconstruire();
}

void OnboardingScreen::choisirApparence()
{
    launch(this, [](QPointer<OnboardingScreen> self) -> QCoro::Task<void> {
        QPointer<QWidget> contexte = self.data();
        co_await choisirStyle(contexte);
        if (!self)
            co_return;
        self->styleChoisi_ = true;
        self->reconstruire();
    }(this));
}

void OnboardingScreen::animerBarre(double cible)
{
    animationBarre_.stop();
    const int duree = BrivoMotion::of(kBarreMs);
    // First shown: it grows from nothing; afterwards it moves from where it stands.
    const double depart = partAffichee_.value_or(0.0);
    if (duree <= 0 || depart == cible) {
        partAffichee_ = cible;
        if (auto *b = static_cast<Barre *>(barre_.data()))
            b->setPart(cible);
        return;
    }
    partAffichee_ = depart;
    animationBarre_.setDuration(duree);
    animationBarre_.setStartValue(depart);
    animationBarre_.setEndValue(cible);
    animationBarre_.start();
}

void OnboardingScreen::recharger()
{
    launch(this, lireStyle());
    launch(this, charger());
}

QCoro::Task<void> OnboardingScreen::charger()
{
    ScreenGuard guard(this);
    const int generation = ++generation_;
    std::optional<BrivoApiError> erreur;
    std::optional<Json> reponse;
    try {
        std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
        if (!client)
            throw std::runtime_error("aucun serveur actif");
        QString chemin = kChemin;
        const HttpResponse r = co_await guard(client->get(std::move(chemin)));
        reponse = r.json.value_or(Json::object());
    } catch (const ScreenGone &) {
        throw;
    } catch (...) {
        erreur = BrivoApiError::from(std::current_exception());
    }
    if (generation != generation_)
        co_return;
    if (reponse) {
        payload_ = reponse->is_object() ? *reponse : Json::object();
        erreur_.reset();
    } else {
        erreur_ = erreur;
    }
    reconstruire();
}

void OnboardingScreen::ouvrir(const Json &step) { launch(this, ouvrirPuisRecharger(step)); }

QCoro::Task<void> OnboardingScreen::ouvrirPuisRecharger(Json step)
{
    ScreenGuard guard(this);
    co_await guard(openStep(this, std::move(step), onOpenModule_));
    recharger();
}

void OnboardingScreen::renoncer() { launch(this, renoncerTache()); }

QCoro::Task<void> OnboardingScreen::renoncerTache()
{
    ScreenGuard guard(this);
    const auto poster = [](QString chemin) -> QCoro::Task<> {
        std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
        Json corps = Json::object();
        co_await client->post(std::move(chemin), std::move(corps));
    };
    const bool ok = co_await guard(BrivoAnnulable::executer(
        this, [poster]() { return poster(QStringLiteral("/api/v1/demarrage/reprendre/")); },
        [poster]() { return poster(QStringLiteral("/api/v1/demarrage/renoncer/")); },
        QStringLiteral("le masquage du parcours"),
        QStringLiteral("Parcours masqué. Il reste dans l’aide.")));
    if (ok)
        NavigationApp::pop();
}

std::optional<Json> OnboardingScreen::courante(const Json &payload)
{
    const QString cle = texte(payload, "courante");
    for (const Json &e : etapes(payload))
        if (!cle.isEmpty() && texte(e, "cle") == cle)
            return e;
    return std::nullopt;
}

QString OnboardingScreen::libelleAvancement(const Json &payload)
{
    const QString s = nombre(payload, "faites") > 1 ? QStringLiteral("s") : QString();
    return vrai(payload, "terminee")
               ? QStringLiteral("Tout est en place.")
               : QStringLiteral("étape") + s + QStringLiteral(" franchie") + s;
}

QString OnboardingScreen::symbole(const QString &cle)
{
    // The icon table's nearest pictures of each step.
    static const QHash<QString, QString> symboles = {
        {QStringLiteral("chiffrement"), QStringLiteral("coffre_fort")},
        {QStringLiteral("identite"), QStringLiteral("website")},
        {QStringLiteral("equipe"), QStringLiteral("users")},
        {QStringLiteral("premier_objet"), QStringLiteral("invite")},
        {QStringLiteral("encaissement"), QStringLiteral("billing")},
        {QStringLiteral("expediteur"), QStringLiteral("mail")},
        {QStringLiteral("cle_api"), QStringLiteral("developer")},
        {QStringLiteral("photo"), QStringLiteral("contacts")},
        {QStringLiteral("telephone"), QStringLiteral("device")},
        {QStringLiteral("style"), QStringLiteral("settings")},
    };
    return symboles.value(cle, QStringLiteral("label"));
}

QString OnboardingScreen::resume(const Json &payload)
{
    const int faites = int(nombre(payload, "faites"));
    const int total = int(nombre(payload, "total"));
    const QString mots = libelleAvancement(payload);
    const long pourcent = std::lround(nombre(payload, "pourcent"));
    return QString::number(faites) + QStringLiteral(" / ") + QString::number(total)
           + QLatin1Char(' ') + mots + QLatin1Char(' ') + QString::number(pourcent)
           + QStringLiteral(" %");
}

void OnboardingScreen::reconstruire()
{
    auto *c = static_cast<QVBoxLayout *>(contenu_->layout());
    while (QLayoutItem *item = c->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    construire(c);
}

void OnboardingScreen::construire(QVBoxLayout *c)
{
    gauche_ = nullptr;
    barre_ = nullptr;
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    if (!payload_ && !erreur_) {
        c->addWidget(BrivoSquelette::liste(6));
        return;
    }
    if (!payload_) {
        c->addWidget(brivoErrorState(erreur_->display(), [this]() { recharger(); }));
        return;
    }
    const Json &p = *payload_;
    const Json liste = etapes(p);
    if (liste.empty()) {
        c->addWidget(new BrivoEmptyState(
            {.title = QStringLiteral("Rien à faire"),
             .message = QStringLiteral("Aucune étape n’est proposée dans ton espace Brivo "
                                       "DAV.")}));
        return;
    }
    // Wide: progress and the current step in a column of their own, the list beside them.
    QVBoxLayout *tete = c;
    QVBoxLayout *suite = c;
    if (large_) {
        auto *deux = new QWidget;
        auto *h = new QHBoxLayout(deux);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(24);
        gauche_ = new QWidget;
        gauche_->setObjectName(QStringLiteral("colonne-avancement"));
        gauche_->setFixedWidth(kColonne);
        tete = new QVBoxLayout(gauche_);
        tete->setContentsMargins(0, 0, 0, 0);
        tete->setSpacing(16);
        auto *droite = new QWidget;
        suite = new QVBoxLayout(droite);
        suite->setContentsMargins(0, 0, 0, 0);
        suite->setSpacing(16);
        h->addWidget(gauche_, 0, Qt::AlignTop);
        h->addWidget(droite, 1, Qt::AlignTop);
        c->addWidget(deux);
    }

    auto *avancement = new Carte;
    {
        // "2 / 6" in figures, the wording, then the rounded share in the accent colour.
        auto *ligne = new QWidget;
        ligne->setAccessibleName(resume(p));
        auto *h = new QHBoxLayout(ligne);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addWidget(
            new BrivoTextLabel(QString::number(int(nombre(p, "faites"))) + QStringLiteral(" / ")
                                   + QString::number(int(nombre(p, "total"))),
                               type.number(1.5, t.text)),
            0, Qt::AlignBaseline);
        h->addWidget(new BrivoTextLabel(libelleAvancement(p), type.body(t.text2)), 1,
                     Qt::AlignBaseline);
        h->addWidget(new BrivoTextLabel(
                         QString::number(std::lround(nombre(p, "pourcent"))) + QStringLiteral(" %"),
                         type.body(t.brandText, 1.0, 700)),
                     0, Qt::AlignBaseline);
        avancement->colonne->addWidget(ligne);
    }
    auto *barre = new Barre(partAffichee_.value_or(0.0));
    barre_ = barre;
    avancement->colonne->addWidget(barre);
    tete->addWidget(avancement);
    animerBarre(std::clamp(nombre(p, "pourcent") / 100.0, 0.0, 1.0));

    if (const std::optional<Json> e = this->courante(p)) {
        auto *courante = new Carte;
        courante->colonne->addWidget(new BrivoTextLabel(QStringLiteral("Étape ") + texte(*e, "rang")
                                                            + QStringLiteral(" sur ")
                                                            + texte(*e, "sur"),
                                                        type.body(t.text2, 0.8, 700), 1));
        {
            auto *titre = new QWidget;
            auto *h = new QHBoxLayout(titre);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(10);
            h->addWidget(new BrivoIcon(symbole(texte(*e, "cle")), 26, t.brand), 0, Qt::AlignTop);
            h->addWidget(new BrivoTextLabel(texte(*e, "titre"), type.display(1.4), 2), 1);
            courante->colonne->addWidget(titre);
        }
        courante->colonne->addWidget(
            new BrivoTextLabel(texte(*e, "pourquoi"), type.body(t.text2), 4));
        const auto choix = e->find("choix");
        if (choix != e->end() && choix->is_array() && !choix->empty()) {
            courante->colonne->addWidget(new BrivoTextLabel(
                QStringLiteral("Que veux-tu faire d’abord ?"), type.body(t.text, 0.95, 700), 1));
            auto *rangee = new QWidget;
            auto *h = new QHBoxLayout(rangee);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(8);
            for (const Json &ch : *choix) {
                Json copie = ch.is_object() ? ch : Json::object();
                copie["titre"] = copie.value("libelle", std::string());
                h->addWidget(new BrivoButton(
                    {.label = texte(ch, "libelle"), .variant = BrivoButtonVariant::Secondary},
                    [this, copie]() { ouvrir(copie); }));
            }
            h->addStretch(1);
            courante->colonne->addWidget(rangee);
        } else {
            const QString cta = texte(*e, "cta");
            const Json etape = *e;
            courante->colonne->addWidget(new BrivoButton(
                {.label =
                     (cta.isEmpty() ? QStringLiteral("Commencer") : cta) + QStringLiteral(" →"),
                 .variant = BrivoButtonVariant::Primary,
                 .size = BrivoButtonSize::Lg,
                 .expand = true},
                [this, etape]() { ouvrir(etape); }));
        }
        tete->addWidget(courante);
    } else {
        tete->addWidget(
            new BrivoAlert(QStringLiteral("Ton espace Brivo DAV est prêt. Bon travail !"),
                           BrivoTone::Success, QStringLiteral("Toutes les étapes sont franchies")));
    }

    suite->addWidget(new BrivoTextLabel(QStringLiteral("Le parcours"), type.eyebrow(), 1));
    const QString cleCourante = texte(p, "courante");
    bool styleDansLaListe = false;
    for (const Json &e : liste) {
        styleDansLaListe = styleDansLaListe || texte(e, "cle") == QLatin1String("style");
        const bool faite = vrai(e, "faite");
        const bool estCourante = texte(e, "cle") == cleCourante;
        suite->addWidget(new RangeeEtape(faite         ? RangeeEtape::Marque::faite
                                         : estCourante ? RangeeEtape::Marque::courante
                                                       : RangeeEtape::Marque::autre,
                                         texte(e, "rang"), texte(e, "titre"),
                                         faite ? QStringLiteral("Fait") : texte(e, "pourquoi"),
                                         !faite, [this, e]() { ouvrir(e); }));
    }
    if (!styleDansLaListe) {
        suite->addWidget(new BrivoTextLabel(QStringLiteral("Sur ce Mac"), type.eyebrow(), 1));
        auto *apparence = new RangeeEtape(
            styleChoisi_ ? RangeeEtape::Marque::faite : RangeeEtape::Marque::apparence,
            QStringLiteral("◐"), QStringLiteral("Choisir ton apparence"),
            styleChoisi_ ? QStringLiteral("Fait — modifiable à tout moment")
                         : QStringLiteral("Automatique, clair ou sombre : l’app suit ton appareil "
                                          "si tu ne choisis rien."),
            true, [this]() { choisirApparence(); });
        apparence->setObjectName(QStringLiteral("rangee-apparence"));
        suite->addWidget(apparence);
    }
    if (!vrai(p, "renonce") && !vrai(p, "terminee"))
        suite->addWidget(
            new BrivoButton({.label = QStringLiteral("Ne plus me proposer ce parcours"),
                             .variant = BrivoButtonVariant::Ghost},
                            [this]() { renoncer(); }),
            0, Qt::AlignHCenter);
    c->addStretch(1);
}

}  // namespace brivo::onboarding
