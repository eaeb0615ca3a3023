#include "features/auth/mot_de_passe_oublie_screen.h"

#include "core/api/api_client.h"
#include "core/api/brivo_api_error.h"
#include "core/api/http_types.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_field.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"
#include "features/contrat/navigation_app.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace brivo::auth {

namespace {

const QString kIntroAvant = QStringLiteral("On t’envoie un code à 6 chiffres, valable 15 minutes.");
const QString kIntroApres =
    QStringLiteral("Saisis le code reçu par e-mail, puis choisis ton nouveau mot de passe.");
const QString kEmailRequis = QStringLiteral("Saisis l’adresse e-mail de ton compte.");
const QString kInfoDefaut =
    QStringLiteral("Si un compte existe pour cette adresse, un code vient d’y être envoyé.");
const QString kCodeSix = QStringLiteral("Le code compte 6 chiffres.");
const QString kTropCourt = QStringLiteral("Le mot de passe doit faire au moins 8 caractères.");
const QString kDifferents = QStringLiteral("Les deux mots de passe ne correspondent pas.");
const QString kErreur = QStringLiteral("Une erreur est survenue. Réessaie dans un instant.");
const QString kInjoignable = QStringLiteral(
    "Impossible de joindre ton espace Brivo DAV. Vérifie ta connexion internet, puis "
    "réessaie.");
const QString kChiffres = QStringLiteral(
    "Tes contenus chiffrés (messagerie, Drive, documents) ne sont pas concernés : ils gardent "
    "leur propre mot de passe de chiffrement — que le serveur ne connaît pas —, et ta séquence "
    "d’emojis en cas d’oubli.");

void vider(QWidget *w)
{
    while (QLayoutItem *item = w->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Built outside the coroutines (GCC 12 and literals in initializer lists of a frame).
Json corpsEmail(const QString &email) { return Json{{"email", ss(email)}}; }

Json corpsReinitialisation(const QString &email, const QString &code, const QString &motDePasse)
{
    return Json{{"email", ss(email)}, {"code", ss(code)}, {"new_password", ss(motDePasse)}};
}

}  // namespace

MotDePasseOublieScreen::MotDePasseOublieScreen(QString email, QWidget *parent) : QWidget(parent)
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    auto *corps = new QWidget;
    auto *col = new QVBoxLayout(corps);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);

    intro_ = new BrivoTextLabel(kIntroAvant, type.body(t.text2), 3, corps);
    col->addWidget(intro_);
    BrivoField::Options fe;
    fe.label = QStringLiteral("Adresse e-mail");
    fe.initial = email.trimmed();
    fe.autofocus = email.trimmed().isEmpty();
    fe.validation = &BrivoValidation::email();
    fe.onSubmitted = [this](const QString &) {
        if (!etat_.codeEnvoye)
            envoyerCode();
    };
    email_ = new BrivoField(fe, corps);
    col->addWidget(email_);

    blocInfo_ = new QWidget(corps);
    blocInfo_->setLayout(new QVBoxLayout);
    blocInfo_->layout()->setContentsMargins(0, 0, 0, 0);
    col->addWidget(blocInfo_);

    blocCode_ = new QWidget(corps);
    auto *cc = new QVBoxLayout(blocCode_);
    cc->setContentsMargins(0, 0, 0, 0);
    cc->setSpacing(14);
    BrivoField::Options fc;
    fc.label = QStringLiteral("Code reçu");
    fc.placeholder = QStringLiteral("123456");
    fc.numeric = true;
    code_ = new BrivoField(fc, blocCode_);
    cc->addWidget(code_);
    BrivoField::Options fn;
    fn.label = QStringLiteral("Nouveau mot de passe");
    fn.obscure = true;
    nouveau_ = new BrivoField(fn, blocCode_);
    cc->addWidget(nouveau_);
    BrivoField::Options fk;
    fk.label = QStringLiteral("Confirmation");
    fk.obscure = true;
    fk.onSubmitted = [this](const QString &) { valider(); };
    confirmation_ = new BrivoField(fk, blocCode_);
    cc->addWidget(confirmation_);
    col->addWidget(blocCode_);

    blocErreur_ = new QWidget(corps);
    blocErreur_->setLayout(new QVBoxLayout);
    blocErreur_->layout()->setContentsMargins(0, 0, 0, 0);
    col->addWidget(blocErreur_);

    principal_ = new BrivoButton(
        {.variant = BrivoButtonVariant::Primary, .size = BrivoButtonSize::Lg, .expand = true},
        [this] {
            if (etat_.codeEnvoye)
                valider();
            else
                envoyerCode();
        },
        corps);
    col->addWidget(principal_);
    renvoyer_ = new BrivoButton(
        {.label = QStringLiteral("Renvoyer un code"),
         .variant = BrivoButtonVariant::Ghost,
         .expand = true},
        [this] { envoyerCode(); }, corps);
    col->addWidget(renvoyer_);
    auto *note = new BrivoTextLabel(kChiffres, type.body(t.text3, 0.85), 6, corps);
    col->addWidget(note);

    BrivoPage::Options po;
    po.title = kTitre;
    po.maxWidth = 520;
    po.sections = {corps};
    page_ = new BrivoPage(po, this);
    auto *racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->addWidget(page_);
    appliquer();
}

void MotDePasseOublieScreen::setEtat(const Etat &etat)
{
    if (etat == etat_)
        return;
    etat_ = etat;
    appliquer();
}

void MotDePasseOublieScreen::appliquer()
{
    const BrivoTokens t = BrivoTokens::of(this);
    static_cast<BrivoTextLabel *>(intro_)->setText(etat_.codeEnvoye ? kIntroApres : kIntroAvant);
    vider(blocInfo_);
    if (etat_.information)
        blocInfo_->layout()->addWidget(new BrivoAlert(*etat_.information, BrivoTone::Primary));
    blocInfo_->setVisible(etat_.information.has_value());
    blocCode_->setVisible(etat_.codeEnvoye);
    vider(blocErreur_);
    if (etat_.erreur)
        blocErreur_->layout()->addWidget(new BrivoAlert(*etat_.erreur, BrivoTone::Danger));
    blocErreur_->setVisible(etat_.erreur.has_value());
    BrivoButton::State s = principal_->state();
    s.label = etat_.codeEnvoye ? QStringLiteral("Changer mon mot de passe")
                               : QStringLiteral("Recevoir un code");
    s.brivoIcon = etat_.codeEnvoye ? QString() : QStringLiteral("mail");
    s.icon = etat_.codeEnvoye ? std::optional(BrivoSymbole::Check) : std::nullopt;
    s.loading = etat_.occupe;
    principal_->setState(s);
    renvoyer_->setVisible(etat_.codeEnvoye);
    renvoyer_->setEnabled(!etat_.occupe);
}

QString MotDePasseOublieScreen::message(std::exception_ptr erreur)
{
    std::optional<HttpResponse> reponse;
    try {
        if (erreur)
            std::rethrow_exception(erreur);
    } catch (const HttpError &h) {
        if (!h.response())
            return kInjoignable;
        reponse = h.response();
    } catch (...) {
        return kErreur;
    }
    if (reponse && reponse->json && reponse->json->is_object())
        if (const std::optional<QString> d = textOf(*reponse->json, "detail"))
            return *d;
    return kErreur;
}

void MotDePasseOublieScreen::envoyerCode()
{
    if (etat_.occupe)
        return;
    const QString email = email_->text().trimmed();
    Etat e = etat_;
    if (!email.contains(QLatin1Char('@'))) {
        e.erreur = kEmailRequis;
        setEtat(e);
        return;
    }
    e.occupe = true;
    e.erreur.reset();
    setEtat(e);
    launch(this, demanderCode(email));
}

QCoro::Task<void> MotDePasseOublieScreen::demanderCode(QString email)
{
    ScreenGuard guard(this);
    std::exception_ptr echec;
    std::optional<QString> detail;
    try {
        const std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
        if (!client)
            throw std::runtime_error("aucun client principal");
        const HttpResponse r = co_await guard(client->post(
            QStringLiteral("/accounts/password-forgot/"), HttpBody(corpsEmail(email))));
        if (r.json && r.json->is_object())
            detail = textOf(*r.json, "detail");
    } catch (const ScreenGone &) {
        throw;
    } catch (...) {
        echec = std::current_exception();
    }
    Etat e = etat_;
    e.occupe = false;
    if (echec) {
        e.erreur = message(echec);
    } else {
        e.codeEnvoye = true;
        e.information = detail.value_or(kInfoDefaut);
    }
    const bool premier = !etat_.codeEnvoye && e.codeEnvoye;
    setEtat(e);
    if (premier)
        code_->input()->setFocus(Qt::OtherFocusReason);
}

void MotDePasseOublieScreen::valider()
{
    if (etat_.occupe)
        return;
    const QString code = code_->text().trimmed();
    const QString nouveau = nouveau_->text();
    std::optional<QString> refus;
    if (code.size() != 6)
        refus = kCodeSix;
    else if (nouveau.size() < 8)
        refus = kTropCourt;
    else if (confirmation_->text() != nouveau)
        refus = kDifferents;
    Etat e = etat_;
    if (refus) {
        e.erreur = refus;
        setEtat(e);
        return;
    }
    e.occupe = true;
    e.erreur.reset();
    setEtat(e);
    launch(this, changer(email_->text().trimmed(), code, nouveau));
}

QCoro::Task<void> MotDePasseOublieScreen::changer(QString email, QString code, QString motDePasse)
{
    ScreenGuard guard(this);
    std::exception_ptr echec;
    try {
        const std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
        if (!client)
            throw std::runtime_error("aucun client principal");
        const Json corps = corpsReinitialisation(email, code, motDePasse);
        co_await guard(
            client->post(QStringLiteral("/accounts/password-reset-code/"), HttpBody(corps)));
    } catch (const ScreenGone &) {
        throw;
    } catch (...) {
        echec = std::current_exception();
    }
    if (echec) {
        Etat e = etat_;
        e.occupe = false;
        e.erreur = message(echec);
        setEtat(e);
        co_return;
    }
    BrivoToast::success(NavigationApp::rootContext() ? NavigationApp::rootContext() : this,
                        kSucces);
    Etat e = etat_;
    e.occupe = false;
    setEtat(e);
    NavigationApp::pop(QVariant(email));
}

}  // namespace brivo::auth
