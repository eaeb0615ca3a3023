#include "runner/reglages_bureau.h"

#include "runner/portail_apparence.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <sys/prctl.h>
#include <csignal>

namespace brivo::runner {

namespace {

ReglagesBureau *&remplacant()
{
    static ReglagesBureau *r = nullptr;
    return r;
}

const QString kSchemaA11y = QStringLiteral("org.gnome.desktop.a11y.interface");

// One value of a GSettings key, without its quotes; nothing when the tool, the schema or the
// key is missing.
std::optional<QString> gsettings(const QString &schema, const QString &cle)
{
    const QString outil = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (outil.isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(outil, {QStringLiteral("get"), schema, cle});
    if (!p.waitForFinished(2000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(500);
        return std::nullopt;
    }
    QString valeur = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (valeur.size() >= 2 && valeur.startsWith(QLatin1Char('\''))
        && valeur.endsWith(QLatin1Char('\'')))
        valeur = valeur.mid(1, valeur.size() - 2);
    return valeur;
}

std::optional<bool> booleen(const std::optional<QString> &valeur)
{
    if (valeur == QLatin1String("true"))
        return true;
    if (valeur == QLatin1String("false"))
        return false;
    return std::nullopt;
}

}  // namespace

class ReglagesGSettings::Moniteur final : public QProcess {
public:
    explicit Moniteur(ReglagesGSettings *reglages) : QProcess(reglages)
    {
        const QString outil = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
        if (outil.isEmpty())
            return;
        connect(this, &QProcess::readyReadStandardOutput, reglages, [this, reglages]() {
            readAllStandardOutput();
            emit reglages->accessibiliteChangee();
        });
        // The watcher ends with this process, even when it dies without cleaning up.
        setChildProcessModifier([]() { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        start(outil, {QStringLiteral("monitor"), kSchemaA11y});
    }
    ~Moniteur() override
    {
        if (state() != QProcess::NotRunning) {
            kill();
            waitForFinished(1000);
        }
    }
};

ReglagesBureau &ReglagesBureau::instance()
{
    if (ReglagesBureau *r = remplacant())
        return *r;
    // Lives with the application object, which stops its watcher on exit.
    static QPointer<ReglagesGSettings> bureau;
    if (!bureau)
        bureau = new ReglagesGSettings(QCoreApplication::instance());
    return *bureau;
}

void ReglagesBureau::setInstance(ReglagesBureau *reglages) { remplacant() = reglages; }

ReglagesGSettings::ReglagesGSettings(QObject *parent)
    : ReglagesBureau(parent), moniteur_(new Moniteur(this))
{
    connect(&PortailApparence::instance(), &PortailApparence::change, this,
            &ReglagesBureau::accessibiliteChangee);
}

ReglagesGSettings::~ReglagesGSettings() = default;

std::optional<bool> ReglagesGSettings::reduireTransparence() const
{
    // The Linux desktops have no such option; it is reported as unreadable rather than
    // guessed from another one.
    return std::nullopt;
}

std::optional<bool> ReglagesGSettings::contrasteEleve() const
{
    // The settings portal speaks for every desktop; GNOME's own key when it has no answer.
    if (const std::optional<bool> portail = PortailApparence::instance().contrasteEleve())
        return portail;
    return booleen(gsettings(kSchemaA11y, QStringLiteral("high-contrast")));
}

std::optional<QString> ReglagesGSettings::actionDoubleClic() const
{
    const std::optional<QString> action =
        gsettings(QStringLiteral("org.gnome.desktop.wm.preferences"),
                  QStringLiteral("action-double-click-titlebar"));
    if (!action)
        return std::nullopt;
    if (*action == QLatin1String("minimize"))
        return QStringLiteral("Minimize");
    if (*action == QLatin1String("none"))
        return QStringLiteral("None");
    return QStringLiteral("Maximize");
}

}  // namespace brivo::runner
