#pragma once

// The App end of Runner's channels, as App will use them, for the tests.

#include "core/channels/binary_messenger.h"
#include "core/channels/fake_method_handler.h"
#include "core/channels/method_channel.h"
#include "runner/main_window.h"
#include "testing/brivo_test.h"

#include <QSettings>

namespace brivo::runner::test {

// A started main window with App's end of "brivo/mac": `mac` calls Runner, `evenements`
// records what Runner sends back.
struct CoteApp {
    CoteApp()
    {
        QSettings().clear();
        MainWindow::fichiersDock().clear();
        fenetre.demarrer(&paire.runnerEnd());
    }
    ChannelValue appeler(const QString &methode, ChannelValue arguments = {}) const
    {
        return brivo::test::runTask(mac.invokeMethod(methode, std::move(arguments)));
    }
    // The events of method received so far, after the posted ones have arrived.
    std::vector<MethodCall> evenementsDe(const QString &methode) const
    {
        brivo::test::pumpEvents();
        return evenements.callsOf(methode);
    }
    std::vector<QString> nomsEvenements() const
    {
        brivo::test::pumpEvents();
        std::vector<QString> noms;
        for (const MethodCall &c : evenements.calls())
            noms.push_back(c.method);
        return noms;
    }

    LocalMessengerPair paire;
    MainWindow fenetre;
    MethodChannel mac{MainWindow::kCanalMac, &paire.appEnd()};
    FakeMethodHandler evenements{&paire.appEnd(), MainWindow::kCanalMac};
};

}  // namespace brivo::runner::test
