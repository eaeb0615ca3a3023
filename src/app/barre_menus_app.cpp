#include "app/barre_menus_app.h"

#include "app/routeur/app_router.h"
#include "app/routeur/historique_mac.h"
#include "core/annulation/brivo_annulation.h"
#include "core/bureau/canal_mac_app.h"
#include "core/channels/standard_codec.h"
#include "core/session/app_session.h"
#include "core/workspaces/workspace_controller.h"
#include "design/kit/brivo_raccourcis.h"
#include "design/kit/screen_task.h"

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>

namespace brivo {

namespace {

const char *nomRole(RoleMenu r)
{
    switch (r) {
    case RoleMenu::APropos: return "aPropos";
    case RoleMenu::Services: return "services";
    case RoleMenu::Masquer: return "masquer";
    case RoleMenu::MasquerAutres: return "masquerAutres";
    case RoleMenu::ToutAfficher: return "toutAfficher";
    case RoleMenu::Reduire: return "reduire";
    case RoleMenu::Zoom: return "zoom";
    case RoleMenu::ToutAuPremierPlan: return "toutAuPremierPlan";
    case RoleMenu::PleinEcran: return "pleinEcran";
    }
    return "";
}

const char *nomRoleBarre(RoleBarre r)
{
    switch (r) {
    case RoleBarre::App: return "app";
    case RoleBarre::Fenetre: return "fenetre";
    case RoleBarre::Aide: return "aide";
    }
    return "";
}

ChannelList decrireElements(const std::vector<ElementMenu> &elements, int &compteur,
                            QHash<QString, std::function<void()>> &actions)
{
    ChannelList sortie;
    const auto estSeparateur = [](const ChannelValue &v) { return v["separateur"].toBool(false); };
    for (const ElementMenu &e : elements) {
        if (!e.titre) {
            if (!sortie.empty() && !estSeparateur(sortie.back()))
                sortie.push_back(ChannelValue::map({{QStringLiteral("separateur"), true}}));
            continue;
        }
        ChannelMap m;
        m.insert(QStringLiteral("titre"), *e.titre);
        if (e.sousMenu) {
            const ChannelList sous = decrireElements(*e.sousMenu, compteur, actions);
            bool actif = false;
            for (const ElementMenu &s : *e.sousMenu)
                actif = actif || s.titre.has_value();
            m.insert(QStringLiteral("sousMenu"), sous);
            m.insert(QStringLiteral("actif"), actif);
        } else if (e.role) {
            m.insert(QStringLiteral("role"), nomRole(*e.role));
            m.insert(QStringLiteral("actif"), true);
        } else {
            const QString id = QStringLiteral("m%1").arg(compteur++);
            m.insert(QStringLiteral("id"), id);
            m.insert(QStringLiteral("actif"), bool(e.action));
            if (e.action)
                actions.insert(id, e.action);
        }
        if (e.coche != EtatCoche::Aucun)
            m.insert(QStringLiteral("etat"), e.coche == EtatCoche::Coche ? "on" : "mixte");
        if (e.raccourci)
            if (const auto r = toucheNative(*e.raccourci))
                m.insert(QStringLiteral("raccourci"), *r);
        sortie.push_back(std::move(m));
    }
    while (!sortie.empty() && estSeparateur(sortie.back()))
        sortie.pop_back();
    return sortie;
}

struct EtatNatif {
    std::optional<MethodChannel> canal;
    QHash<QString, std::function<void()>> actions;
    bool ecoute = false;
    std::optional<QString> dernierEnvoi;
};

EtatNatif &natif()
{
    static EtatNatif e;
    return e;
}

}  // namespace

std::optional<ChannelMap> toucheNative(const CombinaisonTouches &t)
{
    QString touche;
    bool maj = t.maj;
    if (t.touche == Qt::Key_Slash && t.maj) {
        touche = QStringLiteral("?");
        maj = false;
    } else {
        static const QHash<int, QString> noms = {{Qt::Key_Left, QStringLiteral("gauche")},
                                                 {Qt::Key_Right, QStringLiteral("droite")},
                                                 {Qt::Key_Up, QStringLiteral("haut")},
                                                 {Qt::Key_Down, QStringLiteral("bas")},
                                                 {Qt::Key_Escape, QStringLiteral("echap")},
                                                 {Qt::Key_Return, QStringLiteral("entree")},
                                                 {Qt::Key_Enter, QStringLiteral("entree")},
                                                 {Qt::Key_Backspace, QStringLiteral("effacer")},
                                                 {Qt::Key_Tab, QStringLiteral("tab")},
                                                 {Qt::Key_Space, QStringLiteral("espace")}};
        if (const auto it = noms.constFind(t.touche); it != noms.constEnd()) {
            touche = *it;
        } else {
            const QString libelle = QKeySequence(t.touche).toString(QKeySequence::PortableText);
            if (libelle.size() != 1)
                return std::nullopt;
            touche = libelle.toLower();
        }
    }
    return ChannelMap{{QStringLiteral("touche"), touche},
                      {QStringLiteral("cmd"), t.cmd},
                      {QStringLiteral("maj"), maj},
                      {QStringLiteral("opt"), t.opt},
                      {QStringLiteral("ctrl"), t.ctrl}};
}

DescriptionMenus decrireMenus(const std::vector<MenuBarre> &menus)
{
    DescriptionMenus d;
    int compteur = 0;
    for (const MenuBarre &menu : menus) {
        ChannelMap m;
        m.insert(QStringLiteral("titre"), menu.titre);
        if (menu.role)
            m.insert(QStringLiteral("role"), nomRoleBarre(*menu.role));
        m.insert(QStringLiteral("elements"), decrireElements(menu.elements, compteur, d.actions));
        d.menus.push_back(std::move(m));
    }
    return d;
}

void BarreMenusNative::setMessagerie(BinaryMessenger *messagerie)
{
    natif().canal.emplace(kCanal, messagerie);
    natif().ecoute = false;
    natif().dernierEnvoi.reset();
}

void BarreMenusNative::ecouter()
{
    EtatNatif &e = natif();
    if (!e.canal && CanalMac::messagerie())
        setMessagerie(CanalMac::messagerie());
    if (e.ecoute || !e.canal)
        return;
    e.ecoute = true;
    e.canal->setMethodCallHandler([](const MethodCall &appel) -> MethodResult {
        if (appel.method == QLatin1String("action") && appel.arguments.isString()) {
            const auto action = natif().actions.value(appel.arguments.toString());
            if (action)
                action();
        }
        return MethodResult();
    });
}

QCoro::Task<> BarreMenusNative::poser(std::vector<MenuBarre> menus)
{
    ecouter();
    DescriptionMenus d = decrireMenus(menus);
    EtatNatif &e = natif();
    e.actions = d.actions;
    const QByteArray octets = StandardCodec::encodeValue(ChannelValue(d.menus));
    const QString texte = QString::fromLatin1(octets.toBase64());
    if (!e.canal || e.dernierEnvoi == texte)
        co_return;
    e.dernierEnvoi = texte;
    const MethodChannel canal = *e.canal;
    ChannelValue argument(std::move(d.menus));
    try {
        QString methode = QStringLiteral("poser");
        co_await canal.invokeMethod(std::move(methode), std::move(argument));
    } catch (...) {
        natif().dernierEnvoi = QString();  // sent again on the next change
    }
}

QStringList BarreMenusNative::identifiants()
{
    QStringList ids = natif().actions.keys();
    ids.sort();
    return ids;
}

void BarreMenusNative::reinitialiser() { natif() = EtatNatif{}; }

BarreMenusApp::BarreMenusApp(QObject *parent) : QObject(parent)
{
    BarreMenusNative::ecouter();
    const auto plan = [this]() { planifier(); };
    connect(&RegistreRaccourcis::instance(), &RegistreRaccourcis::changed, this, plan);
    connect(&ThemeController::instance(), &ThemeController::changed, this, plan);
    connect(&WorkspaceController::instance(), &WorkspaceController::changed, this, plan);
    connect(&BrivoAnnulation::instance(), &BrivoAnnulation::changed, this, plan);
    connect(&EspacesMenus::instance(), &EspacesMenus::revisionChanged, this, plan);
    connect(&AppSession::instance(), &AppSession::userChanged, this, plan);
    connect(qApp, &QApplication::focusChanged, this, plan);
    connect(&AppRouter::instance(), &AppRouter::locationChanged, this, plan);
    HistoriqueMac::instance();
    planifier();
}

void BarreMenusApp::planifier()
{
    if (planifie_)
        return;
    planifie_ = true;
    QPointer<BarreMenusApp> moi(this);
    QTimer::singleShot(0, this, [moi]() {
        if (!moi)
            return;
        moi->planifie_ = false;
        ++moi->publications_;
        launch(moi, BarreMenusNative::poser(construireMenus(lireEtatMenus(), agirMenu)));
    });
}

}  // namespace brivo
