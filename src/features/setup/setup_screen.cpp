#include "features/setup/setup_screen.h"

#include "core/adresses/server_address.h"
#include "design/components/brivo_avatar.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_field.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_list_section.h"
#include "design/components/brivo_orb.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"
#include "features/contrat/navigation_app.h"
#include "features/setup/controles/cadre_accueil.h"
#include "features/setup/controles/champ_espace.h"
#include "features/setup/navigateur_systeme.h"
#include "features/setup/saisie_espace.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace brivo::setup {

namespace {

const QString kSousTitre = QStringLiteral("Retrouve ton espace Brivo DAV.");
const QString kContinuer = QStringLiteral("Continuer");
const QString kNavigateur = QStringLiteral("Se connecter avec mon navigateur");
const QString kAideNavigateur = QStringLiteral(
    "Ton navigateur, déjà connecté à Brivo DAV, relie cette app en un clic — tes messages "
    "chiffrés compris.");
const QString kCode = QStringLiteral("Avec un code de connexion");
const QString kPasEncore = QStringLiteral("Pas encore d’espace ?");
const QString kDecouvrir = QStringLiteral("Découvrir Brivo DAV");
const QString kDemo = QStringLiteral("Voir une démo");

QString hoteDe(const QString &url)
{
    const QString h = QUrl(url).host();
    return h.isEmpty() ? url : h;
}

// A hairline with an optional word in its middle.
class Separateur final : public QWidget {
public:
    explicit Separateur(QString mot, QWidget *parent = nullptr)
        : QWidget(parent), mot_(std::move(mot))
    {
        setFixedHeight(22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        const BrivoTextStyle style = BrivoType(t).body(t.text3, 0.85);
        p.setFont(style.font());
        const int y = height() / 2;
        const int largeurMot = mot_.isEmpty() ? 0 : p.fontMetrics().horizontalAdvance(mot_) + 24;
        const int gauche = (width() - largeurMot) / 2;
        const QColor ligne = t.line.qcolor();
        p.fillRect(QRectF(0, y, gauche, t.hairline()), ligne);
        p.fillRect(QRectF(gauche + largeurMot, y, width() - gauche - largeurMot, t.hairline()),
                   ligne);
        if (!mot_.isEmpty()) {
            p.setPen(style.color.qcolor());
            p.drawText(QRect(gauche, 0, largeurMot, height()), Qt::AlignCenter, mot_);
        }
    }

private:
    QString mot_;
};

}  // namespace

QList<SavedServer> SetupScreen::espacesConnus(QList<SavedServer> serveurs)
{
    std::stable_sort(
        serveurs.begin(), serveurs.end(),
        [](const SavedServer &a, const SavedServer &b) { return a.addedAt > b.addedAt; });
    return serveurs.mid(0, 3);
}

SetupScreen::SetupScreen(std::optional<QString> message, QWidget *parent)
    : QWidget(parent), message_(std::move(message))
{
    if (message_ && message_->isEmpty())
        message_.reset();
    connus_ = espacesConnus(AppPreferences::getServers());
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    CadreAccueil::Options o;
    o.contenu = [this](bool) { return construire(); };
    o.largeurContenu = 460;
    o.compacte = {.cotes = 24, .haut = 20, .bas = 24, .largeurMax = 420};
    cadre_ = new CadreAccueil(o, this);
    cadre_->setRetenir([this] { return occupe(); });
    col->addWidget(cadre_);
    appliquer();
}

QWidget *SetupScreen::construire()
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);

    if (message_)
        col->addWidget(new BrivoAlert(*message_, BrivoTone::Warning, {}, {}, nullptr, {}, w));
    orbe_ = CadreAccueil::orbeEcran(92, false, w);
    col->addWidget(orbe_, 0, Qt::AlignHCenter);
    auto *titre = new BrivoTextLabel(kTitre, type.display(2.0), 1, w);
    titre->setAlignment(Qt::AlignHCenter);
    col->addWidget(titre);
    auto *sous = new BrivoTextLabel(kSousTitre, type.body(t.text2), 2, w);
    sous->setAlignment(Qt::AlignHCenter);
    col->addWidget(sous);

    blocEspaces_ = new QWidget(w);
    auto *be = new QVBoxLayout(blocEspaces_);
    be->setContentsMargins(0, 4, 0, 4);
    be->setSpacing(8);
    col->addWidget(blocEspaces_);
    blocEspaces_->setVisible(!connus_.isEmpty());
    if (!connus_.isEmpty())
        be->addWidget(new BrivoTextLabel(
            connus_.size() == 1 ? QStringLiteral("Espace") : QStringLiteral("Espaces"),
            type.body(t.text2, 0.85, 600), 1, blocEspaces_));

    champ_ = new ChampEspace({.libelle = connus_.isEmpty() ? QStringLiteral("Ton espace Brivo DAV")
                                                           : QStringLiteral("Un autre espace"),
                              .autofocus = true,
                              .surValidation = [this](const QString &) { continuer(); },
                              .surChangement =
                                  [this](const QString &) {
                                      if (erreur_ || erreurChamp_) {
                                          erreur_.reset();
                                          erreurChamp_ = false;
                                          champ_->setErreur(std::nullopt);
                                          appliquer();
                                      }
                                  }},
                             w);
    col->addWidget(champ_);

    blocErreur_ = new QWidget(w);
    blocErreur_->setLayout(new QVBoxLayout);
    blocErreur_->layout()->setContentsMargins(0, 0, 0, 0);
    col->addWidget(blocErreur_);

    continuer_ = new BrivoButton(
        {.label = kContinuer,
         .variant = BrivoButtonVariant::Primary,
         .size = BrivoButtonSize::Lg,
         .expand = true},
        [this] { continuer(); }, w);
    col->addWidget(continuer_);
    col->addWidget(new Separateur(QStringLiteral("ou"), w));

    navigateur_ = new BrivoButton(
        {.label = kNavigateur,
         .variant = BrivoButtonVariant::Secondary,
         .size = BrivoButtonSize::Lg,
         .brivoIcon = QStringLiteral("website"),
         .expand = true},
        [this] { launch(this, NavigationApp::push(QStringLiteral("/connexion-navigateur"))); }, w);
    col->addWidget(navigateur_);
    auto *aide = new BrivoTextLabel(kAideNavigateur, type.body(t.text3, 0.85), 3, w);
    aide->setAlignment(Qt::AlignHCenter);
    col->addWidget(aide);
    code_ = new BrivoButton(
        {.label = kCode, .variant = BrivoButtonVariant::Ghost, .size = BrivoButtonSize::Sm},
        [this] { launch(this, NavigationApp::push(QStringLiteral("/code-connexion"))); }, w);
    col->addWidget(code_, 0, Qt::AlignHCenter);

    col->addWidget(new Separateur(QString(), w));
    auto *pas = new BrivoTextLabel(kPasEncore, type.body(t.text, 0.95, 600), 1, w);
    pas->setAlignment(Qt::AlignHCenter);
    col->addWidget(pas);
    auto *cree = new BrivoTextLabel(
        QStringLiteral("Crée ton espace sur ") + serviceDomain()
            + QStringLiteral(", puis ouvre le lien de l’e-mail « Ton espace est prêt » sur ce "
                             "téléphone."),
        type.body(t.text2, 0.9), 3, w);
    cree->setAlignment(Qt::AlignHCenter);
    col->addWidget(cree);
    auto *liens = new QHBoxLayout;
    liens->addStretch(1);
    liens->addWidget(new BrivoButton(
        {.label = kDecouvrir,
         .variant = BrivoButtonVariant::Ghost,
         .size = BrivoButtonSize::Sm,
         .brivoIcon = QStringLiteral("website")},
        [this] { ouvrirSite(QStringLiteral("/fr")); }, w));
    liens->addWidget(new BrivoButton(
        {.label = kDemo, .variant = BrivoButtonVariant::Ghost, .size = BrivoButtonSize::Sm},
        [this] { ouvrirSite(QStringLiteral("/fr/demo")); }, w));
    liens->addStretch(1);
    col->addLayout(liens);
    return w;
}

void SetupScreen::reconstruireEspaces()
{
    auto *be = static_cast<QVBoxLayout *>(blocEspaces_->layout());
    if (carte_) {
        be->removeWidget(carte_);
        carte_->deleteLater();
        carte_ = nullptr;
    }
    if (connus_.isEmpty())
        return;
    const BrivoTokens t = BrivoTokens::of(this);
    std::vector<QWidget *> lignes;
    for (const SavedServer &s : std::as_const(connus_)) {
        const QString hote = hoteDe(s.url);
        const bool ouvre = enCours_ && normalizeServerUrl(*enCours_) == normalizeServerUrl(s.url);
        QWidget *fin = nullptr;
        if (ouvre) {
            auto *spin = new BrivoSpinner(std::nullopt, t.brand);
            spin->setFixedSize(18, 18);
            fin = spin;
        }
        const QString url = s.url;
        auto *ligne = new BrivoListRow(
            {.leading = new BrivoAvatar({.name = s.name,
                                         .photoUrl = s.logoUrl.value_or(QString()),
                                         .size = 34,
                                         .square = true,
                                         .color = BrivoTokens::moduleColor(s.primaryColor)}),
             .title = s.name,
             .subtitle = hote,
             .trailing = fin,
             .onTap = [this, url] { continuer(url); },
             .chevron = !ouvre});
        ligne->setAccessibleName(QStringLiteral("Se connecter à ") + s.name + QStringLiteral(", ")
                                 + hote);
        lignes.push_back(ligne);
    }
    carte_ = new BrivoCarteLignes(lignes, {}, blocEspaces_);
    be->addWidget(carte_);
}

void SetupScreen::appliquer()
{
    const bool occupe = enCours_.has_value();
    cadre_->setOccupe(occupe);
    orbe_->setActive(occupe);
    reconstruireEspaces();
    champ_->setActif(!occupe);
    auto *le = blocErreur_->layout();
    while (QLayoutItem *item = le->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (erreur_)
        le->addWidget(new BrivoAlert(*erreur_, BrivoTone::Danger));
    blocErreur_->setVisible(erreur_.has_value());
    BrivoButton::State s = continuer_->state();
    s.loading = occupe && enCours_ == SaisieEspace::url(champ_->text());
    continuer_->setState(s);
    continuer_->setEnabled(!occupe);
    navigateur_->setEnabled(!occupe);
}

std::optional<QString> SetupScreen::erreurChamp() const
{
    if (!erreurChamp_)
        return std::nullopt;
    return champ_->champ()->shownUnder();
}

void SetupScreen::continuer(std::optional<QString> url)
{
    if (occupe())
        return;
    const bool depuisChamp = !url.has_value();
    const QString texte = url.value_or(champ_->text());
    if (const std::optional<QString> e = SaisieEspace::valider(texte)) {
        erreur_.reset();
        if (depuisChamp) {
            erreurChamp_ = true;
            champ_->setErreur(*e);
            champ_->saisie()->setFocus();
        } else {
            erreur_ = *e;
        }
        appliquer();
        return;
    }
    if (QWidget *f = focusWidget())
        f->clearFocus();
    enCours_ = SaisieEspace::url(texte);
    erreur_.reset();
    erreurChamp_ = false;
    champ_->setErreur(std::nullopt);
    appliquer();
    launch(this,
           [](QPointer<SetupScreen> self, QString texte, bool depuisChamp) -> QCoro::Task<void> {
               const ErreurLiaison erreur = co_await relierParAdresse(self.data(), texte);
               if (!self)
                   co_return;
               self->enCours_.reset();
               if (erreur) {
                   BrivoHaptique::echec();
                   if (depuisChamp) {
                       self->erreurChamp_ = true;
                       self->champ_->setErreur(*erreur);
                   } else
                       self->erreur_ = *erreur;
               }
               self->appliquer();
           }(this, texte, depuisChamp));
}

void SetupScreen::ouvrirSite(const QString &chemin)
{
    const QUrl url(QStringLiteral("https://") + serviceDomain() + chemin);
    if (!NavigateurSysteme::ouvrir(url))
        BrivoToast::error(this, QStringLiteral("Le navigateur ne s’est pas ouvert. Va sur ")
                                    + serviceDomain() + QStringLiteral(" depuis ton navigateur."));
}

}  // namespace brivo::setup
