#include "runner/poste_build.h"

#include "runner/signature_poste_build.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QStringDecoder>

#include <map>
#include <memory>

namespace brivo::runner {

namespace {
Q_LOGGING_CATEGORY(lcPoste, "brivo.runner.poste")
constexpr qint64 kLecture = 4096;
// The longest a write may keep a port busy; what the device has not taken by then is dropped.
constexpr int kLimiteEcritureMs = 3000;
}  // namespace

// The open ports, on the worker thread. Each port has its own UTF-8 decoder, which keeps the
// start of a character split across two reads until its end arrives.
class PortsSerie final : public QObject {
public:
    using Emettre = std::function<void(ChannelMap)>;
    explicit PortsSerie(Emettre emettre) : emettre_(std::move(emettre)) {}

    struct Ouvert {
        std::unique_ptr<QSerialPort> port;
        bool brut = false;
        QStringDecoder decodeur{QStringDecoder::Utf8};
    };

    // An error text, or nothing when the port is open.
    std::optional<QString> ouvrir(const QString &chemin, qint64 debit, bool brut)
    {
        if (auto it = ports_.find(chemin); it != ports_.end()) {
            it->second.brut = brut;  // the mode follows the last opening; the rate stays
            return std::nullopt;
        }
        auto port = std::make_unique<QSerialPort>(chemin);
        if (!port->open(QIODevice::ReadWrite))
            return QStringLiteral("Impossible d’ouvrir ") + chemin + QStringLiteral(" (")
                   + port->errorString() + QStringLiteral(") : un autre programme l’utilise ?");
        port->setFlowControl(QSerialPort::NoFlowControl);
        port->setDataBits(QSerialPort::Data8);
        port->setParity(QSerialPort::NoParity);
        port->setStopBits(QSerialPort::OneStop);
        if (debit <= 0 || debit > std::numeric_limits<qint32>::max()
            || !port->setBaudRate(qint32(debit))) {
            port->close();
            return QStringLiteral("Débit %1 refusé par le port.").arg(debit);
        }
        QSerialPort *p = port.get();
        Ouvert &o = ports_[chemin];
        o.port = std::move(port);
        o.brut = brut;
        connect(p, &QSerialPort::readyRead, this, [this, chemin]() { lire(chemin); });
        connect(p, &QSerialPort::errorOccurred, this,
                [this, chemin](QSerialPort::SerialPortError e) {
                    if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError
                        || e == QSerialPort::PermissionError)
                        fermer(chemin, true);
                });
        return std::nullopt;
    }

    void lire(const QString &chemin)
    {
        auto it = ports_.find(chemin);
        if (it == ports_.end())
            return;
        Ouvert &o = it->second;
        while (o.port->bytesAvailable() > 0) {
            const QByteArray octets = o.port->read(kLecture);
            if (octets.isEmpty())
                break;
            if (o.brut)
                emettre_(ChannelMap{{QStringLiteral("port"), chemin},
                                    {QStringLiteral("octets"), octets}});
            else if (const QString texte = o.decodeur.decode(octets); !texte.isEmpty())
                emettre_(
                    ChannelMap{{QStringLiteral("port"), chemin}, {QStringLiteral("texte"), texte}});
        }
    }

    void ecrire(const QString &chemin, const QByteArray &octets)
    {
        auto it = ports_.find(chemin);
        if (it == ports_.end())
            return;
        QSerialPort &port = *it->second.port;
        const QDeadlineTimer limite(kLimiteEcritureMs);
        qint64 fait = 0;
        while (fait < octets.size() && !limite.hasExpired()) {
            const qint64 k = port.write(octets.constData() + fait, octets.size() - fait);
            if (k < 0)
                break;
            fait += k;
            if (port.bytesToWrite() > 0 && !port.waitForBytesWritten(int(limite.remainingTime())))
                break;
        }
        if (fait < octets.size() || port.bytesToWrite() > 0)
            qCInfo(lcPoste) << "écriture interrompue sur" << chemin << ":" << fait << "octets sur"
                            << octets.size();
    }

    void signaux(const QString &chemin, std::optional<bool> dtr, std::optional<bool> rts)
    {
        auto it = ports_.find(chemin);
        if (it == ports_.end())
            return;
        if (dtr)
            it->second.port->setDataTerminalReady(*dtr);
        if (rts)
            it->second.port->setRequestToSend(*rts);
    }

    void fermer(const QString &chemin, bool debranche)
    {
        auto it = ports_.find(chemin);
        if (it == ports_.end())
            return;
        std::unique_ptr<QSerialPort> port = std::move(it->second.port);
        ports_.erase(it);
        port->disconnect(this);
        port->close();
        port.release()->deleteLater();
        if (debranche)
            emettre_(ChannelMap{{QStringLiteral("port"), chemin},
                                {QStringLiteral("fin"), true},
                                {QStringLiteral("message"), PosteBuildNatif::kDebranche}});
    }

    void toutFermer()
    {
        while (!ports_.empty())
            fermer(ports_.begin()->first, false);
    }

private:
    Emettre emettre_;
    std::map<QString, Ouvert> ports_;
};

PosteBuildNatif &PosteBuildNatif::partage()
{
    static PosteBuildNatif *instance = new PosteBuildNatif;  // process lifetime
    return *instance;
}

PosteBuildNatif::PosteBuildNatif(QObject *parent) : QObject(parent)
{
    QPointer<PosteBuildNatif> moi(this);
    ports_ = new PortsSerie([moi](ChannelMap evenement) {
        // Read on the worker, delivered in order on the main thread.
        QMetaObject::invokeMethod(
            moi.data(),
            [moi, e = std::move(evenement)]() mutable {
                if (moi)
                    moi->emettre(std::move(e));
            },
            Qt::QueuedConnection);
    });
    ports_->moveToThread(&fil_);
    fil_.setObjectName(QStringLiteral("poste-build.serie"));
    fil_.start();
}

PosteBuildNatif::~PosteBuildNatif()
{
    QMetaObject::invokeMethod(
        ports_,
        [p = ports_]() {
            p->toutFermer();
            delete p;
        },
        Qt::BlockingQueuedConnection);
    fil_.quit();
    fil_.wait();
}

void PosteBuildNatif::enregistrer(BinaryMessenger *messagerie)
{
    PosteBuildNatif &p = partage();
    MethodChannel(kCanal, messagerie).setMethodCallHandler([](const MethodCall &appel) {
        return partage().traiter(appel);
    });
    EventChannel(kCanalSerie, messagerie)
        .setStreamHandler(
            StreamHandler{[&p](ChannelValue, EventSink puits) { p.setPuits(std::move(puits)); },
                          [&p](ChannelValue) { p.setPuits(std::nullopt); }});
}

void PosteBuildNatif::emettre(ChannelMap evenement)
{
    if (puits_)
        puits_->success(std::move(evenement));
}

bool PosteBuildNatif::cheminValide(const QString &chemin)
{
    // Device nodes only, named plainly: no way out of /dev through "..".
    if (!chemin.startsWith(QLatin1String("/dev/")) || chemin.contains(QLatin1String("/../"))
        || QDir::cleanPath(chemin) != chemin)
        return false;
    const QString nom = chemin.mid(5);
    return nom.startsWith(QLatin1String("tty")) || nom.startsWith(QLatin1String("cu."))
           || nom.startsWith(QLatin1String("pts/")) || nom.startsWith(QLatin1String("serial/"));
}

MethodResult PosteBuildNatif::traiter(const MethodCall &appel)
{
    const QString &m = appel.method;
    static const ChannelMap vide;
    const ChannelMap &a = appel.arguments.isMap() ? appel.arguments.toMap() : vide;
    const auto texte = [&a](const char *cle) -> std::optional<QString> {
        const ChannelValue *v = a.find(QString::fromLatin1(cle));
        return (v && v->isString()) ? std::optional(v->toString()) : std::nullopt;
    };
    const auto drapeau = [&a](const char *cle) -> std::optional<bool> {
        const ChannelValue *v = a.find(QString::fromLatin1(cle));
        return (v && v->isBool()) ? std::optional(v->toBool()) : std::nullopt;
    };
    if (m == QLatin1String("signerES256") || m == QLatin1String("signerRS256")) {
        const std::optional<QString> pem = texte("pem");
        const std::optional<QString> message = texte("message");
        if (!pem || !message)
            return MethodResult();
        const std::optional<QString> sig = m == QLatin1String("signerES256")
                                               ? SignaturePosteBuild::signer(*pem, *message)
                                               : SignaturePosteBuild::signerRSA(*pem, *message);
        return sig ? MethodResult(*sig) : MethodResult();
    }
    if (m == QLatin1String("portsSerie")) {
        ChannelList liste;
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
            const QString chemin = info.systemLocation();
            if (chemin.isEmpty() || chemin.contains(QLatin1String("Bluetooth"))
                || chemin.contains(QLatin1String("debug-console")) || !cheminValide(chemin))
                continue;
            liste.push_back(ChannelMap{{QStringLiteral("chemin"), chemin},
                                       {QStringLiteral("description"), info.description()}});
        }
        return MethodResult(std::move(liste));
    }
    const std::optional<QString> port = texte("port");
    if (m == QLatin1String("ouvrirSerie")) {
        if (!port || !cheminValide(*port))
            return MethodResult::error(QStringLiteral("port"), kPortInvalide);
        const ChannelValue *d = a.find(QStringLiteral("debit"));
        const qint64 debit = (d && d->isInt()) ? d->toInt() : kDebitParDefaut;
        const bool brut = drapeau("brut").value_or(false);
        std::optional<QString> erreur;
        QMetaObject::invokeMethod(
            ports_, [&]() { erreur = ports_->ouvrir(*port, debit, brut); },
            Qt::BlockingQueuedConnection);
        if (erreur)
            return MethodResult::error(QStringLiteral("ouverture"), *erreur);
        return MethodResult();
    }
    if (!port)
        return m == QLatin1String("ecrireSerie") || m == QLatin1String("ecrireOctetsSerie")
                       || m == QLatin1String("signauxSerie") || m == QLatin1String("fermerSerie")
                   ? MethodResult()
                   : MethodResult::notImplemented();
    const QString chemin = *port;
    PortsSerie *ports = ports_;
    if (m == QLatin1String("ecrireSerie")) {
        // Queued: the main thread never waits for a device to take the bytes.
        if (const std::optional<QString> t = texte("texte"))
            QMetaObject::invokeMethod(
                ports, [ports, chemin, o = t->toUtf8()]() { ports->ecrire(chemin, o); });
        return MethodResult();
    }
    if (m == QLatin1String("ecrireOctetsSerie")) {
        if (const ChannelValue *o = a.find(QStringLiteral("octets")); o && o->isBytes())
            QMetaObject::invokeMethod(
                ports, [ports, chemin, b = o->toBytes()]() { ports->ecrire(chemin, b); });
        return MethodResult();
    }
    if (m == QLatin1String("signauxSerie")) {
        QMetaObject::invokeMethod(ports,
                                  [ports, chemin, dtr = drapeau("dtr"), rts = drapeau("rts")]() {
                                      ports->signaux(chemin, dtr, rts);
                                  });
        return MethodResult();
    }
    if (m == QLatin1String("fermerSerie")) {
        // Waits for the close, so that a following open finds the port free.
        QMetaObject::invokeMethod(
            ports, [ports, chemin]() { ports->fermer(chemin, false); },
            Qt::BlockingQueuedConnection);
        return MethodResult();
    }
    return MethodResult::notImplemented();
}

}  // namespace brivo::runner
