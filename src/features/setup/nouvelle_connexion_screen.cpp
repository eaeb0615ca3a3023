#include "features/setup/nouvelle_connexion_screen.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_orb.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"
#include "features/contrat/navigation_app.h"
#include "features/setup/controles/cadre_accueil.h"

#include <QVBoxLayout>

namespace brivo::setup {

namespace {

const QString kTitre = QStringLiteral("Nouvelle connexion, plus simple");
const QString kTexte = QStringLiteral(
    "Indique le nom de ton espace et reconnecte-toi. Ou laisse ton navigateur relier cette app : "
    "rien à taper, tes messages chiffrés arrivent avec.");
const QString kPetit = QStringLiteral(
    "Tes espaces Brivo DAV sont toujours là ; seule la connexion est à refaire, une fois.");

}  // namespace

void NouvelleConnexionScreen::reconnecter()
{
    NavigationApp::goTab(QStringLiteral("/installation"));
}

NouvelleConnexionScreen::NouvelleConnexionScreen(QWidget *parent) : QWidget(parent)
{
    auto *racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    CadreAccueil::Options o;
    o.fermable = false;
    o.largeurContenu = 460;
    o.actionPrincipale = [] { reconnecter(); };
    o.compacte = {.cotes = 28, .haut = 24, .bas = 24, .largeurMax = 440, .centree = true};
    o.contenu = [this](bool) {
        const BrivoTokens t = BrivoTokens::of(this);
        const BrivoType type(t);
        auto *w = new QWidget;
        auto *col = new QVBoxLayout(w);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(14);
        col->addWidget(CadreAccueil::orbeEcran(104, false, w), 0, Qt::AlignHCenter);
        auto *titre = new BrivoTextLabel(kTitre, type.display(1.7), 2, w);
        titre->setAlignment(Qt::AlignHCenter);
        col->addWidget(titre);
        auto *texte = new BrivoTextLabel(kTexte, type.body(t.text2), 4, w);
        texte->setAlignment(Qt::AlignHCenter);
        col->addWidget(texte);
        auto *petit = new BrivoTextLabel(kPetit, type.body(t.text3, 0.85), 3, w);
        petit->setAlignment(Qt::AlignHCenter);
        col->addWidget(petit);
        reconnecter_ = new BrivoButton(
            {.label = QStringLiteral("Me reconnecter"),
             .variant = BrivoButtonVariant::Primary,
             .size = BrivoButtonSize::Lg,
             .expand = true},
            [] { reconnecter(); }, w);
        col->addWidget(reconnecter_);
        navigateur_ = new BrivoButton(
            {.label = QStringLiteral("Se connecter avec mon navigateur"),
             .variant = BrivoButtonVariant::Secondary,
             .brivoIcon = QStringLiteral("website"),
             .expand = true},
            [this] { launch(this, NavigationApp::push(QStringLiteral("/connexion-navigateur"))); },
            w);
        col->addWidget(navigateur_);
        return w;
    };
    cadre_ = new CadreAccueil(o, this);
    racine->addWidget(cadre_);
}

}  // namespace brivo::setup
