#include "features/chat/liste/reglages_messagerie.h"

#include "core/erreurs/launch.h"
#include "design/components/brivo_confirm.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_list_section.h"
#include "design/components/brivo_menu.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "features/chat/core/chat_prefs.h"
#include "features/chat/core/chat_store.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace brivo::chat::liste {

QString libelleAutoDl(AutoDl politique)
{
    switch (politique) {
    case AutoDl::always: return QStringLiteral("Toujours");
    case AutoDl::wifi: return QStringLiteral("Wi-Fi");
    case AutoDl::never: return QStringLiteral("Jamais");
    }
    return {};
}

QString tailleMo(qint64 octets)
{
    return QString::number(double(octets) / 1048576.0, 'f', 1) + QStringLiteral(" Mo");
}

qint64 tailleDossier(const QString &dossier)
{
    qint64 total = 0;
    QDirIterator it(dossier, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isFile() && !it.fileInfo().isSymLink())
            total += it.fileInfo().size();
    }
    return total;
}

namespace {

QString dossierCache()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("brivo_chat_blobs"));
}

}  // namespace

ChatSettingsScreen::ChatSettingsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChatSettingsScreen"));
    auto *racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    const BrivoTokens t = BrivoTokens::of(this);
    auto *titre = new BrivoTextLabel(textes_reglages::kTitre, BrivoTexte(t).title2());
    auto *entete = new QHBoxLayout;
    entete->setContentsMargins(16, 14, 16, 4);
    entete->addWidget(titre);
    racine->addLayout(entete);
    auto *defil = new QScrollArea;
    defil->setWidgetResizable(true);
    defil->setFrameShape(QFrame::NoFrame);
    corps_ = new QWidget;
    contenu_ = new QVBoxLayout(corps_);
    contenu_->setContentsMargins(0, 8, 0, 24);
    defil->setWidget(corps_);
    racine->addWidget(defil, 1);
    connect(&ChatStore::instance(), &ChatStore::privacyChanged, this, [this] { reconstruire(); });
    launch(this, [](QPointer<ChatSettingsScreen> self) -> QCoro::Task<void> {
        co_await ChatPrefs::instance().load();
        if (self)
            self->reconstruire();
    }(this));
    reconstruire();
    mesurer();
}

void ChatSettingsScreen::mesurer()
{
    // Small folders: measured in place; a failure leaves the previous value.
    taille_ = tailleDossier(dossierCache());
    reconstruire();
}

QCoro::Task<void> ChatSettingsScreen::basculer(QString cle, bool montre)
{
    QPointer<ChatSettingsScreen> self(this);
    const std::optional<QString> erreur =
        co_await ChatStore::instance().changerConfidentialite(cle, !montre);
    // The engine has put the previous value back; the switch follows it.
    if (erreur && self)
        BrivoToast::error(this, *erreur);
}

void ChatSettingsScreen::reconstruire()
{
    while (QLayoutItem *item = contenu_->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const QMap<QString, bool> &p = ChatStore::instance().privacy();
    ChatPrefs &prefs = ChatPrefs::instance();

    vuA_ = new BrivoLigne(
        {.title = textes_reglages::kVuA,
         .subtitle = QStringLiteral("Si tu le masques, tu ne vois plus celui des autres."),
         .value = !p.value(QStringLiteral("hide_last_seen"), false),
         .onChanged = [this](bool v) {
             launch(this, basculer(QStringLiteral("hide_last_seen"), v));
         }});
    accuses_ = new BrivoLigne(
        {.title = textes_reglages::kAccuses,
         .subtitle = QStringLiteral(
             "Coches bleues. Si tu les désactives, tu ne vois plus ceux des autres."),
         .value = !p.value(QStringLiteral("hide_read_receipts"), false),
         .onChanged = [this](bool v) {
             launch(this, basculer(QStringLiteral("hide_read_receipts"), v));
         }});
    contenu_->addWidget(new BrivoSectionListe(QStringLiteral("Confidentialité"), {vuA_, accuses_}));

    std::vector<QWidget *> telechargements;
    const std::pair<QString, AutoDl ChatPrefs::*> familles[] = {
        {QStringLiteral("Photos"), &ChatPrefs::photos},
        {QStringLiteral("Messages vocaux"), &ChatPrefs::voice},
        {QStringLiteral("Vidéos"), &ChatPrefs::videos},
        {QStringLiteral("Documents"), &ChatPrefs::files}};
    for (const auto &[libelle, champ] : familles) {
        auto *valeur = new BrivoTextLabel(libelleAutoDl(prefs.*champ),
                                          BrivoTexte(BrivoTokens::of(this)).subheadline());
        telechargements.push_back(new BrivoLigne(
            {.title = libelle, .trailing = valeur, .chevron = true, .onTap = [this, champ = champ] {
                 std::vector<BrivoMenuAction> actions;
                 const std::pair<QString, AutoDl> choix[] = {
                     {QStringLiteral("Toujours"), AutoDl::always},
                     {QStringLiteral("En Wi-Fi seulement"), AutoDl::wifi},
                     {QStringLiteral("Jamais"), AutoDl::never}};
                 for (const auto &[texte, politique] : choix)
                     actions.push_back(
                         {.label = texte,
                          .onTap =
                              [this, champ, politique = politique] {
                                  ChatPrefs::instance().*champ = politique;
                                  launch(
                                      this,
                                      [](QPointer<ChatSettingsScreen> self) -> QCoro::Task<void> {
                                          co_await ChatPrefs::instance().save();
                                          if (self)
                                              self->reconstruire();
                                      }(this));
                              },
                          .checked = ChatPrefs::instance().*champ == politique});
                 launch(this, ouvrirMenuContextuel(std::move(actions), this));
             }}));
    }
    contenu_->addWidget(
        new BrivoSectionListe(QStringLiteral("Téléchargement automatique"), telechargements));

    auto *reactions = new BrivoTextLabel(prefs.reactions.join(QLatin1Char(' ')),
                                         BrivoTexte(BrivoTokens::of(this)).subheadline());
    contenu_->addWidget(new BrivoSectionListe(
        QStringLiteral("Discussions"),
        {new BrivoLigne({.title = QStringLiteral("Sons d’envoi et de réception"),
                         .value = prefs.sounds,
                         .onChanged =
                             [this](bool v) {
                                 ChatPrefs::instance().sounds = v;
                                 launch(this, ChatPrefs::instance().save());
                             }}),
         new BrivoLigne({.title = QStringLiteral("Réactions rapides"), .trailing = reactions})}));

    auto *taille = new BrivoTextLabel(taille_ ? tailleMo(*taille_) : QString(),
                                      BrivoTexte(BrivoTokens::of(this)).subheadline());
    contenu_->addWidget(new BrivoSectionListe(
        QStringLiteral("Stockage"),
        {new BrivoLigne(
            {.title = textes_reglages::kViderCache, .trailing = taille, .onTap = [this] {
                 launch(this, [](QPointer<ChatSettingsScreen> self) -> QCoro::Task<void> {
                     const bool oui = co_await brivoConfirm(
                         self,
                         QStringLiteral("Les photos, vidéos et documents reçus seront "
                                        "retéléchargés à la demande. Tes messages ne sont pas "
                                        "touchés."),
                         {.title = QStringLiteral("Vider le cache des médias ?"),
                          .confirmLabel = QStringLiteral("Vider le cache")});
                     if (!oui || !self)
                         co_return;
                     QDir(dossierCache()).removeRecursively();
                     self->mesurer();
                 }(this));
             }})}));
    contenu_->addStretch();
}

}  // namespace brivo::chat::liste
