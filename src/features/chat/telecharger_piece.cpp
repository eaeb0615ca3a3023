#include "features/chat/telecharger_piece.h"

#include "core/crypto/e2ee_key_service.h"
#include "core/erreurs/launch.h"
#include "core/medias/medias_systeme.h"
#include "design/components/brivo_toast.h"
#include "features/chat/core/blob_store.h"
#include "features/chat/core/piece_messagerie.h"
#include "features/contrat/navigation_app.h"

namespace brivo::chat {

QCoro::Task<void> partagerOctets(QPointer<QWidget> context, QByteArray bytes, QString name,
                                 std::optional<QString> mime, std::optional<QString>)
{
    const auto path = BlobStore::instance().copieTemporaire(bytes, name);
    if (!path || !context)
        co_return;
    co_await ouvrirApercu(*path, mime, true);
}

QCoro::Task<void> telechargerPieceMessagerie(QPointer<QWidget> context, QVariantMap parametres)
{
    const QVariantMap conversation = parametres.value(QStringLiteral("conversation")).toMap();
    bool ok = false;
    const std::int64_t id = conversation.value(QStringLiteral("id")).toLongLong(&ok);
    if (!ok || !conversation.contains(QStringLiteral("id")))
        co_return;
    if (!E2eeKeyService::isUnlocked()) {
        if (context)
            BrivoToast::error(context, kDeverrouiller);
        co_return;
    }
    const bool group =
        conversation.value(QStringLiteral("genre")).toString() == QLatin1String("group");
    const ConvKey key = group ? ConvKey::group(id) : ConvKey::dm(id);
    const QString recherche = parametres.value(QStringLiteral("recherche")).toString();
    const auto found = co_await retrouverPieceMessagerie(key, recherche);
    if (!context)
        co_return;
    if (found) {
        // Arguments named before the wait: this compiler destroys temporaries of an awaited
        // call twice.
        QString name = found->first.name;
        std::optional<QString> mime;
        if (!found->first.mime.isEmpty())
            mime = found->first.mime;
        QByteArray bytes = found->second;
        co_await partagerOctets(context, std::move(bytes), std::move(name), std::move(mime));
        co_return;
    }
    BrivoToast::error(context, recherche.isEmpty()
                                   ? kAucunFichier
                                   : QStringLiteral("« ") + recherche
                                         + QStringLiteral(" » est introuvable dans cette "
                                                          "conversation."));
    const QString location =
        (group ? QStringLiteral("/groupe/") : QStringLiteral("/discussion/")) + QString::number(id);
    launch(context, NavigationApp::push(location), [](const BrivoApiError &) {});
}

}  // namespace brivo::chat
