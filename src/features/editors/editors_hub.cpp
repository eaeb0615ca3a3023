#include "features/editors/editors_hub.h"

#include "core/crypto/e2ee_key_service.h"
#include "core/session/app_session.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_painted_list.h"
#include "design/components/brivo_painted_row.h"
#include "design/components/brivo_recherche.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_tabs.h"
#include "design/components/brivo_text_label.h"
#include "design/format/brivo_format.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_theme.h"
#include "features/editors/editor_actions.h"
#include "features/editors/editors_crypto.h"
#include "features/editors/natif/ecran_editeur_natif.h"
#include "features/editors/natif/surcouche_verrou.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace brivo::editors {

// The painted rows of the hub; each row borrows an "Actions" button.
class ModeleLignesEditeurs final : public BrivoPaintedListModel {
    Q_OBJECT
public:
    static constexpr int kBouton = 40;
    std::vector<EditorItem> lignes;

    int count() const override { return int(lignes.size()); }
    int heightFor(int row, int width) const override
    {
        return painter_.height(ligne(row), width - kBouton, BrivoTheme::instance().tokens());
    }
    void paint(QPainter &p, const BrivoPaintedRowState &state,
               const BrivoTokens &tokens) const override
    {
        if (state.hovered)
            p.fillRect(state.rect, QColor(tokens.fill));
        painter_.paint(p, ligne(state.row), state.rect.adjusted(0, 0, -kBouton, 0), tokens);
    }
    QString accessibleText(int row) const override { return ligne(row).accessibleText(); }
    int widgetKind(int) const override { return 1; }
    QWidget *createWidget(int) override
    {
        auto *b = new BrivoBoutonBarre({.icon = glyphe::ellipse(),
                                        .tooltip = QStringLiteral("Actions"),
                                        .onPressed = []() {}});
        connect(b, &QAbstractButton::clicked, this,
                [this, b]() { emit actionsDemandees(b->property("ligne").toInt()); });
        return b;
    }
    void bindWidget(QWidget *widget, int row) override { widget->setProperty("ligne", row); }
    QRect widgetRect(int, const QRect &r) const override
    {
        return QRect(r.right() - kBouton + 6, r.center().y() - 14, 28, 28);
    }

    void remplacer(std::vector<EditorItem> items)
    {
        lignes = std::move(items);
        emit modelReset();
    }

signals:
    void actionsDemandees(int row);

private:
    BrivoPaintedRow ligne(int row) const
    {
        const EditorItem &i = lignes.at(std::size_t(row));
        const EditorKindInfo &info = infos(i.kind);
        BrivoPaintedRow r;
        r.title = i.titre;
        r.subtitle = sousTitreLigne(i);
        r.subtitleMaxLines = 2;
        r.glyph = BrivoIcon::path(info.module);
        r.glyphTile = BrivoTokens::moduleColor(info.couleur);
        if (i.lectureSeule())
            r.badge = QStringLiteral("Lecture");
        return r;
    }
    BrivoRowPainter painter_;
};

std::vector<EditorItem> FiltresHub::visibles(const std::vector<EditorItem> &items) const
{
    const QString q = recherche.trimmed().toLower();
    std::vector<EditorItem> out;
    for (const EditorItem &i : items) {
        if (kind && i.kind != *kind)
            continue;
        if (vue == VueHub::miens && !i.estProprietaire())
            continue;
        if (vue == VueHub::recus && i.estProprietaire())
            continue;
        if (!q.isEmpty() && !i.titre.toLower().contains(q)
            && !i.proprietaireNom().toLower().contains(q))
            continue;
        out.push_back(i);
    }
    return out;
}

std::array<int, 3> comptesVues(const std::vector<EditorItem> &items)
{
    std::array<int, 3> n = {int(items.size()), 0, 0};
    for (const EditorItem &i : items)
        ++n[i.estProprietaire() ? 1 : 2];
    return n;
}

QString texteCompte(int n)
{
    const QString s = n >= 2 ? QStringLiteral("s") : QString();
    return QString::number(n) + QStringLiteral(" élément") + s + QStringLiteral(" · chiffré") + s
           + QStringLiteral(" de bout en bout");
}

QString sousTitreLigne(const EditorItem &item)
{
    if (!item.titreLisible)
        return textes_hub::kTitreIllisible;
    const QString quand = BrivoFormat::relative(item.misAJour().value_or(QString()));
    if (item.estProprietaire())
        return item.nbPartages() > 0
                   ? quand + QStringLiteral(" · partagé avec ") + QString::number(item.nbPartages())
                   : quand;
    return QStringLiteral("De ") + item.proprietaireNom() + QStringLiteral(" · ") + quand;
}

void trierParDate(std::vector<EditorItem> &items)
{
    std::stable_sort(items.begin(), items.end(), [](const EditorItem &a, const EditorItem &b) {
        return a.misAJour().value_or(QString()) > b.misAJour().value_or(QString());
    });
}

EditorListScreen::EditorListScreen(std::optional<EditorKind> fixe, QWidget *ongletsDrive,
                                   QWidget *parent)
    : QWidget(parent), fixe_(fixe)
{
    modele_ = new ModeleLignesEditeurs;
    modele_->setParent(this);
    connect(modele_, &ModeleLignesEditeurs::actionsDemandees, this,
            [this](int row) { actions(row); });

    auto *corps = new QWidget;
    corps_ = new QVBoxLayout(corps);
    corps_->setContentsMargins(16, 8, 16, 0);
    corps_->setSpacing(10);
    if (ongletsDrive)
        corps_->addWidget(ongletsDrive);
    filtresVue_ = new QWidget;
    auto *filtres = new QVBoxLayout(filtresVue_);
    filtres->setContentsMargins(0, 0, 0, 0);
    filtres->setSpacing(10);
    auto *recherche = new BrivoRecherche(QStringLiteral("Rechercher un titre"),
                                         [this](const QString &t) { setRecherche(t); });
    filtres->addWidget(recherche);
    onglets_ = new BrivoSegmentedTabs({.tabs = {{QStringLiteral("Tous")},
                                                {QStringLiteral("Les miens")},
                                                {QStringLiteral("Partagés")}},
                                       .onChanged = [this](int i) { setVue(VueHub(i)); }});
    filtres->addWidget(onglets_);
    puces_ = new QWidget;
    new QHBoxLayout(puces_);
    puces_->layout()->setContentsMargins(0, 0, 0, 0);
    filtres->addWidget(puces_);
    corps_->addWidget(filtresVue_);
    zone_ = new QWidget;
    zone_->setLayout(new QVBoxLayout);
    zone_->layout()->setContentsMargins(0, 0, 0, 0);
    corps_->addWidget(zone_, 1);

    const std::vector<EditorKind> k = kinds();
    BrivoPage::Options o;
    o.title = fixe_ ? infos(*fixe_).pluriel : QStringLiteral("Documents");
    if (!k.empty())
        o.primaryAction =
            BrivoPageAction{glyphe::plus(),
                            fixe_ ? QStringLiteral("Nouveau : ") + infos(*fixe_).singulier.toLower()
                                  : QStringLiteral("Nouveau document"),
                            [this]() { nouveau(); },
                            {}};
    o.onRefresh = BrivoRappelActualiser([this]() { charger(); });
    // One column of at most 720 points, centred.
    auto *cadre = new QWidget;
    auto *centre = new QHBoxLayout(cadre);
    centre->setContentsMargins(0, 0, 0, 0);
    corps->setMaximumWidth(720);
    centre->addWidget(corps);
    o.body = cadre;
    auto *page = new BrivoPage(o, this);
    auto *racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->addWidget(page);

    notificateur_ = E2eeKeyService::unlockedNotifier().addNotifier([this]() {
        if (!E2eeKeyService::isUnlocked())
            EditorsCrypto::oublier();
        charger();
    });
    majFiltres();
    maj();
    charger();
}

EditorListScreen::~EditorListScreen() = default;

std::vector<EditorKind> EditorListScreen::kinds() const
{
    if (fixe_)
        return permis(*fixe_) ? std::vector<EditorKind>{*fixe_} : std::vector<EditorKind>{};
    return disponibles();
}

void EditorListScreen::charger() { launch(this, load()); }

QCoro::Task<void> EditorListScreen::load()
{
    ScreenGuard guard(this);
    const int generation = ++generation_;
    const std::optional<UserModel> user = AppSession::instance().user();
    bool charge = false;
    if (user)
        charge = co_await guard(EditorsCrypto::charger(user->id));
    if (generation != generation_)
        co_return;
    if (!charge) {
        chargement_ = false;
        maj();
        co_return;
    }
    erreur_.reset();
    try {
        std::vector<QCoro::Task<std::vector<EditorItem>>> taches;
        for (EditorKind k : kinds())
            taches.push_back(EditorsApi::lister(k));
        std::vector<EditorItem> tous;
        for (auto &t : taches) {
            std::vector<EditorItem> part = co_await guard(std::move(t));
            tous.insert(tous.end(), part.begin(), part.end());
        }
        trierParDate(tous);
        if (generation != generation_)
            co_return;
        items_ = std::move(tous);
    } catch (const BrivoApiError &e) {
        if (generation != generation_)
            co_return;
        erreur_ = e.display();
    }
    chargement_ = false;
    majFiltres();
    maj();
}

void EditorListScreen::setRecherche(const QString &texte)
{
    filtres_.recherche = texte;
    maj();
}

void EditorListScreen::setVue(VueHub vue)
{
    filtres_.vue = vue;
    onglets_->setSelected(int(vue));
    maj();
}

void EditorListScreen::setFiltreKind(std::optional<EditorKind> kind)
{
    BrivoHaptique::selection();
    filtres_.kind = kind;
    majFiltres();
    maj();
}

void EditorListScreen::majFiltres()
{
    const std::array<int, 3> n = comptesVues(items_);
    onglets_->setTabs({{QStringLiteral("Tous"), n[0]},
                       {QStringLiteral("Les miens"), n[1]},
                       {QStringLiteral("Partagés"), n[2]}},
                      int(filtres_.vue));
    QLayout *l = puces_->layout();
    while (QLayoutItem *it = l->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    const std::vector<EditorKind> k = kinds();
    const bool montrer = !fixe_ && k.size() > 1;
    puces_->setVisible(montrer);
    if (!montrer)
        return;
    const auto puce = [this, l](const QString &libelle, std::optional<EditorKind> kind) {
        const bool choisie = filtres_.kind == kind;
        l->addWidget(new BrivoButton(
            {.label = libelle,
             .variant = choisie ? BrivoButtonVariant::Primary : BrivoButtonVariant::Secondary,
             .size = BrivoButtonSize::Sm,
             .brivoIcon = kind ? infos(*kind).module : QString()},
            [this, kind]() { setFiltreKind(kind); }));
    };
    puce(QStringLiteral("Tout"), std::nullopt);
    for (EditorKind kind : k)
        puce(infos(kind).pluriel, kind);
    static_cast<QHBoxLayout *>(l)->addStretch();
}

QWidget *EditorListScreen::contenu() const
{
    QLayoutItem *it = zone_->layout()->itemAt(0);
    return it ? it->widget() : nullptr;
}

void EditorListScreen::maj()
{
    QLayout *l = zone_->layout();
    QWidget *ancien = contenu();
    QWidget *vue = nullptr;
    const std::vector<EditorKind> k = kinds();
    const std::vector<EditorItem> visibles = filtres_.visibles(items_);
    filtresVue_->setVisible(!k.empty() && E2eeKeyService::isUnlocked());
    if (k.empty()) {
        etatAffiche_ = QStringLiteral("sans_editeur");
        vue = new BrivoEmptyState({.icon = BrivoSymbole::InfoCercle,
                                   .title = textes_hub::kAucunEditeur,
                                   .message = textes_hub::kRoleSansEditeur});
    } else if (!E2eeKeyService::isUnlocked()) {
        etatAffiche_ = QStringLiteral("verrouille");
        vue = new SurcoucheVerrouCles(
            QStringLiteral("Pour les ouvrir, tape ton mot de passe de chiffrement : celui que tu "
                           "as choisi pour protéger tes fichiers, différent de ton mot de passe "
                           "de connexion."),
            [this]() { charger(); });
    } else if (chargement_) {
        etatAffiche_ = QStringLiteral("chargement");
        vue = brivoListSkeleton(6, true);
    } else if (erreur_ && items_.empty()) {
        etatAffiche_ = QStringLiteral("erreur");
        vue = brivoErrorState(*erreur_, [this]() { charger(); });
    } else if (!visibles.empty()) {
        etatAffiche_ = QStringLiteral("liste");
        if (!liste_) {
            liste_ = new BrivoPaintedList;
            liste_->setModel(modele_);
            liste_->setDividers(true, 60);
            connect(liste_, &BrivoPaintedList::activated, this, [this](int row) { ouvrir(row); });
            auto *pied = new BrivoTextLabel(QString(),
                                            BrivoType(BrivoTheme::instance().tokens())
                                                .body(BrivoTheme::instance().tokens().text3, 0.82));
            pied->setAlignment(Qt::AlignCenter);
            pied->setObjectName(QStringLiteral("compte"));
            liste_->setFooter(pied);
        }
        modele_->remplacer(visibles);
        if (auto *pied = liste_->findChild<BrivoTextLabel *>(QStringLiteral("compte")))
            pied->setText(texteCompte(int(visibles.size())));
        if (ancien == liste_)
            return;
        vue = liste_;
    } else if (!filtres_.recherche.isEmpty()) {
        etatAffiche_ = QStringLiteral("vide");
        vue = new BrivoEmptyState({.icon = GlyphePath{glyphe::loupe()},
                                   .title = QStringLiteral("Aucun résultat"),
                                   .message = QStringLiteral("Rien ne correspond à « ")
                                              + filtres_.recherche + QStringLiteral(" »."),
                                   .compact = true});
    } else if (filtres_.vue == VueHub::recus) {
        etatAffiche_ = QStringLiteral("vide");
        vue = new BrivoEmptyState(
            {.icon = GlypheKit::Document,
             .title = QStringLiteral("Rien de partagé avec toi"),
             .message = QStringLiteral("Quand un collègue t’ouvre un document, il apparaît ici.")});
    } else {
        etatAffiche_ = QStringLiteral("vide");
        const std::optional<EditorKind> kind = filtres_.kind ? filtres_.kind : fixe_;
        vue = new BrivoEmptyState(
            {.icon = kind ? BrivoGlyph(GlyphePath{BrivoIcon::path(infos(*kind).module)})
                          : BrivoGlyph(GlypheKit::Document),
             .title = kind ? QStringLiteral("Aucun élément") : QStringLiteral("Aucun document"),
             .message = textes_hub::kVideTexte,
             .actionLabel = QStringLiteral("Créer"),
             .onAction = [this]() { nouveau(); }});
    }
    if (ancien) {
        l->removeWidget(ancien);
        if (ancien == liste_)
            ancien->hide();
        else
            ancien->deleteLater();
    }
    l->addWidget(vue);
    vue->show();
}

void EditorListScreen::nouveau() { launch(this, creer()); }

QCoro::Task<void> EditorListScreen::creer()
{
    ScreenGuard guard(this);
    const std::optional<EditorKind> pre = filtres_.kind ? filtres_.kind : fixe_;
    const std::optional<EditorItem> item =
        co_await guard(showCreateEditorSheet(this, pre, kinds()));
    if (!item)
        co_return;
    items_.insert(items_.begin(), *item);
    majFiltres();
    maj();
    co_await guard(openCollaborativeEditor(this, *item));
    charger();
}

void EditorListScreen::ouvrir(int ligneVisible)
{
    const std::vector<EditorItem> v = visibles();
    if (ligneVisible < 0 || ligneVisible >= int(v.size()))
        return;
    launch(this, ouvrirItem(v[std::size_t(ligneVisible)]));
}

QCoro::Task<void> EditorListScreen::ouvrirItem(EditorItem item)
{
    ScreenGuard guard(this);
    co_await guard(openCollaborativeEditor(this, std::move(item)));
    charger();
}

void EditorListScreen::actions(int ligneVisible)
{
    const std::vector<EditorItem> v = visibles();
    if (ligneVisible < 0 || ligneVisible >= int(v.size()))
        return;
    launch(this, menuLigne(v[std::size_t(ligneVisible)]));
}

QCoro::Task<void> EditorListScreen::menuLigne(EditorItem item)
{
    ScreenGuard guard(this);
    const std::optional<EditorActionResult> r = co_await guard(showEditorActions(this, item));
    if (!r)
        co_return;
    const QString id = item.id();
    const auto meme = [&](const EditorItem &i) { return i.id() == id && i.kind == item.kind; };
    if (r->supprime)
        std::erase_if(items_, meme);
    if (r->item)
        for (EditorItem &i : items_)
            if (meme(i))
                i = *r->item;
    majFiltres();
    maj();
    if (r->recharger)
        charger();
}

}  // namespace brivo::editors

#include "editors_hub.moc"
