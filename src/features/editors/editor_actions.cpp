#include "features/editors/editor_actions.h"

#include "core/session/app_session.h"
#include "design/components/brivo_avatar.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_confirm.h"
#include "design/components/brivo_field.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_recherche.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/components/brivo_tuile.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_theme.h"
#include "features/editors/editors_crypto.h"
#include "features/editors/editors_drive.h"
#include "features/editors/natif/ecran_editeur_natif.h"

#include <QGridLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace brivo::editors {

namespace {

QString pluriel(int n) { return n >= 2 ? QStringLiteral("s") : QString(); }

Json documentRestaure(const EditorItem &item)
{
    return Json::array({{{"type", ss(infos(item.kind).module)}, {"id", ss(item.id())}}});
}

BrivoTextStyle styleTexte(double taille = 1.0, bool secondaire = false, int poids = 400)
{
    const BrivoTokens t = BrivoTheme::instance().tokens();
    return BrivoType(t).body(secondaire ? t.text2 : t.text, taille, poids);
}

// Built outside the coroutines (g++ 12 mishandles initializer lists in their frames).
std::vector<LigneAction> lignesPermission()
{
    return {{QStringLiteral("edit"), QStringLiteral("Peut modifier"),
             QStringLiteral("Écrit en direct avec toi")},
            {QStringLiteral("read"), QStringLiteral("Lecture seule"),
             QStringLiteral("Lit, sans rien changer")}};
}

// Sheet builders and other callbacks are made outside the coroutines: g++ 12 destroys
// coroutine parameters captured by a lambda twice.
std::function<QWidget *(BrivoSheet &)> constructeurActions(std::vector<LigneAction> lignes)
{
    return [lignes](BrivoSheet &sheet) {
        auto *w = new QWidget;
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        QPointer<BrivoSheet> s(&sheet);
        for (const LigneAction &a : lignes) {
            const QString code = a.code;
            l->addWidget(new BrivoLigne({.title = a.libelle,
                                         .subtitle = a.aide,
                                         .onTap =
                                             [s, code]() {
                                                 if (s)
                                                     s->close(code);
                                             },
                                         .danger = a.danger}));
        }
        return w;
    };
}

std::function<QWidget *()> fabriquePartage(EditorItem item)
{
    return [item]() { return new EditorShareScreen(item); };
}

void annoncerCorbeille(QWidget *context, const EditorItem &item)
{
    const Json documents = documentRestaure(item);
    BrivoToast::show(
        context, QStringLiteral("« ") + item.titre + QStringLiteral(" » placé dans la corbeille"),
        {.tone = BrivoTone::Success,
         .action = BrivoToastAction{QStringLiteral("Annuler"),
                                    [documents]() {
                                        // A failed restore stays silent.
                                        launch(nullptr, DriveService::restaurer(documents),
                                               [](const BrivoApiError &) {});
                                    }},
         .durationMs = 8000,
         .important = true});
}

std::function<QWidget *(BrivoSheet &)> constructeurTitre(
    std::optional<EditorItem> item, std::vector<EditorKind> offerts,
    std::optional<EditorKind> preselection, std::optional<QString> dossier,
    std::shared_ptr<std::optional<EditorItem>> resultat)
{
    return [item, offerts, preselection, dossier, resultat](BrivoSheet &sheet) {
        auto *f = new FormulaireTitre(item, offerts, preselection, dossier);
        QPointer<BrivoSheet> s(&sheet);
        QObject::connect(f, &FormulaireTitre::termine, f, [s, resultat](const EditorItem &i) {
            *resultat = i;
            if (s)
                s->close(true);
        });
        return f;
    };
}

}  // namespace

bool peutRangerDansLeDrive()
{
    const std::optional<UserModel> &u = AppSession::instance().user();
    return u && (u->isSuperuser || u->hasPerm(QStringLiteral("drive")));
}

QString sousTitreActions(const EditorItem &item)
{
    const QString type = infos(item.kind).singulier;
    if (item.estProprietaire())
        return type + QStringLiteral(" · à toi");
    return type + QStringLiteral(" · partagé par ") + item.proprietaireNom()
           + (item.lectureSeule() ? QStringLiteral(" (lecture seule)") : QString());
}

std::vector<LigneAction> lignesActions(const EditorItem &item)
{
    std::vector<LigneAction> out;
    out.push_back(
        {QStringLiteral("ouvrir"),
         item.lectureSeule() ? QStringLiteral("Ouvrir") : QStringLiteral("Ouvrir et modifier"),
         {}});
    if (!item.estProprietaire())
        return out;
    out.push_back({QStringLiteral("renommer"), QStringLiteral("Renommer"), {}});
    const int n = item.nbPartages();
    out.push_back({QStringLiteral("partager"), QStringLiteral("Partager"),
                   n >= 1 ? QStringLiteral("Partagé avec ") + QString::number(n)
                                + QStringLiteral(" personne") + pluriel(n)
                          : QString()});
    if (peutRangerDansLeDrive())
        out.push_back(
            {QStringLiteral("deplacer"), QStringLiteral("Déplacer vers un dossier"),
             item.aLaRacine() ? QStringLiteral("Actuellement à la racine du Drive") : QString()});
    out.push_back({QStringLiteral("supprimer"), QStringLiteral("Supprimer"), {}, true});
    return out;
}

QCoro::Task<std::optional<EditorActionResult>> showEditorActions(QWidget *context, EditorItem item)
{
    QPointer<QWidget> ctx(context);
    const std::vector<LigneAction> lignes = lignesActions(item);
    const QVariant choix =
        co_await showBrivoSheet(context, constructeurActions(lignes),
                                {.title = item.titre, .subtitle = sousTitreActions(item)});
    if (!choix.isValid() || !ctx)
        co_return std::nullopt;
    const QString code = choix.toString();
    EditorActionResult r;
    if (code == QLatin1String("ouvrir")) {
        co_await openCollaborativeEditor(ctx, item);
        r.recharger = true;
    } else if (code == QLatin1String("renommer")) {
        r.item = co_await showRenameEditorSheet(ctx, item);
    } else if (code == QLatin1String("partager")) {
        co_await pousserEcran(ctx, QStringLiteral("partager/") + item.id(), fabriquePartage(item));
        r.recharger = true;
    } else if (code == QLatin1String("deplacer")) {
        r.recharger = co_await deplacerEditorItem(ctx, item);
    } else if (code == QLatin1String("supprimer")) {
        r.supprime = co_await supprimerEditorItem(ctx, item);
    }
    co_return r;
}

QCoro::Task<bool> supprimerEditorItem(QWidget *context, EditorItem item)
{
    QPointer<QWidget> ctx(context);
    try {
        co_await EditorsApi::supprimer(item);
    } catch (const std::exception &e) {
        if (ctx)
            BrivoToast::error(ctx, BrivoApiError::from(e).display());
        co_return false;
    }
    if (ctx)
        annoncerCorbeille(ctx, item);
    co_return true;
}

QCoro::Task<bool> deplacerEditorItem(QWidget *context, EditorItem item)
{
    QPointer<QWidget> ctx(context);
    const std::optional<std::optional<QString>> choix = co_await pickDriveFolder(ctx);
    if (!choix || !ctx)
        co_return false;
    try {
        co_await EditorsApi::deplacer(item, *choix);
    } catch (const std::exception &e) {
        if (ctx)
            BrivoToast::error(ctx, BrivoApiError::from(e).display());
        co_return false;
    }
    BrivoHaptique::selection();
    if (ctx)
        BrivoToast::success(ctx, choix->has_value() ? QStringLiteral("Déplacé dans le dossier")
                                                    : QStringLiteral("Rangé à la racine du Drive"));
    co_return true;
}

FormulaireTitre::FormulaireTitre(std::optional<EditorItem> item, std::vector<EditorKind> offerts,
                                 std::optional<EditorKind> preselection,
                                 std::optional<QString> dossier, QWidget *parent)
    : QWidget(parent),
      item_(std::move(item)),
      offerts_(std::move(offerts)),
      dossier_(std::move(dossier))
{
    if (offerts_.empty())
        offerts_ = {EditorKind::docs};
    choisi_ =
        preselection && std::find(offerts_.begin(), offerts_.end(), *preselection) != offerts_.end()
            ? *preselection
            : offerts_.front();
    if (item_ && item_->titreLisible)
        titre_ = item_->titre;
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(12);
    const bool creation = !item_;
    if (creation && offerts_.size() > 1) {
        tuiles_ = new QWidget;
        layout_->addWidget(tuiles_);
    }
    champ_ = new BrivoField({.label = QStringLiteral("Titre"),
                             .placeholder = creation ? kSansTitre : QString(),
                             .initial = titre_,
                             .onChanged = [this](const QString &t) { titre_ = t; },
                             .onSubmitted = [this](const QString &) { valider(); },
                             .autofocus = !creation || offerts_.size() == 1});
    layout_->addWidget(champ_);
    alerte_ = new QWidget;
    alerte_->setLayout(new QVBoxLayout);
    alerte_->layout()->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(alerte_);
    bouton_ = new BrivoButton(
        {.label = creation ? QStringLiteral("Créer et ouvrir") : QStringLiteral("Enregistrer"),
         .expand = true},
        [this]() { valider(); });
    layout_->addWidget(bouton_);
    if (creation)
        layout_->addWidget(new BrivoTextLabel(
            QStringLiteral("Le titre et le contenu sont chiffrés de bout en bout : le serveur ne "
                           "les lit jamais."),
            styleTexte(0.85, true), 3));
    maj();
}

void FormulaireTitre::setTitre(const QString &titre)
{
    titre_ = titre;
    champ_->setText(titre);
}

void FormulaireTitre::choisir(EditorKind kind)
{
    BrivoHaptique::selection();
    choisi_ = kind;
    maj();
}

void FormulaireTitre::maj()
{
    if (tuiles_) {
        delete tuiles_->layout();
        for (QWidget *w : tuiles_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            delete w;
        auto *grille = new QGridLayout(tuiles_);
        grille->setContentsMargins(0, 0, 0, 0);
        for (std::size_t i = 0; i < offerts_.size(); ++i) {
            const EditorKind k = offerts_[i];
            const EditorKindInfo &info = infos(k);
            grille->addWidget(
                new BrivoListRow({.leading = BrivoTuile::module(info.module, info.glyphe, {}, 30),
                                  .title = info.singulier,
                                  .onTap = [this, k]() { choisir(k); },
                                  .dense = true,
                                  .selected = k == choisi_}),
                int(i / 2), int(i % 2));
        }
    }
    while (QLayoutItem *it = alerte_->layout()->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    if (erreur_)
        alerte_->layout()->addWidget(new BrivoAlert(*erreur_, BrivoTone::Danger));
    alerte_->setVisible(erreur_.has_value());
    BrivoButton::State s = bouton_->state();
    s.loading = occupe_;
    bouton_->setState(s);
}

void FormulaireTitre::valider()
{
    if (occupe_)
        return;
    const QString titre = titre_.trimmed();
    if (item_ && titre.isEmpty()) {
        erreur_ = textes_actions::kTitreVide;
        maj();
        return;
    }
    launch(this, executer(titre.isEmpty() ? kSansTitre : titre));
}

QCoro::Task<void> FormulaireTitre::executer(QString titre)
{
    ScreenGuard guard(this);
    occupe_ = true;
    erreur_.reset();
    maj();
    std::optional<EditorItem> resultat;
    try {
        if (item_)
            resultat = co_await guard(EditorsApi::renommer(*item_, titre));
        else
            resultat = co_await guard(EditorsApi::creer(choisi_, titre, dossier_));
    } catch (const BrivoApiError &e) {
        erreur_ = e.display();
    } catch (const std::exception &) {
        erreur_ = textes_actions::kChiffrementEchoue;
    }
    occupe_ = false;
    maj();
    if (resultat) {
        if (!item_)
            BrivoHaptique::succes();
        emit termine(*resultat);
    }
}

namespace {

QCoro::Task<std::optional<EditorItem>> feuilleTitre(QWidget *context,
                                                    std::optional<EditorItem> item,
                                                    std::vector<EditorKind> offerts,
                                                    std::optional<EditorKind> preselection,
                                                    std::optional<QString> dossier)
{
    const bool creation = !item;
    auto resultat = std::make_shared<std::optional<EditorItem>>();
    const QVariant fini = co_await showBrivoSheet(
        context, constructeurTitre(item, offerts, preselection, dossier, resultat),
        {.title = creation ? QStringLiteral("Nouveau") : QStringLiteral("Renommer"),
         .subtitle =
             creation ? QStringLiteral("Chiffré sur ce téléphone avant de partir") : QString()});
    if (!fini.isValid())
        co_return std::nullopt;
    co_return *resultat;
}

}  // namespace

QCoro::Task<std::optional<EditorItem>> showCreateEditorSheet(QWidget *context,
                                                             std::optional<EditorKind> preselection,
                                                             std::vector<EditorKind> offerts,
                                                             std::optional<QString> dossier)
{
    co_return co_await feuilleTitre(context, std::nullopt, std::move(offerts), preselection,
                                    std::move(dossier));
}

QCoro::Task<std::optional<EditorItem>> showRenameEditorSheet(QWidget *context, EditorItem item)
{
    co_return co_await feuilleTitre(context, std::move(item), {}, std::nullopt, std::nullopt);
}

EditorShareScreen::EditorShareScreen(EditorItem item, QWidget *parent)
    : QWidget(parent), item_(std::move(item))
{
    auto *colonne = new QWidget;
    contenu_ = new QVBoxLayout(colonne);
    contenu_->setContentsMargins(16, 8, 16, 0);
    contenu_->setSpacing(12);
    BrivoPage::Options o;
    o.title = QStringLiteral("Partager");
    o.sections = {colonne};
    o.onRefresh = BrivoRappelActualiser([this]() { charger(); });
    auto *page = new BrivoPage(o, this);
    auto *racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->addWidget(page);
    maj();
    charger();
}

void EditorShareScreen::charger() { launch(this, load()); }

QCoro::Task<void> EditorShareScreen::load()
{
    ScreenGuard guard(this);
    try {
        auto partages = EditorsApi::lesPartages(item_);
        auto candidats = EditorsApi::destinataires(item_.kind);
        partages_ = co_await guard(std::move(partages));
        candidats_ = co_await guard(std::move(candidats));
        erreur_.reset();
    } catch (const BrivoApiError &e) {
        erreur_ = e.display();
    }
    chargement_ = false;
    maj();
}

void EditorShareScreen::setRecherche(const QString &texte)
{
    recherche_ = texte;
    majCandidats();
}

std::vector<Json> EditorShareScreen::candidatsVisibles() const
{
    QSet<QString> dejaLa;
    for (const Json &p : partages_)
        if (const Json *u = member(p, "utilisateur"))
            if (const Json *id = member(*u, "id"))
                dejaLa.insert(asText(*id));
    const QString q = recherche_.trimmed().toLower();
    std::vector<Json> out;
    for (const Json &c : candidats_) {
        const Json *id = member(c, "id");
        if (!id || dejaLa.contains(asText(*id)))
            continue;
        const QString texte = (textOf(c, "nom").value_or(QString()) + QLatin1Char(' ')
                               + textOf(c, "email").value_or(QString()))
                                  .toLower();
        if (!q.isEmpty() && !texte.contains(q))
            continue;
        out.push_back(c);
    }
    return out;
}

QString EditorShareScreen::texteVide() const
{
    return recherche_.trimmed().isEmpty()
               ? QStringLiteral("Tous tes collègues ont déjà accès.")
               : QStringLiteral("Personne ne correspond à « ") + recherche_ + QStringLiteral(" ».");
}

void EditorShareScreen::maj()
{
    while (QLayoutItem *it = contenu_->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    listeCandidats_ = nullptr;
    if (chargement_) {
        contenu_->addWidget(brivoListSkeleton(5, true));
        return;
    }
    if (erreur_) {
        contenu_->addWidget(brivoErrorState(*erreur_, [this]() { charger(); }));
        return;
    }
    const BrivoTokens t = BrivoTheme::instance().tokens();
    contenu_->addWidget(new BrivoTextLabel(
        QStringLiteral("La clé de « ") + item_.titre
            + QStringLiteral(" » est chiffrée sur ce téléphone pour la clé publique de chaque "
                             "personne. Le serveur ne peut pas l’ouvrir."),
        BrivoType(t).body(t.brandText, 0.9), 4));
    contenu_->addWidget(
        new BrivoTextLabel(QStringLiteral("Accès actuels"), styleTexte(0.9, true, 600)));
    const std::optional<UserModel> &moi = AppSession::instance().user();
    const QString monNom =
        moi && !moi->displayName().isEmpty() ? moi->displayName() : QStringLiteral("Toi");
    contenu_->addWidget(new BrivoListRow(
        {.leading = new BrivoAvatar(
             {.name = monNom,
              .photoUrl = moi ? moi->profilePhotoUrl.value_or(QString()) : QString()}),
         .title = QStringLiteral("Toi"),
         .subtitle = QStringLiteral("Propriétaire")}));
    for (const Json &p : partages_) {
        const Json u = p.value("utilisateur", Json::object());
        const QString nom = textOf(u, "nom").value_or(QStringLiteral("?"));
        QPointer<EditorShareScreen> self(this);
        auto *bouton = new BrivoButton({.label = QStringLiteral("Retirer"),
                                        .variant = BrivoButtonVariant::Secondary,
                                        .size = BrivoButtonSize::Sm},
                                       {});
        QPointer<QWidget> ancre(bouton);
        bouton->setOnPressed([self, p, ancre]() {
            if (self)
                launch(self, self->retirer(p, ancre));
        });
        contenu_->addWidget(new BrivoListRow(
            {.leading =
                 new BrivoAvatar({.name = nom, .photoUrl = textOf(u, "photo").value_or(QString())}),
             .title = nom,
             .subtitle = textOf(p, "permission") == QStringLiteral("read")
                             ? QStringLiteral("Lecture seule")
                             : QStringLiteral("Peut modifier"),
             .trailing = bouton}));
    }
    auto *recherche = new BrivoRecherche(QStringLiteral("Ajouter un collègue"),
                                         [this](const QString &t) { setRecherche(t); });
    recherche->setText(recherche_);
    contenu_->addWidget(recherche);
    auto *candidats = new QWidget;
    listeCandidats_ = new QVBoxLayout(candidats);
    listeCandidats_->setContentsMargins(0, 0, 0, 0);
    contenu_->addWidget(candidats);
    majCandidats();
}

void EditorShareScreen::majCandidats()
{
    if (!listeCandidats_)
        return;
    while (QLayoutItem *it = listeCandidats_->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    const std::vector<Json> visibles = candidatsVisibles();
    if (visibles.empty()) {
        listeCandidats_->addWidget(new BrivoTextLabel(texteVide(), styleTexte(0.9, true), 2));
        return;
    }
    for (const Json &c : visibles) {
        const std::int64_t id = intOf(c, "id").value_or(0);
        const QString nom = textOf(c, "nom").value_or(QString());
        const bool recevable = boolOf(c, "a_des_cles") == true
                               && !textOf(c, "public_key").value_or(QString()).isEmpty();
        QPointer<EditorShareScreen> self(this);
        QWidget *fin = nullptr;
        if (enAjout_.contains(id))
            fin = new BrivoSpinner;
        else if (recevable)
            fin = new BrivoTextLabel(QStringLiteral("+"), styleTexte(1.2, true, 600));
        else
            fin = new BrivoButton({.label = QStringLiteral("Le prévenir"),
                                   .variant = BrivoButtonVariant::Ghost,
                                   .size = BrivoButtonSize::Sm},
                                  [self, id, nom]() {
                                      if (self)
                                          launch(self, prevenirChiffrement(self, id, nom));
                                  });
        listeCandidats_->addWidget(new BrivoListRow(
            {.leading =
                 new BrivoAvatar({.name = nom, .photoUrl = textOf(c, "photo").value_or(QString())}),
             .title = nom,
             .subtitle = recevable ? textOf(c, "email").value_or(QString())
                                   : QStringLiteral("N’a pas encore activé le chiffrement"),
             .trailing = fin,
             .onTap = recevable ? std::function<void()>([self, c]() {
                 if (self)
                     launch(self, self->ajouter(c));
             })
                                : std::function<void()>()}));
    }
}

QCoro::Task<void> EditorShareScreen::ajouter(Json candidat)
{
    ScreenGuard guard(this);
    const QString nom = textOf(candidat, "nom").value_or(QString());
    const QVariant permission =
        co_await guard(showBrivoSheet(this, constructeurActions(lignesPermission()),
                                      {.title = QStringLiteral("Partager avec ") + nom,
                                       .subtitle = textOf(candidat, "email").value_or(QString())}));
    if (!permission.isValid())
        co_return;
    const std::int64_t id = intOf(candidat, "id").value_or(0);
    enAjout_.insert(id);
    majCandidats();
    std::optional<QString> echec;
    try {
        co_await guard(EditorsApi::partager(item_, candidat, permission.toString()));
    } catch (const BrivoApiError &e) {
        echec = e.display();
    }
    enAjout_.remove(id);
    if (echec) {
        BrivoToast::error(this, *echec);
        majCandidats();
        co_return;
    }
    BrivoHaptique::succes();
    BrivoToast::success(this, QStringLiteral("Partagé avec ") + nom, true);
    charger();
}

QCoro::Task<void> EditorShareScreen::retirer(Json partage, QWidget *ancre)
{
    Q_UNUSED(ancre);
    ScreenGuard guard(this);
    const Json *utilisateur = member(partage, "utilisateur");
    const QString nom = utilisateur ? textOf(*utilisateur, "nom").value_or(QStringLiteral("?"))
                                    : QStringLiteral("?");
    const bool ok = co_await guard(
        brivoConfirm(this, QStringLiteral("Pour le lui rendre, il faudra le lui repartager."),
                     {.title = QStringLiteral("Retirer l’accès de ") + nom + QStringLiteral(" ?"),
                      .confirmLabel = QStringLiteral("Retirer l’accès"),
                      .danger = true}));
    if (!ok)
        co_return;
    try {
        const Json *id = member(partage, "id");
        co_await guard(EditorsApi::retirerPartage(item_, id ? *id : Json()));
    } catch (const BrivoApiError &e) {
        BrivoToast::error(this, e.display());
        co_return;
    }
    BrivoToast::success(this, QStringLiteral("Accès retiré"));
    charger();
}

}  // namespace brivo::editors
