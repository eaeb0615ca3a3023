#include "core/notifications/notifications_freedesktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QVariantMap>

#include <qcoro/qcorodbuspendingcall.h>

namespace brivo {

namespace {
Q_LOGGING_CATEGORY(lcNotifDbus, "brivo.notifications.dbus")

const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kCleDefaut = QStringLiteral("default");
const QString kCleReponse = QStringLiteral("inline-reply");

QDBusMessage appel(const QString &methode)
{
    return QDBusMessage::createMethodCall(NotificationsFreedesktop::kService,
                                          NotificationsFreedesktop::kChemin, kInterface, methode);
}
}  // namespace

std::unique_ptr<NotificationsLocales> notificationsFreedesktop()
{
    return std::make_unique<NotificationsFreedesktop>();
}

NotificationsFreedesktop::NotificationsFreedesktop() = default;

QCoro::Task<void> NotificationsFreedesktop::initialiser(
    std::vector<CategorieNotification> categories, SurReponse surReponse)
{
    for (CategorieNotification &c : categories)
        categories_[c.id] = std::move(c);
    surReponse_ = std::move(surReponse);
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(kService, kChemin, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(surAction(uint, QString)));
    bus.connect(kService, kChemin, kInterface, QStringLiteral("NotificationReplied"), this,
                SLOT(surReponseTapee(uint, QString)));
    const QDBusMessage reponse = co_await bus.asyncCall(appel(QStringLiteral("GetCapabilities")));
    if (reponse.type() == QDBusMessage::ReplyMessage && !reponse.arguments().isEmpty())
        capacites_ = reponse.arguments().constFirst().toStringList();
    else
        qCDebug(lcNotifDbus) << "capacités illisibles :" << reponse.errorName();
}

bool NotificationsFreedesktop::reponseEnLigne() const
{
    return capacites_.contains(QStringLiteral("inline-reply"));
}

const ActionNotification *NotificationsFreedesktop::actionTexte(
    const std::optional<QString> &categorie) const
{
    if (!categorie)
        return nullptr;
    const auto it = categories_.find(*categorie);
    if (it == categories_.end())
        return nullptr;
    for (const ActionNotification &a : it->second.actions)
        if (a.texte)
            return &a;
    return nullptr;
}

QStringList NotificationsFreedesktop::actionsDe(const std::optional<QString> &categorie) const
{
    QStringList actions{kCleDefaut, QString()};
    if (!categorie)
        return actions;
    const auto it = categories_.find(*categorie);
    if (it == categories_.end())
        return actions;
    for (const ActionNotification &a : it->second.actions) {
        // A reply field where the service has one; elsewhere the button opens the app.
        actions << ((a.texte && reponseEnLigne()) ? kCleReponse : a.id) << a.titre;
    }
    return actions;
}

QCoro::Task<void> NotificationsFreedesktop::afficher(NotificationLocale n)
{
    QString corps = n.sousTitre ? *n.sousTitre + QLatin1Char('\n') + n.corps : n.corps;
    if (capacites_.contains(QStringLiteral("body-markup")))
        corps = corps.toHtmlEscaped();
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"),
                 QVariant::fromValue(uchar(n.niveau == NiveauInterruption::Passive   ? 0
                                           : n.niveau == NiveauInterruption::Urgente ? 2
                                                                                     : 1)));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("brivo"));
    if (!n.son)
        hints.insert(QStringLiteral("suppress-sound"), true);
    if (const ActionNotification *texte = actionTexte(n.categorie); texte && reponseEnLigne()) {
        hints.insert(QStringLiteral("x-kde-reply-placeholder-text"), texte->placeholder);
        hints.insert(QStringLiteral("x-kde-reply-submit-button-text"), QStringLiteral("Envoyer"));
    }
    const auto remplace = parIdLocal_.find(n.id);
    QDBusMessage m = appel(QStringLiteral("Notify"));
    m << kNomApp << uint(remplace == parIdLocal_.end() ? 0 : remplace->second) << QString()
      << n.titre << corps << actionsDe(n.categorie) << hints << int(-1);
    const QDBusMessage reponse = co_await QDBusConnection::sessionBus().asyncCall(m);
    if (reponse.type() != QDBusMessage::ReplyMessage || reponse.arguments().isEmpty())
        throw ErreurNotifications{reponse.errorName(), reponse.errorMessage()};
    const uint id = reponse.arguments().constFirst().toUInt();
    if (!suivies_.count(id))
        ordre_.push_back(id);
    suivies_[id] = Suivie{n.payload, n.categorie};
    parIdLocal_[n.id] = id;
    while (ordre_.size() > kSuivisMax) {
        suivies_.erase(ordre_.front());
        ordre_.pop_front();
    }
}

QCoro::Task<void> NotificationsFreedesktop::annulerTout()
{
    const std::map<uint, Suivie> suivies = std::exchange(suivies_, {});
    ordre_.clear();
    parIdLocal_.clear();
    for (const auto &[id, suivie] : suivies) {
        QDBusMessage m = appel(QStringLiteral("CloseNotification"));
        m << id;
        co_await QDBusConnection::sessionBus().asyncCall(m);
    }
}

void NotificationsFreedesktop::surAction(uint id, const QString &cle)
{
    const auto it = suivies_.find(id);
    if (it == suivies_.end() || !surReponse_)
        return;
    ReponseNotification r;
    r.payload = it->second.payload;
    if (cle == kCleReponse) {
        // The reply field opened without text: the reply action as a plain answer.
        const ActionNotification *action = actionTexte(it->second.categorie);
        r.actionId = action ? action->id : QStringLiteral("REPLY");
    } else if (cle != kCleDefaut) {
        r.actionId = cle;
    }
    surReponse_(r);
}

void NotificationsFreedesktop::surReponseTapee(uint id, const QString &texte)
{
    const auto it = suivies_.find(id);
    if (it == suivies_.end() || !surReponse_)
        return;
    const ActionNotification *action = actionTexte(it->second.categorie);
    ReponseNotification r;
    r.payload = it->second.payload;
    r.actionId = action ? action->id : QStringLiteral("REPLY");
    r.texte = texte;
    surReponse_(r);
}

}  // namespace brivo
