#include "runner/canal_mac.h"

#include "runner/fond_depot.h"
#include "runner/main_window.h"
#include "runner/moteur_ia.h"
#include "runner/pdf_natif.h"
#include "runner/pilule_ia.h"
#include "runner/presse_papiers.h"

#include <QApplication>
#include <QPointer>
#include <deque>

namespace brivo::runner {

namespace {

QString premierRepondant(const QWidget *fenetre)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != fenetre)
        return QStringLiteral("aucun");
    return nomDeClasse(focus);
}

template <typename Test>
QWidget *parcourir(QWidget *racine, Test test)
{
    std::deque<QWidget *> file{racine};
    while (!file.empty()) {
        QWidget *vue = file.front();
        file.pop_front();
        const std::optional<bool> verdict = test(vue);
        if (verdict == true)
            return vue;
        if (verdict == false)
            continue;  // passed over with its children
        for (QObject *enfant : vue->children())
            if (auto *w = qobject_cast<QWidget *>(enfant))
                file.push_back(w);
    }
    return nullptr;
}

QWidget *racineMoteur(MainWindow *fenetre) { return fenetre->fond(); }

std::vector<QRectF> lireDestinations(const ChannelValue &valeur)
{
    std::vector<QRectF> rects;
    for (const ChannelValue &m : valeur.toList()) {
        const ChannelValue &x = m["x"], &y = m["y"], &w = m["w"], &h = m["h"];
        if (x.isNumber() && y.isNumber() && w.isNumber() && h.isNumber())
            rects.emplace_back(x.toDouble(), y.toDouble(), w.toDouble(), h.toDouble());
    }
    return rects;
}

}  // namespace

QString nomDeClasse(const QObject *objet)
{
    return objet ? QString::fromLatin1(objet->metaObject()->className()) : QStringLiteral("aucun");
}

bool moteurALeClavier(const QWidget *fenetre)
{
    const QString nom = premierRepondant(fenetre);
    return nom.startsWith(kPrefixeMoteur) && !nom.contains(QLatin1String("WebView"));
}

QWidget *vueDuClavier(QWidget *racine)
{
    return parcourir(racine, [](QWidget *vue) -> std::optional<bool> {
        const QString nom = nomDeClasse(vue);
        if (nom.startsWith(QLatin1String("WK")) || nom.contains(QLatin1String("WebView")))
            return false;
        if (vue->focusPolicy() != Qt::NoFocus && nom.startsWith(kPrefixeMoteur))
            return true;
        return std::nullopt;
    });
}

QWidget *premiereVueWeb(QWidget *racine)
{
    return parcourir(racine, [](QWidget *vue) -> std::optional<bool> {
        if (nomDeClasse(vue).contains(QLatin1String("WebView")))
            return true;
        return std::nullopt;
    });
}

void installerCanalMac(const MethodChannel &canalMac, MainWindow *fenetre)
{
    MethodChannel canal = canalMac;
    PiluleIA::partage().setCanal(canal);
    QPointer<MainWindow> w(fenetre);
    canal.setMethodCallHandler([w](MethodCall appel, MethodReply reponse) {
        const QString &m = appel.method;
        const ChannelValue &args = appel.arguments;
        FondDepot *fond = w ? w->fond() : nullptr;
        if (m == QLatin1String("jeton")) {
            // There is no push service of the platform here: the caller learns it at once.
            reponse.error(kCodeApns, kMessageApns);
        } else if (m == QLatin1String("textePdf")) {
            const std::optional<QString> texte =
                args.isBytes() ? textePdf(args.toBytes()) : std::nullopt;
            reponse.success(texte ? ChannelValue(*texte) : ChannelValue());
        } else if (m == QLatin1String("vignettePdf")) {
            const ChannelValue &taille = args["taille"];
            const ChannelValue &octets = args["octets"];
            const std::optional<QByteArray> png =
                octets.isBytes()
                    ? vignettePdf(octets.toBytes(), taille.isNumber() ? taille.toDouble() : 320.0)
                    : std::nullopt;
            reponse.success(png ? ChannelValue(*png) : ChannelValue());
        } else if (m == QLatin1String("pressePapiers")) {
            reponse.success(fichiersDuPressePapiers());
        } else if (m == QLatin1String("fichiersDock")) {
            ChannelList chemins;
            for (const QString &c : MainWindow::fichiersDock())
                chemins.emplace_back(c);
            MainWindow::fichiersDock().clear();
            reponse.success(std::move(chemins));
        } else if (m == QLatin1String("depotActif")) {
            if (fond)
                fond->setDepotActif(args.isBool() && args.toBool());
            reponse.success();
        } else if (m == QLatin1String("depotDestinations")) {
            if (fond)
                fond->setDestinations(lireDestinations(args));
            reponse.success();
        } else if (m == QLatin1String("haptique")) {
            reponse.success();  // no haptic feedback device on this system
        } else if (m == QLatin1String("apparence")) {
            if (w) {
                const QString valeur = args.toString();
                w->setApparence(valeur == QLatin1String("sombre") ? MainWindow::Apparence::Sombre
                                : valeur == QLatin1String("clair")
                                    ? MainWindow::Apparence::Clair
                                    : MainWindow::Apparence::Systeme);
            }
            if (fond)
                fond->epurer();
            reponse.success();
        } else if (m == QLatin1String("badgeDock")) {
            if (w)
                w->setBadge(args.isNumber() ? qint64(args.toDouble()) : 0);
            reponse.success();
        } else if (m == QLatin1String("clavierMoteur") || m == QLatin1String("clavierVelto")) {
            // App's wrapper sends the second name; both give the keyboard back to App.
            if (!w)
                return reponse.success();
            if (!moteurALeClavier(w)) {
                QWidget *racine = racineMoteur(w);
                QWidget *vue = vueDuClavier(racine);
                (vue ? vue : racine)->setFocus(Qt::OtherFocusReason);
            }
            reponse.success(premierRepondant(w));
        } else if (m == QLatin1String("premierRepondant")) {
            reponse.success(w ? ChannelValue(premierRepondant(w)) : ChannelValue());
        } else if (m == QLatin1String("essaiClavierVueWeb")) {
            if (!w)
                return reponse.success();
            if (QWidget *web = premiereVueWeb(racineMoteur(w)))
                web->setFocus(Qt::OtherFocusReason);
            reponse.success(premierRepondant(w));
        } else if (m == QLatin1String("alerte")) {
            if (!args.isMap() || !w)
                return reponse.success(-1);
            w->montrerAlerte(args, [reponse](qint64 choix) { reponse.success(choix); });
        } else if (m == QLatin1String("masquer")) {
            if (w)
                w->masquer();
            reponse.success();
        } else if (m == QLatin1String("montrer")) {
            if (w)
                w->montrer();
            reponse.success();
        } else if (m == QLatin1String("doubleClicBarre")) {
            if (w)
                w->doubleClicBarre();
            reponse.success();
        } else if (m == QLatin1String("moteurIA")) {
            static const bool arretAQuitter = [] {
                QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp,
                                 []() { MoteurIA::partage().arreter(); });
                return true;
            }();
            Q_UNUSED(arretAQuitter);
            MoteurIA::partage().demarrer([reponse](ChannelMap etat) { reponse.success(etat); });
        } else if (m == QLatin1String("pilule")) {
            reponse.success();  // answered before the pill changes
            PiluleIA::partage().appliquer(args.isMap() ? args.toMap() : ChannelMap());
        } else if (m == QLatin1String("piluleEtat")) {
            reponse.success(PiluleIA::partage().etat());
        } else if (m == QLatin1String("piluleImage")) {
            const std::optional<QByteArray> png = PiluleIA::partage().image();
            reponse.success(png ? ChannelValue(*png) : ChannelValue());
        } else {
            reponse.notImplemented();
        }
    });
}

}  // namespace brivo::runner
