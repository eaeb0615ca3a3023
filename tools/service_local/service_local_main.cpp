// service_local [--host 127.0.0.1] [--port N] [--db PATH] [--demo] [--control]
// Prints one line "brivo-service-local listening on http://127.0.0.1:<port>" once it listens;
// logs requests on stderr.

#include "local_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("service_local"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the Brivo service"));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("Loopback address to listen on."),
                                  QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("SQLite file (default: in memory)."),
                                QStringLiteral("path"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Seed the demo data."));
    const QCommandLineOption control(QStringLiteral("control"),
                                     QStringLiteral("Enable the test control interface."));
    parser.addOptions({host, port, db, demo, control});
    parser.process(app);

    const QHostAddress address(parser.value(host));
    if (address.isNull() || !address.isLoopback()) {
        std::fprintf(stderr, "service_local: --host must be a loopback address\n");
        return 2;
    }
    bool portOk = false;
    const uint portValue = parser.value(port).toUInt(&portOk);
    if (!portOk || portValue > 65535) {
        std::fprintf(stderr, "service_local: invalid --port\n");
        return 2;
    }

    brivo::local::ServiceOptions options;
    options.dbPath = parser.value(db);
    options.demo = parser.isSet(demo);
    options.control = parser.isSet(control);
    std::unique_ptr<brivo::local::Service> service;
    try {
        service = std::make_unique<brivo::local::Service>(options, brivo::local::standInModules());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "service_local: %s\n", e.what());
        return 1;
    }
    if (!service->listen(address, quint16(portValue))) {
        std::fprintf(stderr, "service_local: cannot listen: %s\n",
                     qPrintable(service->errorString()));
        return 1;
    }
    const QString shown = address.protocol() == QAbstractSocket::IPv6Protocol
                              ? QStringLiteral("[%1]").arg(address.toString())
                              : address.toString();
    std::printf("brivo-service-local listening on http://%s:%u\n", qPrintable(shown),
                unsigned(service->port()));
    std::fflush(stdout);
    return app.exec();
}
