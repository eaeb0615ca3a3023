#include "features/editors/natif/editeur_docs.h"

#include "core/crdt/y_doc.h"
#include "core/erreurs/launch.h"
#include "core/transcription/whisper_transcription_service.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_toast.h"
#include "design/theme/brivo_theme.h"
#include "features/editors/natif/docs/commentaires_docs.h"
#include "features/editors/natif/docs/controleur_docs.h"
#include "features/editors/natif/docs/dictee_docs.h"
#include "features/editors/natif/docs/vue_docs.h"
#include "features/editors/natif/session_collab.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>

namespace brivo::editors {

namespace {

// A microphone and a speech bubble on the 24-unit grid.
const QString kGlypheMicro = QStringLiteral(
    "M12 2a3 3 0 0 1 3 3v6a3 3 0 0 1-6 0V5a3 3 0 0 1 3-3zM5 11h2a5 5 0 0 0 10 0h2a7 7 0 0 1-6 "
    "6.93V21h-2v-3.07A7 7 0 0 1 5 11z");
const QString kGlypheBulle = QStringLiteral(
    "M4 3h16a2 2 0 0 1 2 2v11a2 2 0 0 1-2 2H9.5L5 21.5V18H4a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z");

// The page keeps the keyboard: the title bar's buttons act on it and give the focus back.
BrivoButton *boutonTexte(const QString &libelle, const QString &bulle, std::function<void()> f,
                         QPointer<docs::VueDocs> *vue)
{
    auto *b = new BrivoButton({.label = libelle,
                               .variant = BrivoButtonVariant::Ghost,
                               .size = BrivoButtonSize::Sm,
                               .tooltip = bulle},
                              [f = std::move(f), vue]() {
                                  f();
                                  if (*vue)
                                      (*vue)->setFocus();
                              });
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The page and the comments panel: side by side when there is room for both, the panel
// over the page's right side otherwise, so that the page keeps a readable scale.
class HoteDocs final : public QWidget {
public:
    static constexpr int kLargeurCote = 1100;
    QPointer<QWidget> cote;

    void placer()
    {
        if (!cote)
            return;
        auto *l = static_cast<QHBoxLayout *>(layout());
        const bool large = width() >= kLargeurCote;
        const bool dedans = l->indexOf(cote) >= 0;
        const bool visible = cote->isVisibleTo(this);
        if (large && !dedans) {
            l->addWidget(cote);
        } else if (!large && dedans) {
            l->removeWidget(cote);
            cote->setParent(this);
        }
        cote->setVisible(visible);
        cote->setAutoFillBackground(!large);
        if (!large) {
            cote->setGeometry(width() - cote->width(), 0, cote->width(), height());
            cote->raise();
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        placer();
    }
};

}  // namespace

EditeurDocs::EditeurDocs() = default;

EditeurDocs::~EditeurDocs() { liberer(); }

void EditeurDocs::assurer(ContexteEditeur &ctx)
{
    if (controleur_)
        return;
    docs::ControleurDocs::Liens liens;
    QPointer<SessionCollab> session(ctx.session);
    liens.publierPresence = [session]() {
        if (session)
            session->envoyerPresence();
    };
    liens.presences = [session]() {
        std::vector<docs::PresenceDistante> out;
        if (!session)
            return out;
        for (const auto &[cle, c] : session->collaborateurs())
            out.push_back({c.etat, c.utilisateur, c.nom, c.email,
                           couleurAvatar(c.email.isEmpty() ? c.nom : c.email)});
        return out;
    };
    controleur_ = std::make_unique<docs::ControleurDocs>(ctx.doc, ctx.peutEcrire, liens);
    commentaires_ = std::make_unique<docs::CommentairesDocs>(controleur_.get(), ctx.utilisateur);
    QObject::connect(ctx.session, &SessionCollab::collaborateursChange, controleur_.get(),
                     [this]() { controleur_->majPresents(); });
    QObject::connect(controleur_.get(), &docs::ControleurDocs::change, controleur_.get(),
                     [this]() { majBoutons(); });
}

QWidget *EditeurDocs::construire(QWidget *, ContexteEditeur &ctx)
{
    assurer(ctx);
    auto *hote = new HoteDocs;
    hote_ = hote;
    auto *l = new QHBoxLayout(hote);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *zone = new QScrollArea;
    zone->setWidgetResizable(true);
    zone->setFrameShape(QFrame::NoFrame);
    vue_ = new docs::VueDocs(controleur_.get());
    zone->setWidget(vue_);
    zone->viewport()->setAutoFillBackground(false);
    vue_->setAutoFillBackground(false);
    l->addWidget(zone, 1);
    auto *cote = new QScrollArea;
    cote->setWidgetResizable(true);
    cote->setFrameShape(QFrame::NoFrame);
    cote->setFixedWidth(320);
    panneau_ = new docs::PanneauCommentaires(commentaires_.get());
    cote->setWidget(panneau_);
    cote->setObjectName(QStringLiteral("panneauCommentaires"));
    cote->hide();
    l->addWidget(cote);
    hote->cote = cote;
    vue_->surCommentaire = [this](const QString &id) {
        if (panneau_) {
            panneau_->setFocusFil(id);
            if (QWidget *c = panneau()) {
                c->show();
                static_cast<HoteDocs *>(hote_.data())->placer();
            }
        }
    };
    if (controleur_->editable() && controleur_->modele().blocs().empty())
        controleur_->assurerBloc();
    // The page takes the keyboard once it is on screen.
    QMetaObject::invokeMethod(
        vue_.data(),
        [v = vue_]() {
            if (v)
                v->setFocus();
        },
        Qt::QueuedConnection);
    return hote;
}

QWidget *EditeurDocs::panneau() const
{
    return hote_ ? hote_->findChild<QWidget *>(QStringLiteral("panneauCommentaires")) : nullptr;
}

void EditeurDocs::basculerPanneau()
{
    if (QWidget *c = panneau()) {
        c->setVisible(!c->isVisible());
        static_cast<HoteDocs *>(hote_.data())->placer();
    }
}

void EditeurDocs::basculerDictee()
{
    if (!controleur_)
        return;
    if (!dictee_) {
        dictee_ = std::make_unique<docs::DicteeDocs>();
        QObject::connect(dictee_.get(), &docs::DicteeDocs::etatChange, controleur_.get(),
                         [this]() { majBoutons(); });
    }
    if (dictee_->etat() == QStringLiteral("transcription"))
        return;
    // Errors show in a toast with their message alone ("Autorise le micro …").
    launch(controleur_.get(),
           [](docs::DicteeDocs *d, QPointer<docs::ControleurDocs> c,
              QPointer<QWidget> ancre) -> QCoro::Task<void> {
               QString erreur;
               try {
                   if (d->etat() == QStringLiteral("ecoute")) {
                       const QString texte = co_await d->terminer();
                       if (c && !texte.isEmpty())
                           c->taper(texte);
                   } else {
                       co_await d->demarrer();
                   }
               } catch (const ErreurTranscription &e) {
                   erreur = e.message();
               }
               if (!erreur.isEmpty() && ancre)
                   BrivoToast::error(ancre, erreur);
           }(dictee_.get(), QPointer<docs::ControleurDocs>(controleur_.get()), hote_));
}

std::vector<QWidget *> EditeurDocs::barre(QWidget *, ContexteEditeur &ctx)
{
    assurer(ctx);
    std::vector<QWidget *> out;
    docs::ControleurDocs *c = controleur_.get();
    if (ctx.peutEcrire) {
        out.push_back(boutonTexte(
            QStringLiteral("G"), QStringLiteral("Gras (⌘B)"),
            [c]() { c->basculerMarque(QStringLiteral("bold")); }, &vue_));
        out.push_back(boutonTexte(
            QStringLiteral("I"), QStringLiteral("Italique (⌘I)"),
            [c]() { c->basculerMarque(QStringLiteral("italic")); }, &vue_));
        out.push_back(boutonTexte(
            QStringLiteral("S"), QStringLiteral("Souligné (⌘U)"),
            [c]() { c->basculerMarque(QStringLiteral("underline")); }, &vue_));
        out.push_back(boutonTexte(
            QStringLiteral("T"), QStringLiteral("Titre 1"),
            [c]() {
                if (c->selection())
                    c->jouer(
                        c->edition().changerType(*c->selection(), QStringLiteral("heading"), 1));
            },
            &vue_));
        out.push_back(boutonTexte(
            QStringLiteral("•"), QStringLiteral("Liste à puces"),
            [c]() {
                if (c->selection())
                    c->jouer(
                        c->edition().basculerListe(*c->selection(), QStringLiteral("bulletList")));
            },
            &vue_));
        auto *dictee = new BrivoBoutonBarre({.icon = kGlypheMicro,
                                             .tooltip = QStringLiteral("Dicter"),
                                             .onPressed = [this]() { basculerDictee(); }});
        boutonDictee_ = dictee;
        out.push_back(dictee);
    }
    auto *com = new BrivoBoutonBarre({.icon = kGlypheBulle,
                                      .tooltip = QStringLiteral("Commentaires"),
                                      .onPressed = [this]() { basculerPanneau(); }});
    boutonCommentaires_ = com;
    out.push_back(com);
    majBoutons();
    return out;
}

void EditeurDocs::majBoutons()
{
    const BrivoTokens t = BrivoTheme::instance().tokens();
    if (auto *b = qobject_cast<BrivoBoutonBarre *>(boutonCommentaires_.data())) {
        // The count of open threads, and the brand colour while there are some.
        const int n = commentaires_ ? commentaires_->ouverts() : 0;
        b->setToolTip(n > 0 ? QStringLiteral("Commentaires (%1)").arg(n)
                            : QStringLiteral("Commentaires"));
        b->setAccessibleName(b->toolTip());
        b->setColor(n > 0 ? std::optional<BrivoColor>(t.brandText) : std::nullopt);
    }
    if (auto *b = qobject_cast<BrivoBoutonBarre *>(boutonDictee_.data())) {
        const std::optional<QString> e = dictee_ ? dictee_->etat() : std::nullopt;
        b->setToolTip(!e                               ? QStringLiteral("Dicter")
                      : *e == QStringLiteral("ecoute") ? QStringLiteral("Terminer la dictée")
                                                       : QStringLiteral("Transcription…"));
        b->setAccessibleName(b->toolTip());
        b->setColor(e ? std::optional<BrivoColor>(t.danger) : std::nullopt);
    }
}

std::vector<ActionEditeur> EditeurDocs::actions(QWidget *, ContexteEditeur &)
{
    return {{QStringLiteral("Commentaires"), QString(), [this]() { basculerPanneau(); }}};
}

std::optional<Json> EditeurDocs::presence(ContexteEditeur &ctx)
{
    assurer(ctx);
    const Json p = controleur_->presence(ctx.utilisateur);
    return p.is_null() ? std::nullopt : std::optional<Json>(p);
}

void EditeurDocs::liberer()
{
    if (dictee_)
        dictee_->liberer();
    if (controleur_)
        controleur_->dispose();
}

}  // namespace brivo::editors
