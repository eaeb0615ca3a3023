#include "features/setup/adresse_instance_screen.h"

#include "core/storage/app_preferences.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"
#include "features/setup/controles/cadre_accueil.h"
#include "features/setup/controles/champ_espace.h"
#include "features/setup/saisie_espace.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace brivo::setup {

namespace {

const QString kTexte = QStringLiteral(
    "Indique le nom de ton espace Brivo DAV, puis ton e-mail et ton mot de passe. Tes messages "
    "chiffrés s’ouvriront ensuite avec ton mot de passe de chiffrement.");

}  // namespace

AdresseInstanceScreen::AdresseInstanceScreen(QString adresse, bool ajout, QWidget *parent)
    : QWidget(parent), ajout_(ajout)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    CadreAccueil::Options o;
    o.contenu = [this](bool) { return construire(); };
    o.largeurContenu = 440;
    o.compacte = {.cotes = 24, .haut = 8, .bas = 24, .largeurMax = 420};
    cadre_ = new CadreAccueil(o, this);
    cadre_->setRetenir([this] { return occupe_; });
    col->addWidget(cadre_);
    if (!adresse.trimmed().isEmpty()) {
        champ_->setText(SaisieEspace::pourChamp(adresse));
    } else if (!ajout_) {
        if (const std::optional<SavedServer> actif = AppPreferences::getActiveServer();
            actif && champ_->text().isEmpty())
            champ_->setText(SaisieEspace::pourChamp(actif->url));
    }
    appliquer();
}

QWidget *AdresseInstanceScreen::construire()
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    col->addWidget(new BrivoTextLabel(ajout_
                                          ? QStringLiteral("Relier un espace avec un mot de passe")
                                          : QStringLiteral("Se connecter avec un mot de passe"),
                                      type.display(1.5), 2, w));
    col->addWidget(new BrivoTextLabel(kTexte, type.body(t.text2), 5, w));
    champ_ = new ChampEspace({.libelle = QStringLiteral("Ton espace Brivo DAV"),
                              .autofocus = true,
                              .surValidation = [this](const QString &) { verifier(); },
                              .surChangement =
                                  [this](const QString &) {
                                      if (erreur_) {
                                          erreur_.reset();
                                          appliquer();
                                      }
                                      champ_->setErreur(std::nullopt);
                                  }},
                             w);
    col->addWidget(champ_);
    blocErreur_ = new QWidget(w);
    blocErreur_->setLayout(new QVBoxLayout);
    blocErreur_->layout()->setContentsMargins(0, 0, 0, 0);
    col->addWidget(blocErreur_);
    continuer_ = new BrivoButton(
        {.label = QStringLiteral("Continuer"),
         .variant = BrivoButtonVariant::Primary,
         .size = BrivoButtonSize::Lg,
         .expand = true},
        [this] { verifier(); }, w);
    col->addWidget(continuer_);
    return w;
}

void AdresseInstanceScreen::appliquer()
{
    auto *le = blocErreur_->layout();
    while (QLayoutItem *item = le->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (erreur_)
        le->addWidget(new BrivoAlert(*erreur_, BrivoTone::Danger));
    blocErreur_->setVisible(erreur_.has_value());
    BrivoButton::State s = continuer_->state();
    s.loading = occupe_;
    continuer_->setState(s);
    continuer_->setEnabled(!occupe_);
}

void AdresseInstanceScreen::verifier()
{
    if (occupe_)
        return;
    const QString texte = champ_->text();
    if (const std::optional<QString> e = SaisieEspace::valider(texte)) {
        champ_->setErreur(*e);
        return;
    }
    if (QWidget *f = focusWidget())
        f->clearFocus();
    occupe_ = true;
    erreur_.reset();
    champ_->setErreur(std::nullopt);
    appliquer();
    launch(
        this,
        [](QPointer<AdresseInstanceScreen> self, QString texte, bool ajout) -> QCoro::Task<void> {
            const ErreurLiaison erreur = co_await relierParAdresse(self.data(), texte, ajout);
            if (!self)
                co_return;
            self->occupe_ = false;
            self->erreur_ = erreur;
            if (erreur)
                BrivoHaptique::echec();
            self->appliquer();
        }(this, texte, ajout_));
}

}  // namespace brivo::setup
