#include "runner/canal_medias.h"

#include "runner/lecture_mpris.h"

#include <QFileInfo>
#include <QPointer>

namespace brivo::runner {

void CanalMedias::enregistrer(BinaryMessenger *messagerie)
{
    static LectureMpris *lecture = nullptr;  // process lifetime, like its bus name
    if (!lecture)
        lecture = new LectureMpris(QDBusConnection::sessionBus(), {});
    installer(MethodChannel(kCanal, messagerie), lecture);
}

void CanalMedias::installer(MethodChannel canal, LectureMpris *lecture)
{
    lecture->setCommande([canal](const ChannelMap &commande) {
        canal.notify(QStringLiteral("commande"), commande);
    });
    QPointer<LectureMpris> l(lecture);
    canal.setMethodCallHandler([l](const MethodCall &appel) -> MethodResult {
        const QString &m = appel.method;
        if (m == QLatin1String("apercu") || m == QLatin1String("video"))
            return MethodResult(false);  // no preview panel nor player window here
        if (m == QLatin1String("peutApercevoir")) {
            const QFileInfo info(appel.arguments["chemin"].toString());
            return MethodResult(!info.filePath().isEmpty() && info.isFile());
        }
        if (m == QLatin1String("aLecoute")) {
            if (l)
                l->poser(appel.arguments.isMap() ? appel.arguments.toMap() : ChannelMap());
            return MethodResult();
        }
        if (m == QLatin1String("aLecouteEffacer")) {
            if (l)
                l->effacer();
            return MethodResult();
        }
        return MethodResult::notImplemented();
    });
}

}  // namespace brivo::runner
