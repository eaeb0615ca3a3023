#include "runner/canal_medias.h"

#include "runner/apercu_medias.h"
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
    canal.setMethodCallHandler([l](MethodCall appel, MethodReply reponse) {
        const QString &m = appel.method;
        static const ChannelMap vide;
        const ChannelMap &a = appel.arguments.isMap() ? appel.arguments.toMap() : vide;
        if (m == QLatin1String("apercu")) {
            QStringList chemins;
            if (const ChannelValue *liste = a.find(QStringLiteral("chemins"));
                liste && liste->isList())
                for (const ChannelValue &c : liste->toList())
                    if (c.isString())
                        chemins << c.toString();
            const ChannelValue *index = a.find(QStringLiteral("index"));
            if (!MediasOuverts::apercu(chemins, (index && index->isInt()) ? int(index->toInt()) : 0,
                                       [reponse](bool fin) { reponse.success(fin); }))
                reponse.success(false);
            return;
        }
        if (m == QLatin1String("video")) {
            const ChannelValue *url = a.find(QStringLiteral("url"));
            const ChannelValue *titre = a.find(QStringLiteral("titre"));
            if (!url || !url->isString()
                || !MediasOuverts::video(
                    url->toString(), (titre && titre->isString()) ? titre->toString() : QString(),
                    [reponse](bool fin) { reponse.success(fin); }))
                reponse.success(false);
            return;
        }
        if (m == QLatin1String("peutApercevoir")) {
            const QFileInfo info(appel.arguments["chemin"].toString());
            return reponse.success(!info.filePath().isEmpty() && info.exists());
        }
        if (m == QLatin1String("aLecoute")) {
            if (l)
                l->poser(a);
            return reponse.success();
        }
        if (m == QLatin1String("aLecouteEffacer")) {
            if (l)
                l->effacer();
            return reponse.success();
        }
        if (m == QLatin1String("depotActif"))
            return reponse.success();
        reponse.notImplemented();
    });
}

}  // namespace brivo::runner
