#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "core/channels/channel_value.h"

namespace brivo {
class BinaryMessenger;
}

namespace brivo::runner {

// A user activity handed to the application: the opening of one of its search items, or
// anything else the desktop passes on.
struct ActiviteUtilisateur {
    QString type;
    QVariantMap infos;
};

// Runner's side of "brivo/systeme": the home snapshot, the local search index and the
// action links handed to App.
class BrivoSysteme final {
public:
    static inline const QString kCanal = QStringLiteral("brivo/systeme");
    // Activity type of the opening of a search item, and its identifier entry.
    static inline const QString kActiviteRecherche = QStringLiteral("brivo.recherche.ouvrir");
    static inline const QString kIdentifiantActivite = QStringLiteral("identifiant");
    // Items expire 30 days after their indexing.
    static constexpr qint64 kExpirationS = 2592000;

    static void enregistrer(BinaryMessenger *messagerie);
    // True when the activity opened one of the application's search items and its link was
    // handed on.
    static bool continuer(const ActiviteUtilisateur &activite);
    static void indexer(const QString &domaine, const ChannelList &items);
    // Deletes the items of domaine (all items when empty or none), then calls fini on a
    // later turn of the event loop.
    static void vider(const std::optional<QString> &domaine, std::function<void()> fini);
};

}  // namespace brivo::runner
