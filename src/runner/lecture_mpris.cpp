#include "runner/lecture_mpris.h"

#include "core/services/clock.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QLoggingCategory>

namespace brivo::runner {

namespace {
Q_LOGGING_CATEGORY(lcMpris, "brivo.runner.mpris")

const QString kInterfaceLecteur = QStringLiteral("org.mpris.MediaPlayer2.Player");

// org.mpris.MediaPlayer2: who the player is. Raising and quitting are left to the window.
class AdaptateurRacine final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ faux)
    Q_PROPERTY(bool CanRaise READ faux)
    Q_PROPERTY(bool HasTrackList READ faux)
    Q_PROPERTY(QString Identity READ identite)
    Q_PROPERTY(QString DesktopEntry READ entree)
    Q_PROPERTY(QStringList SupportedUriSchemes READ vide)
    Q_PROPERTY(QStringList SupportedMimeTypes READ vide)
public:
    explicit AdaptateurRacine(QObject *parent) : QDBusAbstractAdaptor(parent) {}
    [[nodiscard]] bool faux() const { return false; }
    [[nodiscard]] QString identite() const { return QStringLiteral("Brivo DAV"); }
    [[nodiscard]] QString entree() const { return QStringLiteral("brivo"); }
    [[nodiscard]] QStringList vide() const { return {}; }
public slots:
    void Raise() {}
    void Quit() {}
};

// org.mpris.MediaPlayer2.Player over LectureMpris.
class AdaptateurLecteur final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ etat)
    Q_PROPERTY(double Rate READ vitesse WRITE setVitesse)
    Q_PROPERTY(QVariantMap Metadata READ metadonnees)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ un)
    Q_PROPERTY(double MaximumRate READ un)
    Q_PROPERTY(bool CanGoNext READ suivant)
    Q_PROPERTY(bool CanGoPrevious READ precedent)
    Q_PROPERTY(bool CanPlay READ actif)
    Q_PROPERTY(bool CanPause READ actif)
    Q_PROPERTY(bool CanSeek READ peutChercher)
    Q_PROPERTY(bool CanControl READ vrai)
public:
    explicit AdaptateurLecteur(LectureMpris *lecture) : QDBusAbstractAdaptor(lecture), l_(lecture)
    {
    }
    [[nodiscard]] QString etat() const { return l_->etat(); }
    [[nodiscard]] double vitesse() const { return l_->vitesse(); }
    void setVitesse(double) {}
    [[nodiscard]] QVariantMap metadonnees() const { return l_->metadonnees(); }
    [[nodiscard]] double volume() const { return 1.0; }
    void setVolume(double) {}
    [[nodiscard]] qlonglong position() const { return l_->positionUs(); }
    [[nodiscard]] double un() const { return 1.0; }
    [[nodiscard]] bool suivant() const { return l_->suivant(); }
    [[nodiscard]] bool precedent() const { return l_->precedent(); }
    [[nodiscard]] bool actif() const { return l_->actif(); }
    [[nodiscard]] bool peutChercher() const { return l_->peutChercher(); }
    [[nodiscard]] bool vrai() const { return true; }
public slots:
    void Play() { l_->envoyer(QStringLiteral("lecture")); }
    void Pause() { l_->envoyer(QStringLiteral("pause")); }
    void PlayPause() { l_->envoyer(QStringLiteral("bascule")); }
    void Stop() { l_->envoyer(QStringLiteral("pause")); }
    void Next() { l_->envoyer(QStringLiteral("suivant")); }
    void Previous() { l_->envoyer(QStringLiteral("precedent")); }
    void Seek(qlonglong decalage) { l_->chercherDe(decalage); }
    void SetPosition(const QDBusObjectPath &piste, qlonglong position)
    {
        l_->placer(piste, position);
    }
    void OpenUri(const QString &) {}

private:
    LectureMpris *l_;
};

double nombre(const ChannelValue &v, double defaut)
{
    if (v.isInt())
        return double(v.toInt());
    if (v.isDouble())
        return v.toDouble();
    return defaut;
}

}  // namespace

LectureMpris::LectureMpris(QDBusConnection bus, Commande commande, QObject *parent)
    : QObject(parent), bus_(std::move(bus)), commande_(std::move(commande))
{
    new AdaptateurRacine(this);
    new AdaptateurLecteur(this);
    if (!bus_.isConnected()) {
        qCInfo(lcMpris) << "pas de bus de session : lecture non publiée";
        return;
    }
    if (!bus_.registerObject(kChemin, this, QDBusConnection::ExportAdaptors)
        || !bus_.registerService(kService)) {
        qCWarning(lcMpris) << "lecteur non publié :" << bus_.lastError().message();
        bus_.unregisterObject(kChemin);
        return;
    }
    publie_ = true;
}

LectureMpris::~LectureMpris()
{
    if (publie_) {
        bus_.unregisterService(kService);
        bus_.unregisterObject(kChemin);
    }
}

QString LectureMpris::etat() const
{
    if (!actif_)
        return QStringLiteral("Stopped");
    return enLecture_ ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

QVariantMap LectureMpris::metadonnees() const
{
    if (!actif_)
        return {};
    QVariantMap m{
        {QStringLiteral("mpris:trackid"),
         QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/brivo/piste/%1").arg(piste_)))},
        {QStringLiteral("xesam:title"), titre_},
        {QStringLiteral("xesam:album"), album_}};
    if (!artiste_.isEmpty())
        m.insert(QStringLiteral("xesam:artist"), QStringList{artiste_});
    if (dureeS_ > 0)
        m.insert(QStringLiteral("mpris:length"), qlonglong(dureeS_ * 1e6));
    return m;
}

qint64 LectureMpris::positionUs() const
{
    double s = positionS_;
    if (actif_ && enLecture_)
        s += vitesse_ * double(Clock::instance().now().toMSecsSinceEpoch() - poseLe_) / 1000.0;
    if (dureeS_ > 0)
        s = std::min(s, dureeS_);
    return qint64(std::max(0.0, s) * 1e6);
}

void LectureMpris::poser(const ChannelMap &e)
{
    const QString titre = e.value(QStringLiteral("titre")).toString();
    if (!actif_ || titre != titre_)
        ++piste_;
    actif_ = true;
    titre_ = titre;
    artiste_ = e.value(QStringLiteral("artiste")).toString();
    album_ = e.value(QStringLiteral("album")).toString();
    dureeS_ = std::max(0.0, nombre(e.value(QStringLiteral("duree")), 0));
    positionS_ = std::max(0.0, nombre(e.value(QStringLiteral("position")), 0));
    vitesse_ = nombre(e.value(QStringLiteral("vitesse")), 1.0);
    enLecture_ = e.value(QStringLiteral("enLecture")).toBool(false);
    suivant_ = e.value(QStringLiteral("suivant")).toBool(false);
    precedent_ = e.value(QStringLiteral("precedent")).toBool(false);
    poseLe_ = Clock::instance().now().toMSecsSinceEpoch();
    signalerChangements({QStringLiteral("PlaybackStatus"), QStringLiteral("Metadata"),
                         QStringLiteral("Rate"), QStringLiteral("CanPlay"),
                         QStringLiteral("CanPause"), QStringLiteral("CanSeek"),
                         QStringLiteral("CanGoNext"), QStringLiteral("CanGoPrevious")});
}

void LectureMpris::effacer()
{
    actif_ = false;
    enLecture_ = false;
    titre_.clear();
    artiste_.clear();
    album_.clear();
    dureeS_ = positionS_ = 0;
    signalerChangements({QStringLiteral("PlaybackStatus"), QStringLiteral("Metadata"),
                         QStringLiteral("Rate"), QStringLiteral("CanPlay"),
                         QStringLiteral("CanPause"), QStringLiteral("CanSeek"),
                         QStringLiteral("CanGoNext"), QStringLiteral("CanGoPrevious")});
}

void LectureMpris::envoyer(const QString &action, std::optional<double> position)
{
    // Disabled commands are not relayed, as the desktop was told.
    if (!actif_)
        return;
    if ((action == QLatin1String("suivant") && !suivant_)
        || (action == QLatin1String("precedent") && !precedent_))
        return;
    ChannelMap m{{QStringLiteral("action"), action}};
    if (position)
        m.insert(QStringLiteral("position"), *position);
    if (commande_)
        commande_(m);
}

void LectureMpris::chercherDe(qint64 decalageUs)
{
    if (!peutChercher())
        return;
    const double s = std::clamp(double(positionUs() + decalageUs) / 1e6, 0.0, dureeS_);
    envoyer(QStringLiteral("position"), s);
}

void LectureMpris::placer(const QDBusObjectPath &piste, qint64 positionUs)
{
    if (!peutChercher() || piste.path() != QStringLiteral("/org/brivo/piste/%1").arg(piste_))
        return;
    if (positionUs < 0 || double(positionUs) / 1e6 > dureeS_)
        return;
    envoyer(QStringLiteral("position"), double(positionUs) / 1e6);
}

void LectureMpris::signalerChangements(const QStringList &noms)
{
    if (!publie_)
        return;
    QVariantMap valeurs;
    auto *lecteur = findChild<AdaptateurLecteur *>();
    for (const QString &nom : noms)
        valeurs.insert(nom, lecteur->property(nom.toLatin1().constData()));
    QDBusMessage signal =
        QDBusMessage::createSignal(kChemin, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << kInterfaceLecteur << valeurs << QStringList();
    bus_.send(signal);
}

}  // namespace brivo::runner

#include "lecture_mpris.moc"
