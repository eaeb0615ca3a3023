#include "features/vault/vault_list_screen.h"

#include "core/api/brivo_api_error.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/erreurs/launch.h"
#include "design/components/brivo_field.h"
#include "design/components/brivo_glyph_view.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_tabs.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/kit/navigator.h"
#include "design/theme/brivo_type.h"
#include "features/vault/coffre_api.h"
#include "features/vault/lignes_coffre.h"
#include "features/vault/vault_detail_screen.h"
#include "shared/e2ee_acces/acces_chiffrement.h"
#include "shared/e2ee_acces/glyphes_chiffrement.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

namespace brivo::vault {

Q_LOGGING_CATEGORY(lcCoffres, "brivo.vault.liste")

namespace {

// A placeholder row: an avatar and two lines.
QWidget *ligneSquelette()
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(16, 10, 16, 10);
    row->addWidget(brivoSkeleton(40, 40, 12));
    auto *col = new QVBoxLayout;
    col->addWidget(brivoSkeleton(std::nullopt, 12, 6));
    col->addWidget(brivoSkeleton(140, 10, 5));
    row->addLayout(col, 1);
    return w;
}

}  // namespace

QWidget *squelettesCoffre(int n)
{
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < n; ++i)
        col->addWidget(ligneSquelette());
    col->addStretch(1);
    return w;
}

QWidget *ligneCadenas(const QString &texte)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(6);
    row->addWidget(new BrivoGlyphView(glyphes_chiffrement::cadenas(), 13,
                                      [](const BrivoTokens &t) { return t.text3; }));
    const BrivoTokens t = BrivoTokens::of(w);
    auto *lbl = new BrivoTextLabel(texte, BrivoType(t).body(t.text3, 0.85), 2);
    lbl->setObjectName(QStringLiteral("ligne-cadenas"));
    row->addWidget(lbl, 1);
    return w;
}

VaultListScreen::Ouvrir &VaultListScreen::ouvreur()
{
    static Ouvrir o = [](QWidget *from, VaultSummary s, UserModel u) -> QCoro::Task<void> {
        Navigator *nav = Navigator::of(from);
        if (!nav)
            co_return;
        // A named route: a lambda made inside the awaited expression would be destroyed twice.
        Route route{QStringLiteral("coffre-fort/dossier"),
                    [s, u](const QVariant &) -> QWidget * { return new VaultDetailScreen(s, u); }};
        co_await nav->push(std::move(route));
    };
    return o;
}

VaultListScreen::VaultListScreen(UserModel user, QWidget *parent)
    : QWidget(parent), user_(std::move(user))
{
    setObjectName(QStringLiteral("coffre-fort"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    suivi_ = E2eeKeyService::unlockedNotifier().addNotifier([this]() { reconstruire(); });
    reconstruire();
}

VaultListScreen::~VaultListScreen() = default;

void VaultListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (premiereVue_)
        return;
    premiereVue_ = true;
    // Loaded once after the first frame, even while the keys are locked.
    QTimer::singleShot(0, this, [this]() { launch(this, _load()); });
}

QString VaultListScreen::titreCoffre(const VaultSummary &s)
{
    return E2eeKeyService::decryptVaultName(s.nameBlob()).value_or(QStringLiteral("Sans nom"));
}

VaultListScreen::Corps VaultListScreen::corps() const
{
    if (!E2eeKeyService::isUnlocked())
        return Corps::verrou;
    if (chargement_)
        return Corps::chargement;
    if (echec_ && owned_.empty() && shared_.empty())
        return Corps::erreur;
    return (onglet_ == 0 ? owned_ : shared_).empty() ? Corps::vide : Corps::liste;
}

bool VaultListScreen::actionPrincipale() const
{
    return E2eeKeyService::isUnlocked() && onglet_ == 0;
}

std::vector<std::pair<QString, QString>> VaultListScreen::lignes() const
{
    std::vector<std::pair<QString, QString>> out;
    if (corps() != Corps::liste)
        return out;
    for (const VaultSummary &s : onglet_ == 0 ? owned_ : shared_)
        out.emplace_back(titreCoffre(s), s.sousTitre());
    return out;
}

void VaultListScreen::choisirOnglet(int onglet)
{
    if (onglet == onglet_)
        return;
    onglet_ = onglet;
    reconstruire();
}

QCoro::Task<void> VaultListScreen::_load()
{
    QPointer<VaultListScreen> garde(this);
    try {
        ListeCoffres l = co_await CoffreApi::coffres();
        if (!garde)
            co_return;
        owned_ = std::move(l.owned);
        shared_ = std::move(l.shared);
        echec_ = false;
    } catch (const std::exception &e) {
        qCWarning(lcCoffres) << "liste des dossiers :" << e.what();
        if (!garde)
            co_return;
        echec_ = true;
    }
    chargement_ = false;
    reconstruire();
}

QCoro::Task<void> VaultListScreen::_createVault()
{
    QPointer<VaultListScreen> garde(this);
    BrivoSheetOptions o;
    o.title = QStringLiteral("Nouveau dossier de mots de passe");
    o.subtitle = QStringLiteral("Son nom est chiffré avant de quitter l’appareil.");
    auto *tuile = new BrivoGlyphView(glyphes_chiffrement::cadenas(), 18,
                                     [](const BrivoTokens &t) { return t.onBrand; });
    tuile->setBox(36);
    tuile->setTuile(BrivoTheme::instance().tokens().brand, 10);
    o.leading = tuile;
    auto champ = std::make_shared<QPointer<BrivoField>>();
    o.actions = {{QStringLiteral("Annuler"), [](BrivoSheet &s) { s.close(); },
                  BrivoButtonVariant::Secondary},
                 {QStringLiteral("Créer"),
                  [champ](BrivoSheet &s) { s.close(*champ ? (*champ)->text() : QString()); },
                  BrivoButtonVariant::Primary}};
    std::function<QWidget *(BrivoSheet &)> contenu = [champ](BrivoSheet &sheet) -> QWidget * {
        QPointer<BrivoSheet> s(&sheet);
        BrivoField::Options fo;
        fo.label = QStringLiteral("Nom du dossier");
        fo.placeholder = QStringLiteral("Accès fournisseurs");
        fo.autofocus = true;
        fo.onSubmitted = [s](const QString &texte) {
            if (s)
                s->close(texte);
        };
        auto *f = new BrivoField(std::move(fo));
        *champ = f;
        return f;
    };
    const QVariant v = co_await showBrivoSheet(this, std::move(contenu), std::move(o));
    if (!garde || !v.isValid())
        co_return;
    co_await creer(v.toString());
}

QCoro::Task<bool> VaultListScreen::creer(QString nom)
{
    QPointer<VaultListScreen> garde(this);
    nom = nom.trimmed();
    if (nom.isEmpty())
        co_return false;
    VaultSummary s;
    try {
        const Json bundle = E2eeKeyService::createVaultBundle(nom);
        s.id = co_await CoffreApi::creer(bundle);
        s.isOwner = true;
        s.encryptedName = textOf(bundle, "encrypted_name").value_or(QString());
        s.nameNonce = textOf(bundle, "name_nonce").value_or(QString());
    } catch (const std::exception &e) {
        if (garde)
            BrivoToast::error(
                garde, QStringLiteral("Création impossible : ") + BrivoApiError::from(e).display());
        co_return false;
    }
    if (!garde)
        co_return true;
    _openVault(s);
    co_return true;
}

void VaultListScreen::_openVault(const VaultSummary &summary) { launch(this, ouvrir(summary)); }

QCoro::Task<void> VaultListScreen::ouvrir(VaultSummary summary)
{
    QPointer<VaultListScreen> garde(this);
    if (ouvreur())
        co_await ouvreur()(this, std::move(summary), user_);
    if (garde)
        co_await _load();
}

void VaultListScreen::reconstruire()
{
    QLayout *l = layout();
    viderCoffre(l);
    modele_ = nullptr;
    BrivoPage::Options o;
    o.title = QStringLiteral("Coffre-fort");
    o.helpKey = QStringLiteral("coffre-fort");
    if (!E2eeKeyService::isUnlocked()) {
        o.body = new E2eeLockedOverlay(acces_textes::kMessageVerrou, [this]() { reconstruire(); });
        page_ = new BrivoPage(std::move(o));
        l->addWidget(page_);
        return;
    }
    if (actionPrincipale())
        o.primaryAction = BrivoPageAction{
            glyphes_chiffrement::ajouter().path, QStringLiteral("Nouveau dossier"),
            [this]() { launch(this, _createVault()); }, QStringLiteral("coffre-nouveau")};
    o.onRefresh = [this]() { launch(this, _load()); };
    BrivoSegmentedTabs::Options to;
    to.tabs = {{QStringLiteral("Mes dossiers"), chargement_ ? 0 : int(owned_.size())},
               {QStringLiteral("Partagés"), chargement_ ? 0 : int(shared_.size())}};
    to.selected = onglet_;
    to.onChanged = [this](int i) {
        QTimer::singleShot(0, this, [this, i]() { choisirOnglet(i); });
    };
    auto *onglets = new BrivoSegmentedTabs(std::move(to));
    onglets->setObjectName(QStringLiteral("onglets"));
    o.body = corpsCoffre({onglets,
                          ligneCadenas(QStringLiteral("Chiffré sur ton appareil : le serveur ne "
                                                      "voit jamais ce que tu ranges ici.")),
                          construireCorps()});
    page_ = new BrivoPage(std::move(o));
    l->addWidget(page_);
}

QWidget *VaultListScreen::construireCorps()
{
    switch (corps()) {
    case Corps::verrou:
    case Corps::chargement: return squelettesCoffre(4);
    case Corps::erreur:
        return brivoErrorState(
            QStringLiteral("Tes dossiers de mots de passe n’ont pas pu être chargés."),
            [this]() { launch(this, _load()); });
    case Corps::vide: {
        BrivoEmptyState::Options e;
        if (onglet_ == 0) {
            e.icon = glyphes_chiffrement::cadenas();
            e.title = QStringLiteral("Range ton premier mot de passe");
            e.message = QStringLiteral(
                "Range identifiants, notes et cartes à l’abri : le serveur "
                "ne voit jamais leur contenu.");
            e.actionLabel = QStringLiteral("Nouveau dossier");
            e.onAction = [this]() { launch(this, _createVault()); };
        } else {
            e.icon = glyphes_chiffrement::deuxPersonnes();
            e.title = QStringLiteral("Rien de partagé");
            e.message = QStringLiteral(
                "Les dossiers qu’un collègue partage avec toi apparaîtront "
                "ici.");
        }
        auto *vide = new BrivoEmptyState(std::move(e));
        vide->setObjectName(QStringLiteral("vide"));
        return vide;
    }
    case Corps::liste: break;
    }
    const std::vector<VaultSummary> &liste = onglet_ == 0 ? owned_ : shared_;
    std::vector<BrivoPaintedRow> rows;
    const BrivoTokens t = BrivoTheme::instance().tokens();
    for (const VaultSummary &s : liste) {
        BrivoPaintedRow r;
        r.title = titreCoffre(s);
        r.subtitle = s.sousTitre();
        r.glyph = s.isOwner ? glyphes_chiffrement::cadenas().path
                            : glyphes_chiffrement::dossierPersonne().path;
        r.glyphTile = s.isOwner ? t.brand : t.success;
        r.chevron = true;
        rows.push_back(std::move(r));
    }
    modele_ = new LignesCoffre(this);
    modele_->setLignes(std::move(rows));
    auto *vue = listeCoffre(modele_);
    vue->setObjectName(QStringLiteral("liste"));
    connect(vue, &BrivoPaintedList::activated, this, [this](int row) {
        const std::vector<VaultSummary> &l = onglet_ == 0 ? owned_ : shared_;
        if (row >= 0 && row < int(l.size()))
            _openVault(l[std::size_t(row)]);
    });
    connect(vue, &QObject::destroyed, modele_, &QObject::deleteLater);
    return vue;
}

}  // namespace brivo::vault
