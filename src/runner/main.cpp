// Runner: the application executable. Creates the application and its main window, opens the
// channel messenger shared with App and hosts App's root widget.

#include "app/app_entry.h"
#include "core/channels/binary_messenger.h"
#include "runner/main_window.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brivo"));
    QApplication::setApplicationName(QStringLiteral("Brivo"));

    brivo::LocalMessengerPair messengers;
    brivo::runner::MainWindow window;
    window.restaurerCadre();

    const BrivoAppHost host{&messengers.appEnd(), &window};
    QWidget *root = brivo_app_main(&host);
    if (!root)
        return 1;
    window.setCentralWidget(root);
    window.show();
    return app.exec();
}
