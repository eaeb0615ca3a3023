#include "features/editors/natif/cadre_editeur.h"

#include "core/crdt/y_doc.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/session/app_session.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_menu.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_color.h"
#include "design/theme/brivo_theme.h"
#include "features/contrat/navigation_app.h"
#include "features/editors/editor_actions.h"
#include "features/editors/editors_crypto.h"
#include "features/editors/natif/boite_envoi_collab.h"
#include "features/editors/natif/session_collab.h"
#include "features/editors/natif/surcouche_verrou.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brivo::editors {

namespace {

// Filled arrows on the 24-unit grid.
const QString kGlypheAnnuler =
    QStringLiteral("M3 9l6-5v3.5h5.5a6 6 0 0 1 0 12H10v-2.5h4.5a3.5 3.5 0 0 0 0-7H9V14z");
const QString kGlypheRetablir =
    QStringLiteral("M21 9l-6-5v3.5H9.5a6 6 0 0 0 0 12H14v-2.5H9.5a3.5 3.5 0 0 1 0-7H15V14z");

// One round avatar of the people present: the first letter in white on the person's colour.
class AvatarPresent final : public QWidget {
public:
    AvatarPresent(QString lettre, BrivoColor couleur, QWidget *parent)
        : QWidget(parent), lettre_(std::move(lettre)), couleur_(couleur)
    {
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(couleur_));
        p.drawEllipse(rect());
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, lettre_);
    }

private:
    QString lettre_;
    BrivoColor couleur_;
};

// The row of avatars in the title bar, which places its actions from their size hints.
class RangeeAvatars final : public QWidget {
public:
    using QWidget::QWidget;
    void setNombre(int n)
    {
        nombre_ = std::min(n, 4);
        updateGeometry();
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        return nombre_ ? QSize(nombre_ * 22 + 8, 28) : QSize(0, 0);
    }

private:
    int nombre_ = 0;
};

BrivoColor couleurDe(const Collaborateur &c, const BrivoTokens &t)
{
    std::optional<QString> texte = textOf(c.utilisateur, "color");
    if (!texte)
        texte = couleurAvatar(c.email.isEmpty() ? c.nom : c.email);
    return parseHex(texte).value_or(t.text3);
}

// A centred message, with an optional button.
QWidget *message(const QString &texte, const QString &bouton = {},
                 std::function<void()> action = {})
{
    return new BrivoEmptyState(
        {.icon = GlypheKit::Document,
         .title = texte,
         .message = std::nullopt,
         .actionLabel = bouton.isEmpty() ? std::nullopt : std::optional(bouton),
         .onAction = std::move(action)});
}

}  // namespace

ContexteEditeur::ContexteEditeur(YDoc *doc, EditorItem item, SessionCollab *session,
                                 bool peutEcrire, Json utilisateur, QObject *parent)
    : QObject(parent),
      doc(doc),
      item(std::move(item)),
      session(session),
      peutEcrire(peutEcrire),
      utilisateur(std::move(utilisateur))
{
}

void ContexteEditeur::avancerRevision() { emit revisionChange(++revision_); }

Json utilisateurPresence()
{
    const std::optional<UserModel> &u = AppSession::instance().user();
    const QString email = u ? u->email : QString();
    QString nom = u ? u->displayName() : QString();
    if (nom.isEmpty())
        nom = email;
    return {{"id", u ? u->id : 0},
            {"name", ss(nom)},
            {"email", ss(email)},
            {"color", ss(couleurAvatar(email))}};
}

QStringList racinesAnnulation(EditorKind kind)
{
    switch (kind) {
    case EditorKind::docs:
        return {QStringLiteral("xml:default"), QStringLiteral("map:meta"),
                QStringLiteral("map:comments")};
    case EditorKind::sheets: return {QStringLiteral("map:cells"), QStringLiteral("map:meta")};
    case EditorKind::slides:
        return {QStringLiteral("map:meta"), QStringLiteral("array:slides"),
                QStringLiteral("map:slideData"), QStringLiteral("map:elements"),
                QStringLiteral("map:comments")};
    case EditorKind::draw: return {QStringLiteral("map:scene")};
    }
    return {};
}

QString texteEtat(int etat, bool lectureSeule)
{
    switch (EtatSynchro(etat)) {
    case EtatSynchro::connexion: return QStringLiteral("Connexion…");
    case EtatSynchro::synchronisation: return QStringLiteral("Enregistrement…");
    case EtatSynchro::enregistre:
        return lectureSeule ? QStringLiteral("Lecture seule · chiffré")
                            : QStringLiteral("Enregistré · chiffré");
    case EtatSynchro::reconnexion: return QStringLiteral("Reconnexion…");
    case EtatSynchro::horsLigne: return textes_cadre::kHorsLigne;
    }
    return {};
}

std::vector<Collaborateur> presents(const std::map<QString, Collaborateur> &collaborateurs)
{
    std::vector<QString> ordre;
    std::map<QString, Collaborateur> groupes;
    for (const auto &[cle, c] : collaborateurs) {
        const QString groupe = c.email.isEmpty() ? c.nom : c.email;
        if (!groupes.count(groupe))
            ordre.push_back(groupe);
        groupes[groupe] = c;
    }
    std::vector<Collaborateur> out;
    for (const QString &g : ordre)
        out.push_back(groupes.at(g));
    return out;
}

CadreEditeur::CadreEditeur(EditorItem item, std::unique_ptr<EditeurNatif> editeur, QWidget *parent)
    : QWidget(parent), item_(std::move(item)), editeur_(std::move(editeur))
{
    setupLayout();
    ouvrirDeNouveau();
}

CadreEditeur::~CadreEditeur()
{
    if (!contexte_)
        return;
    editeur_->liberer();
    // The stop may outlive the screen: the session and the document go with it.
    SessionCollab *session = session_;
    YDoc *doc = doc_;
    session->setParent(nullptr);
    doc->setParent(nullptr);
    auto fermeture = [](SessionCollab *s, YDoc *d) -> QCoro::Task<void> {
        co_await s->arreter();
        s->liberer();
        delete s;
        d->fermer();
        delete d;
    };
    launch(nullptr, fermeture(session, doc));
}

SessionCollab *CadreEditeur::session() const { return session_; }

void CadreEditeur::setupLayout()
{
    const BrivoTokens t = BrivoTheme::instance().tokens();
    const BrivoType type(t);
    auto *titreVue = new QWidget;
    auto *colonne = new QVBoxLayout(titreVue);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);
    titre_ = new BrivoTextLabel(item_.titre, type.body(t.text, 1.0, 600), 1);
    etat_ = new BrivoTextLabel(QString(), type.body(t.text3, 0.82), 1);
    etat_->hide();
    colonne->addWidget(titre_);
    colonne->addWidget(etat_);

    avatars_ = new RangeeAvatars;
    avatarsLayout_ = new QHBoxLayout(avatars_);
    avatarsLayout_->setContentsMargins(0, 0, 4, 0);
    avatarsLayout_->setSpacing(-4);
    avatars_->hide();
    undo_ = new BrivoBoutonBarre({.icon = kGlypheAnnuler,
                                  .tooltip = QStringLiteral("Annuler"),
                                  .onPressed = [this]() { annuler(); }});
    redo_ = new BrivoBoutonBarre({.icon = kGlypheRetablir,
                                  .tooltip = QStringLiteral("Rétablir"),
                                  .onPressed = [this]() { retablir(); }});
    plus_ = new BrivoBoutonBarre({.icon = glyphe::ellipse(),
                                  .tooltip = QStringLiteral("Plus d’options"),
                                  .onPressed = [this]() { menu(); }});
    barreEditeur_ = new QWidget;
    auto *barre = new QHBoxLayout(barreEditeur_);
    barre->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : {static_cast<QWidget *>(undo_), static_cast<QWidget *>(redo_), barreEditeur_,
                       static_cast<QWidget *>(plus_)})
        w->hide();

    pile_ = new QStackedWidget;
    BrivoPage::Options o;
    o.titleView = titreVue;
    o.title = item_.titre;
    o.actions = {avatars_};
    if (!item_.lectureSeule())
        o.actions.insert(o.actions.end(), {undo_, redo_});
    o.actions.insert(o.actions.end(), {barreEditeur_, plus_});
    o.body = pile_;
    o.maxWidth = std::nullopt;
    o.showCompany = false;
    page_ = new BrivoPage(o, this);
    auto *page = page_;
    auto *racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->addWidget(page);

    const auto raccourci = [this](const QKeySequence &k, std::function<void()> f) {
        auto *s = new QShortcut(k, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, std::move(f));
    };
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_Z), [this]() { annuler(); });
    raccourci(QKeySequence(Qt::META | Qt::Key_Z), [this]() { annuler(); });
    raccourci(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this]() { retablir(); });
    raccourci(QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_Z), [this]() { retablir(); });
    raccourci(QKeySequence(Qt::CTRL | Qt::Key_Y), [this]() { retablir(); });
    majCorps();
}

void CadreEditeur::ouvrirDeNouveau()
{
    if (contexte_)
        return;
    launch(this, ouvrir());
}

QCoro::Task<void> CadreEditeur::ouvrir()
{
    ScreenGuard guard(this);
    const int generation = ++generation_;
    erreur_.reset();
    verrouille_ = false;
    majCorps();
    const std::optional<UserModel> &user = AppSession::instance().user();
    const bool charge = co_await guard(EditorsCrypto::charger(user ? user->id : 0));
    if (generation != generation_ || contexte_)
        co_return;
    if (!charge) {
        verrouille_ = true;
        majCorps();
        co_return;
    }
    std::optional<SecretBytes> cle = EditorsCrypto::cleDeContenu(item_.ligne);
    if (!cle) {
        erreur_ = textes_cadre::kCleNeSOuvrePas;
        majCorps();
        co_return;
    }
    const bool peutEcrire = !item_.lectureSeule();
    doc_ = new YDoc(this);
    SessionCollab::Reglages reglages;
    if (item_.kind == EditorKind::draw)
        reglages = {200, 250};
    session_ = new SessionCollab(std::move(*cle), doc_, infos(item_.kind).module, peutEcrire,
                                 item_.id(), reglages, this);
    session_->setBoiteEnvoi(BoiteEnvoiCollab::pourSessionActive());
    contexte_ = new ContexteEditeur(doc_, item_, session_, peutEcrire, utilisateurPresence(), this);
    doc_->initialiserAnnulation(racinesAnnulation(item_.kind));
    session_->fournirPresence = [this]() -> std::optional<Json> {
        return contexte_ ? editeur_->presence(*contexte_) : std::nullopt;
    };
    session_->surRenomme = [this]() { launch(this, relireTitre()); };
    connect(session_, &SessionCollab::synchroniseeChange, this, [this]() {
        if (contexte_ && session_->synchronisee())
            editeur_->synchronise(*contexte_);
        majCorps();
    });
    connect(session_, &SessionCollab::etatChange, this, [this]() { majTitre(); });
    connect(session_, &SessionCollab::codeFermetureChange, this, [this]() {
        majCorps();
        majTitre();
    });
    connect(session_, &SessionCollab::collaborateursChange, this, [this]() { majPresents(); });
    connect(doc_, &YDoc::changement, contexte_, [this]() { contexte_->avancerRevision(); });
    connect(contexte_, &ContexteEditeur::revisionChange, this, [this]() { majAnnulation(); });
    session_->demarrer();
    if (peutEcrire) {
        undo_->show();
        redo_->show();
    }
    for (QWidget *w : editeur_->barre(this, *contexte_))
        barreEditeur_->layout()->addWidget(w);
    barreEditeur_->setVisible(barreEditeur_->layout()->count() > 0);
    plus_->show();
    relayoutBarre();
    majAnnulation();
    majTitre();
    majCorps();
}

QCoro::Task<void> CadreEditeur::relireTitre()
{
    ScreenGuard guard(this);
    std::vector<EditorItem> items;
    try {
        items = co_await guard(EditorsApi::lister(item_.kind));
    } catch (const std::exception &) {
        co_return;  // the old title stays
    }
    for (const EditorItem &i : items)
        if (i.id() == item_.id()) {
            item_ = i;
            majTitre();
            break;
        }
}

void CadreEditeur::majCorps()
{
    QWidget *vue = nullptr;
    if (verrouille_) {
        vue = new SurcoucheVerrouCles(
            textes_cadre::kVerrouille, [this]() { ouvrirDeNouveau(); }, QStringLiteral("Revenir"));
    } else if (erreur_) {
        vue = message(*erreur_, QStringLiteral("Réessayer"), [this]() { ouvrirDeNouveau(); });
    } else if (!contexte_) {
        vue = new BrivoSpinner;
    } else if (const std::optional<int> code = session_->codeFermeture()) {
        vue = message(*code == 4008   ? textes_cadre::kTropNombreux
                      : *code == 4004 ? textes_cadre::kNExistePlus
                                      : textes_cadre::kPlusAcces);
    } else if (!session_->synchronisee()) {
        vue = new BrivoSpinner;
    } else {
        if (!vueEditeur_)
            vueEditeur_ = editeur_->construire(this, *contexte_);
        if (pile_->indexOf(vueEditeur_) < 0)
            pile_->addWidget(vueEditeur_);
        pile_->setCurrentWidget(vueEditeur_);
    }
    if (vue) {
        auto *centre = new QWidget;
        auto *l = new QVBoxLayout(centre);
        l->addStretch();
        l->addWidget(vue, 0, Qt::AlignCenter);
        l->addStretch();
        pile_->addWidget(centre);
        pile_->setCurrentWidget(centre);
    }
    // Messages and spinners are replaced each time; the editor's view stays.
    for (int i = pile_->count() - 1; i >= 0; --i) {
        QWidget *w = pile_->widget(i);
        if (w != pile_->currentWidget() && w != vueEditeur_) {
            pile_->removeWidget(w);
            w->deleteLater();
        }
    }
}

void CadreEditeur::majTitre()
{
    titre_->setText(item_.titre);
    // Closed for good: no reconnection will come, so no state line promises one.
    if (!session_ || session_->codeFermeture()) {
        etat_->hide();
        return;
    }
    const BrivoTokens t = BrivoTheme::instance().tokens();
    const EtatSynchro e = session_->etat();
    const BrivoColor ton = e == EtatSynchro::reconnexion ? t.warning
                           : e == EtatSynchro::horsLigne ? t.danger
                                                         : t.text3;
    etat_->setStyle(BrivoType(t).body(ton, 0.82));
    etat_->setText(texteEtat(int(e), item_.lectureSeule()));
    etat_->show();
}

void CadreEditeur::majPresents()
{
    while (QLayoutItem *it = avatarsLayout_->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    const std::vector<Collaborateur> liste = presents(session_->collaborateurs());
    QStringList noms;
    const BrivoTokens t = BrivoTheme::instance().tokens();
    for (std::size_t i = 0; i < liste.size(); ++i) {
        noms << liste[i].nom;
        if (i >= 4)
            continue;
        const QString lettre =
            liste[i].nom.isEmpty() ? QStringLiteral("?") : liste[i].nom.left(1).toUpper();
        auto *a = new AvatarPresent(lettre, couleurDe(liste[i], t), avatars_);
        a->setToolTip(liste[i].nom);
        avatarsLayout_->addWidget(a);
    }
    avatars_->setAccessibleName(noms.isEmpty() ? QString()
                                               : QStringLiteral("Aussi dans le document : ")
                                                     + noms.join(QStringLiteral(", ")));
    avatars_->setVisible(!liste.empty());
    static_cast<RangeeAvatars *>(avatars_)->setNombre(int(liste.size()));
    relayoutBarre();
}

void CadreEditeur::relayoutBarre()
{
    // The bar places its actions from their size hints when it is resized.
    if (BrivoPageBarre *barre = page_->barre()) {
        QResizeEvent e(barre->size(), barre->size());
        QCoreApplication::sendEvent(barre, &e);
    }
}

void CadreEditeur::majAnnulation()
{
    if (!contexte_ || !contexte_->peutEcrire)
        return;
    undo_->setEnabled(doc_->peutAnnuler());
    redo_->setEnabled(doc_->peutRetablir());
}

void CadreEditeur::annuler()
{
    if (!contexte_ || !contexte_->peutEcrire)
        return;
    if (doc_->annuler())
        BrivoHaptique::selection();
}

void CadreEditeur::retablir()
{
    if (!contexte_ || !contexte_->peutEcrire)
        return;
    if (doc_->retablir())
        BrivoHaptique::selection();
}

void CadreEditeur::menu()
{
    std::vector<BrivoMenuAction> actions;
    if (contexte_)
        for (const ActionEditeur &a : editeur_->actions(this, *contexte_))
            actions.push_back({.label = a.libelle, .onTap = a.action, .icon = a.icone});
    const bool separe = !actions.empty();
    actions.push_back({.label = QStringLiteral("Renommer, partager, ranger…"),
                       .onTap =
                           [this]() {
                               launch(this, [](QPointer<CadreEditeur> self) -> QCoro::Task<void> {
                                   const std::optional<EditorActionResult> r =
                                       co_await showEditorActions(self, self->item_);
                                   if (!self || !r)
                                       co_return;
                                   if (r->supprime) {
                                       emit self->supprime();
                                       NavigationApp::pop();
                                   } else if (r->item) {
                                       self->item_ = *r->item;
                                       self->majTitre();
                                   }
                               }(this));
                           },
                       .startsGroup = separe});
    launch(this, ouvrirMenuAncre(std::move(actions), plus_));
}

QString CadreEditeur::titreAffiche() const { return titre_->text(); }

QString CadreEditeur::ligneEtat() const { return etat_->isHidden() ? QString() : etat_->text(); }

QString CadreEditeur::libellePresents() const { return avatars_->accessibleName(); }

int CadreEditeur::nbAvatars() const { return avatarsLayout_->count(); }

QWidget *CadreEditeur::corps() const { return pile_->currentWidget(); }

QWidget *EditeurBientot::construire(QWidget *, ContexteEditeur &)
{
    return new BrivoEmptyState(
        {.icon = GlypheKit::Document, .title = textes_cadre::kBientot, .message = std::nullopt});
}

std::optional<Json> EditeurBientot::presence(ContexteEditeur &ctx)
{
    Json user = ctx.utilisateur;
    const std::uint64_t cid = ctx.doc->clientId();
    user["cid"] = cid;
    return Json{{std::to_string(cid), {{"user", user}}}};
}

}  // namespace brivo::editors
