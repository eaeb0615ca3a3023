// Opens a session of the stand-in's demo account in the app's own storage, for local runs of
// Runner before its sign-in screens exist:
//
//     brivo_session_locale <service URL> <access token> <refresh token> [encryption password]
//
// It saves the server and makes it active, keeps the tokens in the keychain and the demo
// account's end-to-end key (derived by the stand-in from the account's e-mail) for that
// server. Run it in the same session bus, HOME and XDG folders as Runner. With an encryption
// password it prints the key record (the demo key sealed with that password) to send to the
// service's "/chat/crypto/", so that the app's unlock screens open it; otherwise the public key.
//
//     brivo_session_locale --enveloppe <e-mail> <encryption password>
//
// only prints the key record of that demo account's key sealed with the password (read from the
// standard input when the password is "-"), and touches no storage.

#include "core/crypto/e2ee_helper.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/erreurs/launch.h"
#include "core/storage/app_preferences.h"
#include "core/storage/secure_storage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>
#include <cstdio>

#include <qcoro/qcorotask.h>

namespace {

QCoro::Task<int> semer(QString url, QString acces, QString rafraichissement, QString motDePasse)
{
    using namespace brivo;
    const QString serveur = QStringLiteral("local-demo");
    SavedServer s;
    s.id = serveur;
    s.url = url;
    s.name = QStringLiteral("Stand-in local");
    s.addedAt = QDateTime::currentDateTimeUtc();
    AppPreferences::saveServers({s});
    AppPreferences::setActiveServerId(serveur);
    co_await SecureStorage::saveTokens(std::move(acces), std::move(rafraichissement), serveur);
    const SecretBytes cle(
        E2eeHelper::sha256(QByteArrayLiteral("brivo-demo/editeurs/camille.durand@brivo-demo.fr")));
    co_await SecureStorage::saveChatPrivKeyPour(serveur, 1, E2eeHelper::toBase64(cle.view()));
    const QByteArray publique = E2eeHelper::x25519PublicKey(cle.view());
    if (!motDePasse.isEmpty()) {
        const Json record =
            co_await E2eeKeyService::_enveloppes(cle, publique, motDePasse, QString());
        std::printf("%s\n", record.dump().c_str());
        co_return 0;
    }
    std::printf("%s\n", qPrintable(E2eeHelper::toBase64(publique)));
    co_return 0;
}

QCoro::Task<int> enveloppe(QString email, QString motDePasse)
{
    using namespace brivo;
    const SecretBytes cle(E2eeHelper::sha256(QByteArray("brivo-demo/editeurs/") + email.toUtf8()));
    const QByteArray publique = E2eeHelper::x25519PublicKey(cle.view());
    const Json record = co_await E2eeKeyService::_enveloppes(cle, publique, motDePasse, QString());
    std::printf("%s\n", record.dump().c_str());
    co_return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brivo"));
    QApplication::setApplicationName(QStringLiteral("Brivo"));
    if (argc == 4 && QByteArray(argv[1]) == "--enveloppe") {
        QString motDePasse = QString::fromUtf8(argv[3]);
        if (motDePasse == QLatin1String("-")) {
            QTextStream entree(stdin);
            motDePasse = entree.readLine();
        }
        const auto faire = [](QString email, QString mdp) -> QCoro::Task<> {
            int code = 1;
            try {
                code = co_await enveloppe(std::move(email), std::move(mdp));
            } catch (const std::exception &e) {
                std::fprintf(stderr, "%s\n", e.what());
            }
            QCoreApplication::exit(code);
        };
        brivo::launch(nullptr, faire(QString::fromUtf8(argv[2]), motDePasse));
        return QApplication::exec();
    }
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s <service URL> <access> <refresh> [password]\n", argv[0]);
        return 2;
    }
    const auto toutFaire = [](QString url, QString acces, QString rafraichissement,
                              QString motDePasse) -> QCoro::Task<> {
        int code = 1;
        try {
            code = co_await semer(std::move(url), std::move(acces), std::move(rafraichissement),
                                  std::move(motDePasse));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        QCoreApplication::exit(code);
    };
    brivo::launch(nullptr, toutFaire(QString::fromUtf8(argv[1]), QString::fromUtf8(argv[2]),
                                     QString::fromUtf8(argv[3]),
                                     argc == 5 ? QString::fromUtf8(argv[4]) : QString()));
    return QApplication::exec();
}
