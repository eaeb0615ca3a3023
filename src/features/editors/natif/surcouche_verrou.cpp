#include "features/editors/natif/surcouche_verrou.h"

#include "core/crypto/e2ee_key_service.h"
#include "core/erreurs/launch.h"
#include "core/session/app_session.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_field.h"
#include "design/components/brivo_glyph_view.h"
#include "design/components/brivo_text_label.h"
#include "design/theme/brivo_theme.h"
#include "features/contrat/navigation_app.h"

#include <QVBoxLayout>

namespace brivo::editors {

namespace {

// A closed padlock on the 24-unit grid.
const QString kCadenas = QStringLiteral(
    "M7 10V7a5 5 0 0 1 10 0v3h1a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2v-8a2 2 0 0 1 2-2zm2 "
    "0h6V7a3 3 0 0 0-6 0z");

}  // namespace

SurcoucheVerrouCles::SurcoucheVerrouCles(QString message, std::function<void()> deverrouille,
                                         std::optional<QString> retour, QWidget *parent)
    : QWidget(parent), deverrouille_(std::move(deverrouille))
{
    const BrivoTokens t = BrivoTheme::instance().tokens();
    const BrivoType type(t);
    // A column of its natural height, centred in whatever space the screen gives it.
    auto *dehors = new QVBoxLayout(this);
    dehors->setContentsMargins(24, 24, 24, 24);
    auto *colonne = new QWidget;
    colonne->setFixedWidth(400);
    QSizePolicy politique(QSizePolicy::Fixed, QSizePolicy::Preferred);
    politique.setHeightForWidth(true);  // its wrapped message decides its height
    colonne->setSizePolicy(politique);
    dehors->addStretch(1);
    dehors->addWidget(colonne, 0, Qt::AlignHCenter);
    dehors->addStretch(2);
    auto *l = new QVBoxLayout(colonne);
    l->setSpacing(12);
    l->setContentsMargins(0, 0, 0, 0);
    auto *cadenas = new BrivoGlyphView(GlyphePath{kCadenas}, 36,
                                       [](const BrivoTokens &tk) { return tk.brand; });
    l->addWidget(cadenas, 0, Qt::AlignHCenter);
    auto *titre = new BrivoTextLabel(kTitre, type.body(t.text, 1.2, 700), 2);
    titre->setAlignment(Qt::AlignHCenter);
    l->addWidget(titre);
    auto *texte = new BrivoTextLabel(message, type.body(t.text2, 0.95), 6);
    texte->setAlignment(Qt::AlignHCenter);
    l->addWidget(texte);
    champ_ = new BrivoField({.label = QStringLiteral("Mot de passe de chiffrement"),
                             .onSubmitted = [this](const QString &) { essayer(); },
                             .obscure = true,
                             .autofocus = true});
    l->addWidget(champ_);
    bouton_ = new BrivoButton({.label = QStringLiteral("Déverrouiller"), .expand = true},
                              [this]() { essayer(); });
    l->addWidget(bouton_);
    if (ouvrirRecuperation) {
        l->addWidget(new BrivoButton({.label = QStringLiteral("Je ne m’en souviens plus"),
                                      .variant = BrivoButtonVariant::Ghost,
                                      .size = BrivoButtonSize::Sm},
                                     [this]() { ouvrirRecuperation(this); }),
                     0, Qt::AlignHCenter);
    }
    if (retour)
        l->addWidget(new BrivoButton({.label = *retour,
                                      .variant = BrivoButtonVariant::Ghost,
                                      .size = BrivoButtonSize::Sm},
                                     []() { NavigationApp::pop(QVariant()); }),
                     0, Qt::AlignHCenter);
}

void SurcoucheVerrouCles::essayer()
{
    if (enCours_)
        return;
    if (E2eeKeyService::isUnlocked()) {
        deverrouille_();
        return;
    }
    const QString motDePasse = champ_->text();
    if (motDePasse.isEmpty())
        return;
    enCours_ = true;
    BrivoButton::State s = bouton_->state();
    s.loading = true;
    bouton_->setState(s);
    const std::optional<UserModel> &u = AppSession::instance().user();
    launch(
        this,
        [](QPointer<SurcoucheVerrouCles> self, QString mdp, std::int64_t id) -> QCoro::Task<void> {
            bool ouvert = false;
            try {
                ouvert = co_await E2eeKeyService::unlockKeys(std::move(mdp), id);
            } catch (const std::exception &) {
                ouvert = false;
            }
            if (!self)
                co_return;
            self->enCours_ = false;
            BrivoButton::State st = self->bouton_->state();
            st.loading = false;
            self->bouton_->setState(st);
            if (!ouvert) {
                self->champ_->setError(kMauvaisMotDePasse);
                co_return;
            }
            self->champ_->setText(QString());
            self->deverrouille_();
        }(this, motDePasse, u ? u->id : 0));
}

}  // namespace brivo::editors
