#include "app/app_entry.h"

#include "app/splash_screen.h"
#include "core/crdt/crdt_bridge.h"
#include "design/kit/brivo_plateforme.h"
#include "design/kit/navigator.h"
#include "design/kit/window_root.h"

#include <QDebug>
#include <QLocale>

extern "C" QWidget *brivo_app_main(const BrivoAppHost *host)
{
    brivo::BrivoPlateforme::setMessenger(host ? host->messenger : nullptr);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));

    // The document engine is optional: without it the app runs without collaborative editors.
    try {
        brivo::CrdtBridge::instance().initialiser();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Moteur des éditeurs indisponible : ") +
                                  QString::fromUtf8(e.what());
    }

    auto *root = new brivo::WindowRoot;
    root->setObjectName(QStringLiteral("brivo-root"));
    (void)root->navigator()->push(brivo::Route{
        QStringLiteral("/"), [](const QVariant &) { return new brivo::SplashScreen; }});
    return root;
}
