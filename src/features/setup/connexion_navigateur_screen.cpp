#include "features/setup/connexion_navigateur_screen.h"

#include "features/setup/controles/fondu_enchaine.h"

#include "core/api/brivo_api_error.h"
#include "core/crypto/liaison_service.h"
#include "core/storage/app_preferences.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_list_section.h"
#include "design/components/brivo_orb.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"
#include "features/setup/controles/cadre_accueil.h"
#include "features/setup/controles/champ_espace.h"
#include "features/setup/navigateur_systeme.h"
#include "features/setup/saisie_espace.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace brivo::setup {

namespace {

const QString kTitreForm = QStringLiteral("Se connecter avec ton navigateur");
const QString kTexteForm = QStringLiteral(
    "Ton navigateur est déjà connecté à Brivo DAV : il relie cette app en un clic, messagerie "
    "chiffrée comprise, sans retaper ton mot de passe.");
const QString kTitreAttente = QStringLiteral("Termine dans ton navigateur");
const QString kEnAttente = QStringLiteral("En attente de ton navigateur…");
const QString kInfo = QStringLiteral(
    "Pas connecté dans ce navigateur ? Connecte-toi d’abord : la page s’affichera ensuite. Elle "
    "te demande ton mot de passe de chiffrement ? Saisis-le : c’est lui qui transmet ta clé à "
    "cette app.");

struct Etape {
    QString titre, texte;
};
const Etape kEtapes[] = {
    {QStringLiteral("Ton adresse"), QStringLiteral("L’espace auquel relier cette app.")},
    {QStringLiteral("Ton navigateur"),
     QStringLiteral("Ouvre Brivo DAV depuis la page qui s’affiche.")},
    {QStringLiteral("C’est prêt"), QStringLiteral("L’app se connecte, chiffrement compris.")},
};

// The numbered disc of a step: done (a check on the success colour), current (its number on
// the brand colour) or later (muted on a neutral disc).
class Pastille final : public QWidget {
public:
    Pastille(int numero, int etat, QWidget *parent) : QWidget(parent), numero_(numero), etat_(etat)
    {
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrivoColor fond = etat_ < 0 ? t.success : etat_ == 0 ? t.brand : t.fill2;
        const BrivoColor encre = etat_ < 0 ? t.onSuccess : etat_ == 0 ? t.onBrand : t.text3;
        p.setPen(Qt::NoPen);
        p.setBrush(fond.qcolor());
        p.drawEllipse(rect());
        if (etat_ < 0) {
            QPen pen(encre.qcolor(), 2);
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            p.drawPolyline(QPolygonF({QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 8.5)}));
            return;
        }
        QFont f = BrivoType(t).body(encre, 0.85, 700).font();
        p.setFont(f);
        p.setPen(encre.qcolor());
        p.drawText(rect(), Qt::AlignCenter, QString::number(numero_));
    }

private:
    int numero_;
    int etat_;  // -1 done, 0 current, 1 later
};

QWidget *carteEtapes(int courante, QWidget *parent)
{
    const BrivoTokens t = BrivoTokens::of(parent);
    const BrivoType type(t);
    auto *carte = new QWidget;
    auto *col = new QVBoxLayout(carte);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    for (int i = 0; i < 3; ++i) {
        auto *ligne = new QHBoxLayout;
        ligne->setSpacing(12);
        const int etat = i < courante ? -1 : i == courante ? 0 : 1;
        ligne->addWidget(new Pastille(i + 1, etat, carte), 0, Qt::AlignTop);
        auto *textes = new QVBoxLayout;
        textes->setSpacing(2);
        textes->addWidget(new BrivoTextLabel(
            kEtapes[i].titre, type.body(etat == 1 ? t.text3 : t.text, 0.95, etat == 0 ? 700 : 500),
            1, carte));
        textes->addWidget(new BrivoTextLabel(kEtapes[i].texte, type.body(t.text3, 0.85), 2, carte));
        ligne->addLayout(textes, 1);
        col->addLayout(ligne);
    }
    return new BrivoCard({.child = carte}, parent);
}

}  // namespace

QUrl ConnexionNavigateurScreen::pageConnexion(const QString &urlVerifiee)
{
    QString base = urlVerifiee;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + QStringLiteral("/admin/mobile/connect/"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("appareil"), QStringLiteral("mac"));
    url.setQuery(q);
    url.setFragment(QStringLiteral("mc-relier"));
    return url;
}

ConnexionNavigateurScreen::ConnexionNavigateurScreen(QWidget *parent) : QWidget(parent)
{
    auto *racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    CadreAccueil::Options o;
    o.contenu = [this](bool) { return construire(); };
    o.largeurContenu = 460;
    o.compacte = {.cotes = 28, .haut = 24, .bas = 40, .largeurMax = 460, .centree = true};
    cadre_ = new CadreAccueil(o, this);
    cadre_->setRetenir([this] { return occupe_; });
    racine->addWidget(cadre_);
    if (const std::optional<SavedServer> actif = AppPreferences::getActiveServer();
        actif && champ_->text().isEmpty())
        champ_->setText(SaisieEspace::pourChamp(actif->url));
    appliquer();
}

QWidget *ConnexionNavigateurScreen::construire()
{
    // The two views replace each other; a hidden one takes no room.
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    vueFormulaire_ = formulaire();
    vueAttente_ = attente();
    col->addWidget(vueFormulaire_);
    col->addWidget(vueAttente_);
    return w;
}

QWidget *ConnexionNavigateurScreen::formulaire()
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    orbeForm_ = CadreAccueil::orbeEcran(88, false, w);
    col->addWidget(orbeForm_, 0, Qt::AlignHCenter);
    auto *titre = new BrivoTextLabel(kTitreForm, type.display(1.6), 2, w);
    titre->setAlignment(Qt::AlignHCenter);
    col->addWidget(titre);
    auto *texte = new BrivoTextLabel(kTexteForm, type.body(t.text2), 4, w);
    texte->setAlignment(Qt::AlignHCenter);
    col->addWidget(texte);
    champ_ = new ChampEspace({.libelle = QStringLiteral("Ton espace Brivo DAV"),
                              .autofocus = true,
                              .surValidation = [this](const QString &) { ouvrir(); }},
                             w);
    col->addWidget(champ_);
    blocErreur_ = new QWidget(w);
    blocErreur_->setLayout(new QVBoxLayout);
    blocErreur_->layout()->setContentsMargins(0, 0, 0, 0);
    col->addWidget(blocErreur_);
    ouvrir_ = new BrivoButton(
        {.label = QStringLiteral("Continuer dans le navigateur"),
         .variant = BrivoButtonVariant::Primary,
         .size = BrivoButtonSize::Lg,
         .brivoIcon = QStringLiteral("website"),
         .expand = true},
        [this] { ouvrir(); }, w);
    col->addWidget(ouvrir_);
    col->addWidget(carteEtapes(0, w));
    return w;
}

QWidget *ConnexionNavigateurScreen::attente()
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    orbeAttente_ = CadreAccueil::orbeEcran(88, true, w);
    col->addWidget(orbeAttente_, 0, Qt::AlignHCenter);
    auto *titre = new BrivoTextLabel(kTitreAttente, type.display(1.6), 2, w);
    titre->setAlignment(Qt::AlignHCenter);
    col->addWidget(titre);
    auto *texte = new BrivoTextLabel(QString(), type.body(t.text2), 4, w);
    texte->setAlignment(Qt::AlignHCenter);
    texteAttente_ = texte;
    col->addWidget(texte);
    auto *ligne = new QHBoxLayout;
    ligne->addStretch(1);
    auto *spin = new BrivoSpinner(std::nullopt, t.brand, w);
    spin->setFixedSize(16, 16);
    ligne->addWidget(spin);
    ligne->addWidget(new BrivoTextLabel(kEnAttente, type.body(t.text2, 0.9), 1, w));
    ligne->addStretch(1);
    col->addLayout(ligne);
    col->addWidget(carteEtapes(1, w));
    col->addWidget(new BrivoAlert(kInfo, BrivoTone::Primary, {}, {}, nullptr, {}, w));
    rouvrir_ = new BrivoButton(
        {.label = QStringLiteral("Rouvrir la page"),
         .variant = BrivoButtonVariant::Secondary,
         .expand = true},
        [this] { ouvrir(); }, w);
    col->addWidget(rouvrir_);
    changer_ = new BrivoButton(
        {.label = QStringLiteral("Changer d’adresse"),
         .variant = BrivoButtonVariant::Ghost,
         .size = BrivoButtonSize::Sm},
        [this] {
            nom_.reset();
            appliquer();
        },
        w);
    col->addWidget(changer_, 0, Qt::AlignHCenter);
    return w;
}

QString ConnexionNavigateurScreen::texteAttente() const
{
    return QStringLiteral("La page de connexion de ") + nom_.value_or(QString())
           + QStringLiteral(
               " est ouverte. Elle te propose d’ouvrir Brivo DAV : accepte, et cette "
               "app se connecte toute seule.");
}

void ConnexionNavigateurScreen::appliquer()
{
    const bool attente = nom_.has_value();
    const auto montrer = [this, attente]() {
        vueFormulaire_->setVisible(!attente);
        vueAttente_->setVisible(attente);
    };
    if (attente != attenteMontree_) {
        // The two views replace each other with a cross-fade.
        if (!fonduVues_)
            fonduVues_ = new FonduEnchaine(nullptr, kFonduVuesMs, this);
        fonduVues_->setCible(vueFormulaire_->parentWidget());
        fonduVues_->changer(montrer);
        attenteMontree_ = attente;
    } else {
        montrer();
    }
    static_cast<BrivoTextLabel *>(texteAttente_)->setText(texteAttente());
    cadre_->setOccupe(nom_.has_value());
    auto *le = blocErreur_->layout();
    while (QLayoutItem *item = le->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (erreur_)
        le->addWidget(new BrivoAlert(*erreur_, BrivoTone::Danger));
    blocErreur_->setVisible(erreur_.has_value());
    for (BrivoButton *b : {ouvrir_, rouvrir_}) {
        BrivoButton::State s = b->state();
        s.loading = occupe_;
        b->setState(s);
    }
}

void ConnexionNavigateurScreen::ouvrir()
{
    if (champ_->text().trimmed().isEmpty() || occupe_)
        return;
    occupe_ = true;
    erreur_.reset();
    appliquer();
    launch(
        this,
        [](QPointer<ConnexionNavigateurScreen> self, QString adresse) -> QCoro::Task<void> {
            std::optional<QString> refus;
            std::optional<QString> nom;
            std::exception_ptr autre;
            try {
                const InstanceVerifiee instance =
                    co_await LiaisonService::verifierInstance(adresse);
                if (!NavigateurSysteme::ouvrir(pageConnexion(instance.url)))
                    throw RefusLiaison(QStringLiteral("navigateur"), kNavigateurFerme);
                nom = instance.name;
            } catch (const RefusLiaison &r) {
                refus = r.message();
            } catch (...) {
                autre = std::current_exception();
            }
            if (!self)
                co_return;
            self->occupe_ = false;
            if (nom)
                self->nom_ = nom;
            self->erreur_ = refus;
            self->appliquer();
            if (autre)
                std::rethrow_exception(autre);  // the error reporter, without a message here
        }(this, SaisieEspace::url(champ_->text())),
        [](const BrivoApiError &) {});  // reported, without a message of its own
}

}  // namespace brivo::setup
