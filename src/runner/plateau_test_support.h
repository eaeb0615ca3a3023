#pragma once

// App's desktop integration joined to Runner's tray by a real channel pair, for the tests,
// with a clock and preferences of its own and no update feed beyond loopback.

#include "app/bureau/plateau_mac.h"
#include "core/bureau/canal_mac_app.h"
#include "core/channels/binary_messenger.h"
#include "core/session/app_session.h"
#include "core/storage/preferences_store.h"
#include "runner/plateau_bureau.h"
#include "runner/veille_mises_a_jour.h"

#include <QTemporaryDir>

namespace brivo::runner {

struct BureauRelie {
    BureauRelie()
    {
        Clock::setInstance(&horloge);
        PreferencesStore::setInstance(
            std::make_shared<PreferencesStore>(dossier.filePath(QStringLiteral("p.json"))));
        AppSession::instance().setUser(std::nullopt);
        PlateauBureau::partage().brancher(&paire.runnerEnd());
        CanalMac::setMessagerie(&paire.appEnd());
        BureauMac::instance().reinitialiser();
        VeilleMisesAJour::partage().reinitialiser();
        // A closed loopback port unless a test serves the feed.
        VeilleMisesAJour::partage().setServeur(QUrl(QStringLiteral("http://127.0.0.1:1")));
    }
    ~BureauRelie()
    {
        BureauMac::instance().reinitialiser();
        VeilleMisesAJour::partage().reinitialiser();  // its timer runs on this clock
        PlateauBureau::partage().retirer();
        PlateauBureau::partage().setFenetre(nullptr);
        AppSession::instance().setUser(std::nullopt);
        CanalMac::setMessagerie(nullptr);
        PreferencesStore::setInstance(nullptr);
        Clock::setInstance(nullptr);
    }
    BureauRelie(const BureauRelie &) = delete;
    BureauRelie &operator=(const BureauRelie &) = delete;

    FakeClock horloge;
    QTemporaryDir dossier;
    LocalMessengerPair paire;
};

}  // namespace brivo::runner
