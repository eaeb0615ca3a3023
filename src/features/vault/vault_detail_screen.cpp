#include "features/vault/vault_detail_screen.h"

#include "core/api/brivo_api_error.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/erreurs/launch.h"
#include "core/medias/medias_systeme.h"
#include "design/components/brivo_avatar.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_confirm.h"
#include "design/components/brivo_field.h"
#include "design/components/brivo_glyph_view.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_list_section.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/kit/brivo_plateforme.h"
#include "design/theme/brivo_type.h"
#include "features/vault/apercu_piece_jointe.h"
#include "features/vault/coffre_api.h"
#include "features/vault/lignes_coffre.h"
#include "shared/e2ee_acces/glyphes_chiffrement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace brivo::vault {

Q_LOGGING_CATEGORY(lcCoffre, "brivo.vault.dossier")

namespace {

const QString kMasque = QStringLiteral("••••••••");

BrivoGlyphView *tuileType(const GlyphePath &glyphe)
{
    auto *tuile = new BrivoGlyphView(glyphe, 18, [](const BrivoTokens &t) { return t.onBrand; });
    tuile->setBox(36);
    tuile->setTuile(BrivoTheme::instance().tokens().brand, 10);
    return tuile;
}

// A rounded block of the surface colour with a hairline border.
class Bloc final : public QWidget {
public:
    explicit Bloc(QWidget *parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(t.line), t.hairline()));
        p.setBrush(QColor(t.fill));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

class Filet final : public QWidget {
public:
    Filet() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(BrivoTokens::of(this).line));
    }
};

}  // namespace

// --- RevealField ---

RevealField::RevealField(QString label, QString value, bool secret, QWidget *parent)
    : QWidget(parent), label_(std::move(label)), value_(std::move(value)), secret_(secret)
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 8, 10);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(new BrivoTextLabel(label_, type.body(t.text3, 0.78, 600)));
    auto *valeur = new BrivoTextLabel(QString(), type.mono(t.text, 0.95), 3);
    valeur->setObjectName(QStringLiteral("valeur"));
    valueLabel_ = valeur;
    col->addWidget(valeur);
    row->addLayout(col, 1);
    if (secret_) {
        BrivoButton::State s{QString(), BrivoButtonVariant::Ghost, BrivoButtonSize::Sm};
        s.tooltip = QStringLiteral("Afficher");
        s.label = QStringLiteral("Afficher");
        eye_ = new BrivoButton(s, [this]() { toggle(); });
        eye_->setObjectName(QStringLiteral("oeil"));
        row->addWidget(eye_);
    }
    BrivoButton::State c{QStringLiteral("Copier"), BrivoButtonVariant::Ghost, BrivoButtonSize::Sm};
    c.tooltip = QStringLiteral("Copier");
    auto *copier = new BrivoButton(c, [this]() { copy(); });
    copier->setObjectName(QStringLiteral("copier"));
    row->addWidget(copier);
    refresh();
}

QString RevealField::shown() const { return secret_ && !revealed_ ? kMasque : value_; }

void RevealField::refresh()
{
    static_cast<QLabel *>(valueLabel_)->setText(shown());
    if (eye_) {
        BrivoButton::State s = eye_->state();
        s.label = s.tooltip = revealed_ ? QStringLiteral("Masquer") : QStringLiteral("Afficher");
        eye_->setState(s);
    }
}

void RevealField::toggle()
{
    revealed_ = !revealed_;
    refresh();
}

void RevealField::copy()
{
    BrivoPlateforme::instance().copierLocal(value_);
    BrivoToast::success(this,
                        label_ + QStringLiteral(" copié — effacé du presse-papiers dans 1 minute"));
}

// --- EntryBody ---

EntryBody::EntryBody(const VaultEntry &entry, const Json &content, std::function<void()> openFile,
                     QWidget *parent)
    : QWidget(parent)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    std::vector<QWidget *> champs;
    for (const QString &cle : champsVus(entry.entryType)) {
        const QString v = texte(content, cle.toUtf8().constData());
        if (!v.isEmpty())
            champs.push_back(new RevealField(libelleChamp(cle), v, champSecret(cle)));
    }
    if (!champs.empty()) {
        auto *bloc = new Bloc;
        bloc->setObjectName(QStringLiteral("champs"));
        auto *b = new QVBoxLayout(bloc);
        b->setContentsMargins(0, 0, 0, 0);
        b->setSpacing(0);
        for (std::size_t i = 0; i < champs.size(); ++i) {
            if (i > 0)
                b->addWidget(new Filet);
            b->addWidget(champs[i]);
        }
        col->addWidget(bloc);
    }
    if (entry.entryType == QLatin1String("file")) {
        const QString nom = texte(content, "filename");
        BrivoButton::State s{nom.isEmpty() ? QStringLiteral("Ouvrir la pièce jointe")
                                           : QStringLiteral("Ouvrir ") + nom,
                             BrivoButtonVariant::Secondary, BrivoButtonSize::Md};
        s.expand = true;
        auto *ouvrir = new BrivoButton(s, std::move(openFile));
        ouvrir->setObjectName(QStringLiteral("ouvrir"));
        col->addWidget(ouvrir);
    }
    const QString notes = texte(content, "notes");
    if (!notes.isEmpty()) {
        auto *bloc = new Bloc;
        auto *b = new QVBoxLayout(bloc);
        b->setContentsMargins(14, 12, 14, 12);
        const BrivoTokens t = BrivoTokens::of(this);
        auto *lbl = new BrivoTextLabel(notes, BrivoType(t).body(t.text, 0.92), 200);
        lbl->setObjectName(QStringLiteral("notes"));
        lbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
        b->addWidget(lbl);
        col->addWidget(bloc);
    }
}

// --- EntryForm ---

EntryForm::EntryForm(QString type, std::optional<Json> content, QWidget *parent)
    : QWidget(parent), type_(std::move(type))
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    const Json vide = Json::object();
    const Json &c = content ? *content : vide;
    QStringList cles = {QStringLiteral("title")};
    cles << champsFormulaire(type_);
    for (const QString &cle : cles) {
        BrivoField::Options fo;
        fo.label = libelleChamp(cle);
        fo.initial = textOrNumberOf(c, cle.toUtf8().constData()).value_or(QString());
        if (cle == QLatin1String("notes")) {
            fo.minLines = 3;
            fo.maxLines = 6;
        }
        fo.obscure = cle == QLatin1String("password") || cle == QLatin1String("cvv");
        fo.numeric = cle == QLatin1String("number") || cle == QLatin1String("cvv");
        fo.autofocus = cle == QLatin1String("title") && !content;
        if (cle == QLatin1String("url"))
            fo.validation = nullptr;
        auto *f = new BrivoField(std::move(fo));
        f->setObjectName(cle);
        champs_[cle] = f;
        col->addWidget(f);
    }
}

std::map<QString, QString> EntryForm::valeurs() const
{
    std::map<QString, QString> out;
    for (const auto &[cle, w] : champs_)
        out[cle] = static_cast<BrivoField *>(w)->text();
    return out;
}

QWidget *EntryForm::champ(const QString &cle) const
{
    const auto it = champs_.find(cle);
    return it == champs_.end() ? nullptr : it->second;
}

Json EntryForm::contenu() const { return contenuSaisi(type_, valeurs()); }

// --- VaultDetailScreen ---

VaultDetailScreen::Apercu &VaultDetailScreen::apercu()
{
    static Apercu a = [](QString chemin, QString mime) -> QCoro::Task<bool> {
        co_return co_await ouvrirApercu(std::move(chemin),
                                        mime.isEmpty() ? std::nullopt : std::optional(mime), true);
    };
    return a;
}

VaultDetailScreen::VaultDetailScreen(VaultSummary summary, UserModel user, QWidget *parent)
    : QWidget(parent),
      summary_(std::move(summary)),
      user_(std::move(user)),
      titre_(E2eeKeyService::decryptVaultName(summary_.nameBlob())
                 .value_or(QStringLiteral("Sans nom"))),
      proprietaire_(summary_.isOwner)
{
    setObjectName(QStringLiteral("coffre-dossier"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    reconstruire();
}

VaultDetailScreen::~VaultDetailScreen() = default;

void VaultDetailScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (premiereVue_)
        return;
    premiereVue_ = true;
    QTimer::singleShot(0, this, [this]() { launch(this, _load()); });
}

VaultDetailScreen::Corps VaultDetailScreen::corps() const
{
    if (chargement_)
        return Corps::chargement;
    if (echec_ && entries_.empty())
        return Corps::erreur;
    if (!cle_)
        return Corps::illisible;
    return entries_.empty() ? Corps::vide : Corps::entrees;
}

QString VaultDetailScreen::ligneEntete() const
{
    return ligneEntrees(entries_.size(), proprietaire_);
}

std::vector<std::pair<QString, QString>> VaultDetailScreen::lignes() const
{
    std::vector<std::pair<QString, QString>> out;
    if (corps() != Corps::entrees)
        return out;
    static const Json vide = Json::object();
    for (int i : visibles_) {
        const VaultEntry &e = entries_[std::size_t(i)];
        const auto it = contents_.find(e.id);
        const Json &c = it == contents_.end() ? vide : it->second;
        out.emplace_back(titreEntree(c), sousTitreEntree(e.entryType, c));
    }
    return out;
}

void VaultDetailScreen::filtrer(const QString &query)
{
    filtre_ = query;
    visibles_ = vault::filtrer(entries_, contents_, filtre_);
    remplirLignes();
}

QCoro::Task<void> VaultDetailScreen::_load()
{
    QPointer<VaultDetailScreen> garde(this);
    try {
        const Json answer = co_await CoffreApi::coffre(summary_.id);
        CoffreOuvert c = CoffreOuvert::depuis(answer);
        if (garde)
            garde->prendre(std::move(c));
    } catch (const std::exception &e) {
        qCWarning(lcCoffre) << "dossier" << summary_.id << ":" << e.what();
        if (!garde)
            co_return;
        echec_ = true;
        chargement_ = false;
        reconstruire();
    }
}

void VaultDetailScreen::prendre(CoffreOuvert c)
{
    proprietaire_ = c.isOwner;
    cle_ = std::move(c.cle);
    if (c.nom)
        titre_ = *c.nom;
    entries_ = std::move(c.entries);
    contents_ = std::move(c.contents);
    visibles_ = vault::filtrer(entries_, contents_, filtre_);
    echec_ = false;
    chargement_ = false;
    reconstruire();
}

void VaultDetailScreen::_erreur(const BrivoApiError &error)
{
    BrivoToast::error(this, error.display());
}

QCoro::Task<void> VaultDetailScreen::_openEntry(std::int64_t id)
{
    QPointer<VaultDetailScreen> garde(this);
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [id](const VaultEntry &e) { return e.id == id; });
    if (it == entries_.end())
        co_return;
    const VaultEntry entree = *it;
    const Json contenu = contents_.count(id) ? contents_.at(id) : Json::object();
    BrivoSheetOptions o;
    o.title = titreEntree(contenu);
    o.subtitle = libelleType(entree.entryType);
    o.leading = tuileType(glypheType(entree.entryType));
    if (proprietaire_) {
        o.actions.push_back({QStringLiteral("Supprimer"),
                             [](BrivoSheet &s) { s.close(QStringLiteral("delete")); },
                             BrivoButtonVariant::DangerGhost});
        if (entree.entryType != QLatin1String("file"))
            o.actions.push_back({QStringLiteral("Modifier"),
                                 [](BrivoSheet &s) { s.close(QStringLiteral("edit")); },
                                 BrivoButtonVariant::Secondary});
    }
    o.terminer = BrivoSheetAction{QStringLiteral("Fermer"), [](BrivoSheet &s) { s.close(); },
                                  BrivoButtonVariant::Secondary};
    std::function<QWidget *(BrivoSheet &)> vue = [garde, entree,
                                                  contenu](BrivoSheet &) -> QWidget * {
        return new EntryBody(entree, contenu, [garde, entree, contenu]() {
            if (garde)
                launch(garde.data(), garde->_downloadFile(entree, contenu));
        });
    };
    const QVariant v = co_await showBrivoSheet(this, std::move(vue), std::move(o));
    if (!garde)
        co_return;
    if (v.toString() == QLatin1String("edit")) {
        const std::optional<Json> nouveau = co_await _entryForm(entree.entryType, contenu);
        if (garde && nouveau)
            co_await _saveEntry(entree.entryType, *nouveau, entree.id);
    } else if (v.toString() == QLatin1String("delete")) {
        co_await _deleteEntry(entree.id);
    }
}

QCoro::Task<void> VaultDetailScreen::_addEntry()
{
    QPointer<VaultDetailScreen> garde(this);
    BrivoSheetOptions o;
    o.title = QStringLiteral("Nouvelle entrée");
    o.leading = tuileType(glyphes_chiffrement::ajouter());
    std::function<QWidget *(BrivoSheet &)> types = [](BrivoSheet &sheet) -> QWidget * {
        QPointer<BrivoSheet> s(&sheet);
        std::vector<QWidget *> rows;
        for (const QString &type :
             {QStringLiteral("login"), QStringLiteral("note"), QStringLiteral("card")}) {
            BrivoLigne::Options lo;
            lo.title = libelleType(type);
            lo.icon = glypheType(type).path;
            lo.iconColor = BrivoTheme::instance().tokens().brand;
            lo.onTap = [s, type]() {
                if (s)
                    s->close(type);
            };
            auto *l = new BrivoLigne(std::move(lo));
            l->setObjectName(type);
            rows.push_back(l);
        }
        return new BrivoListe(std::move(rows));
    };
    const QVariant v = co_await showBrivoSheet(this, std::move(types), std::move(o));
    if (!garde || !v.isValid() || v.toString().isEmpty())
        co_return;
    const QString type = v.toString();
    const std::optional<Json> contenu = co_await _entryForm(type, std::nullopt);
    if (garde && contenu)
        co_await _saveEntry(type, *contenu, std::nullopt);
}

QCoro::Task<std::optional<Json>> VaultDetailScreen::_entryForm(QString type,
                                                               std::optional<Json> content)
{
    QPointer<VaultDetailScreen> garde(this);
    BrivoSheetOptions o;
    o.title = content ? QStringLiteral("Modifier") : libelleType(type);
    o.subtitle = QStringLiteral("Chiffré dans l’appareil avant l’envoi.");
    o.leading = tuileType(glypheType(type));
    auto formulaire = std::make_shared<QPointer<EntryForm>>();
    o.actions = {{QStringLiteral("Annuler"), [](BrivoSheet &s) { s.close(); },
                  BrivoButtonVariant::Secondary},
                 {QStringLiteral("Enregistrer"),
                  [formulaire](BrivoSheet &s) {
                      if (*formulaire)
                          s.close(QString::fromStdString((*formulaire)->contenu().dump()));
                  },
                  BrivoButtonVariant::Primary}};
    std::function<QWidget *(BrivoSheet &)> contenu = [formulaire, type,
                                                      content](BrivoSheet &) -> QWidget * {
        auto *f = new EntryForm(type, content);
        *formulaire = f;
        return f;
    };
    const QVariant v = co_await showBrivoSheet(this, std::move(contenu), std::move(o));
    if (!garde || !v.isValid())
        co_return std::nullopt;
    co_return parseJson(v.toString().toUtf8());
}

QCoro::Task<void> VaultDetailScreen::_saveEntry(QString type, Json content,
                                                std::optional<std::int64_t> id)
{
    QPointer<VaultDetailScreen> garde(this);
    if (!cle_)
        co_return;
    const Json scelle =
        E2eeKeyService::encryptVaultEntry(*cle_, QString::fromStdString(content.dump()));
    try {
        if (id)
            co_await CoffreApi::remplacer(summary_.id, *id, scelle);
        else
            co_await CoffreApi::ajouter(summary_.id, type, scelle);
    } catch (const std::exception &e) {
        if (garde)
            garde->_erreur(BrivoApiError::from(e));
        co_return;
    }
    if (!garde)
        co_return;
    BrivoToast::success(this, QStringLiteral("Entrée enregistrée"));
    co_await _load();
}

QCoro::Task<void> VaultDetailScreen::_deleteEntry(std::int64_t id)
{
    QPointer<VaultDetailScreen> garde(this);
    BrivoConfirmOptions o;
    o.title = QStringLiteral("Supprimer l’entrée ?");
    o.confirmLabel = QStringLiteral("Supprimer");
    o.danger = true;
    const bool oui = co_await brivoConfirm(
        this, QStringLiteral("Cette entrée sera supprimée définitivement."), o);
    if (garde && oui)
        co_await supprimer(id);
}

QCoro::Task<void> VaultDetailScreen::supprimer(std::int64_t id)
{
    QPointer<VaultDetailScreen> garde(this);
    try {
        co_await CoffreApi::supprimer(summary_.id, id);
    } catch (const std::exception &e) {
        if (garde)
            garde->_erreur(BrivoApiError::from(e));
        co_return;
    }
    if (garde)
        co_await _load();
}

QCoro::Task<void> VaultDetailScreen::_downloadFile(VaultEntry entry, Json content)
{
    QPointer<VaultDetailScreen> garde(this);
    if (!cle_)
        co_return;
    const SecretBytes cle = *cle_;
    try {
        const QByteArray chiffre = co_await CoffreApi::fichier(summary_.id, entry.id);
        if (!garde)
            co_return;
        QByteArray iv;
        try {
            iv = E2eeHelper::fromBase64(entry.fileIv);
        } catch (const E2eeError &) {
        }
        const auto clair = E2eeHelper::decryptFile(chiffre, cle.view(), iv);
        if (!clair) {
            BrivoToast::error(this, QStringLiteral("Déchiffrement impossible"));
            co_return;
        }
        // The name comes from what another user wrote: made safe, in a private folder.
        const auto chemin = ApercuPieceJointe::ecrire(
            QByteArray(reinterpret_cast<const char *>(clair->data()), qsizetype(clair->size())),
            texte(content, "filename"));
        if (!chemin)
            throw BrivoApiError(0, QStringLiteral("fichier"),
                                QStringLiteral("Le fichier n’a pas pu être préparé."));
        if (apercu())
            co_await apercu()(*chemin, QString());
    } catch (const std::exception &e) {
        if (garde)
            garde->_erreur(BrivoApiError::from(e));
    }
}

QCoro::Task<std::vector<VaultUser>> VaultDetailScreen::destinataires()
{
    std::vector<VaultUser> out;
    try {
        for (VaultUser &u : co_await CoffreApi::utilisateurs())
            if (u.publicKey && u.id != user_.id)
                out.push_back(std::move(u));
    } catch (const std::exception &e) {
        qCWarning(lcCoffre) << "collègues :" << e.what();
    }
    co_return out;
}

QCoro::Task<void> VaultDetailScreen::_openShare()
{
    QPointer<VaultDetailScreen> garde(this);
    if (!proprietaire_)
        co_return;
    const std::vector<VaultUser> gens = co_await destinataires();
    if (!garde)
        co_return;
    BrivoSheetOptions o;
    o.title = QStringLiteral("Partager le coffre");
    o.subtitle = QStringLiteral("Accès en lecture seule.");
    o.leading = tuileType(glyphes_chiffrement::personnePlus());
    std::function<QWidget *(BrivoSheet &)> contenu = [gens](BrivoSheet &sheet) -> QWidget * {
        QPointer<BrivoSheet> s(&sheet);
        if (gens.empty()) {
            BrivoEmptyState::Options e;
            e.icon = glyphes_chiffrement::deuxPersonnes();
            e.title = QStringLiteral("Personne à qui partager");
            e.message = QStringLiteral(
                "Seuls les administrateurs ayant configuré leur "
                "chiffrement peuvent recevoir un coffre.");
            e.compact = true;
            return new BrivoEmptyState(std::move(e));
        }
        std::vector<QWidget *> rows;
        for (std::size_t i = 0; i < gens.size(); ++i) {
            BrivoListRow::Options ro;
            ro.leading = new BrivoAvatar({gens[i].displayName, {}, 36});
            ro.title = gens[i].displayName;
            ro.subtitle = gens[i].email;
            ro.onTap = [s, i]() {
                if (s)
                    s->close(int(i));
            };
            rows.push_back(new BrivoListRow(std::move(ro)));
        }
        return new BrivoListe(std::move(rows));
    };
    const QVariant v = co_await showBrivoSheet(this, std::move(contenu), std::move(o));
    if (!garde || !v.isValid())
        co_return;
    const int i = v.toInt();
    if (i >= 0 && i < int(gens.size()))
        co_await partagerAvec(gens[std::size_t(i)]);
}

QCoro::Task<void> VaultDetailScreen::partagerAvec(VaultUser colleague)
{
    QPointer<VaultDetailScreen> garde(this);
    if (!cle_ || !colleague.publicKey)
        co_return;
    const auto scelle = E2eeKeyService::shareVaultKey(*colleague.publicKey, *cle_, titre_);
    if (!scelle) {
        BrivoToast::error(this, QStringLiteral("Échec du chiffrement"));
        co_return;
    }
    try {
        co_await CoffreApi::partager(summary_.id, colleague.id, *scelle);
    } catch (const std::exception &e) {
        if (garde)
            garde->_erreur(BrivoApiError::from(e));
        co_return;
    }
    if (garde)
        BrivoToast::success(garde, QStringLiteral("Partagé avec ") + colleague.displayName);
}

void VaultDetailScreen::reconstruire()
{
    QLayout *l = layout();
    viderCoffre(l);
    modele_ = nullptr;
    BrivoPage::Options o;
    o.title = titre_;
    if (partageOffert())
        o.actions.push_back(new BrivoBoutonBarre({glyphes_chiffrement::personnePlus().path,
                                                  QStringLiteral("Partager l’accès"),
                                                  [this]() { launch(this, _openShare()); }}));
    if (ajoutOffert())
        o.primaryAction =
            BrivoPageAction{glyphes_chiffrement::ajouter().path, QStringLiteral("Nouvelle entrée"),
                            [this]() { launch(this, _addEntry()); }, QString()};
    o.onRefresh = [this]() { launch(this, _load()); };
    o.body = corpsCoffre({construireCorps()});
    page_ = new BrivoPage(std::move(o));
    l->addWidget(page_);
}

void VaultDetailScreen::remplirLignes()
{
    if (!modele_)
        return;
    std::vector<BrivoPaintedRow> rows;
    rows.reserve(visibles_.size());
    const BrivoTokens t = BrivoTheme::instance().tokens();
    for (const auto &[titre, sousTitre] : lignes()) {
        BrivoPaintedRow r;
        r.title = titre;
        r.subtitle = sousTitre;
        rows.push_back(std::move(r));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].glyph = glypheType(entries_[std::size_t(visibles_[i])].entryType).path;
        rows[i].glyphTile = t.brand;
        rows[i].chevron = true;
    }
    modele_->setLignes(std::move(rows));
}

QWidget *VaultDetailScreen::construireCorps()
{
    switch (corps()) {
    case Corps::chargement: return squelettesCoffre(5);
    case Corps::erreur:
        return brivoErrorState(QStringLiteral("Le coffre n’a pas pu être chargé."),
                               [this]() { launch(this, _load()); });
    case Corps::illisible: {
        BrivoEmptyState::Options e;
        e.icon = glyphes_chiffrement::cadenasBarre();
        e.title = QStringLiteral("Coffre illisible");
        e.message = QStringLiteral(
            "La clé de ce coffre ne s’ouvre pas avec tes clés de "
            "chiffrement.");
        auto *w = new BrivoEmptyState(std::move(e));
        w->setObjectName(QStringLiteral("illisible"));
        return w;
    }
    case Corps::vide: {
        BrivoEmptyState::Options e;
        e.icon = glyphes_chiffrement::boite();
        e.title = QStringLiteral("Ce coffre est vide");
        if (proprietaire_) {
            e.message = QStringLiteral("Ajoute un identifiant, une note ou une carte.");
            e.actionLabel = QStringLiteral("Ajouter une entrée");
            e.onAction = [this]() { launch(this, _addEntry()); };
        }
        auto *w = new BrivoEmptyState(std::move(e));
        w->setObjectName(QStringLiteral("vide"));
        return w;
    }
    case Corps::entrees: break;
    }
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(ligneCadenas(ligneEntete()));
    BrivoField::Options fo;
    fo.placeholder = QStringLiteral("Rechercher dans ce coffre");
    fo.initial = filtre_;
    fo.onChanged = [this](const QString &q) { filtrer(q); };
    auto *recherche = new BrivoField(std::move(fo));
    recherche->setObjectName(QStringLiteral("recherche"));
    col->addWidget(recherche);
    modele_ = new LignesCoffre(this);
    auto *vue = listeCoffre(modele_);
    vue->setObjectName(QStringLiteral("liste"));
    connect(vue, &QObject::destroyed, modele_, &QObject::deleteLater);
    connect(vue, &BrivoPaintedList::activated, this, [this](int row) {
        if (row >= 0 && row < int(visibles_.size()))
            launch(this, _openEntry(entries_[std::size_t(visibles_[std::size_t(row)])].id));
    });
    col->addWidget(vue, 1);
    remplirLignes();
    return w;
}

}  // namespace brivo::vault
