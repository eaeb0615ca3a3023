#include "runner/barre_menus.h"

#include "runner/boite_a_propos.h"
#include "runner/main_window.h"

#include <QApplication>
#include <QMenuBar>
#include <QPainter>

namespace brivo::runner {

namespace {

const char *const kRole = "brivoRole";
const char *const kDynamique = "brivoFenetreListe";

QIcon marqueMixte()
{
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(QApplication::palette().color(QPalette::Text), 2));
    p.drawLine(4, 8, 12, 8);
    return QIcon(image);
}

// Titles come from App (server and workspace names included): "&" is shown, never a mnemonic.
QString sansMnemonique(QString titre) { return titre.replace(u'&', QStringLiteral("&&")); }

int touche(const QString &nom)
{
    static const QHash<QString, int> noms{
        {QStringLiteral("gauche"), Qt::Key_Left},       {QStringLiteral("droite"), Qt::Key_Right},
        {QStringLiteral("haut"), Qt::Key_Up},           {QStringLiteral("bas"), Qt::Key_Down},
        {QStringLiteral("echap"), Qt::Key_Escape},      {QStringLiteral("entree"), Qt::Key_Return},
        {QStringLiteral("effacer"), Qt::Key_Backspace}, {QStringLiteral("tab"), Qt::Key_Tab},
        {QStringLiteral("espace"), Qt::Key_Space}};
    if (const auto it = noms.constFind(nom); it != noms.constEnd())
        return *it;
    const QKeySequence sequence = QKeySequence::fromString(nom, QKeySequence::PortableText);
    return sequence.isEmpty() ? 0 : int(sequence[0].key());
}

}  // namespace

BarreMenus &BarreMenus::partage()
{
    static BarreMenus *barre = new BarreMenus();  // process lifetime
    return *barre;
}

void BarreMenus::brancher(BinaryMessenger *messagerie, MainWindow *fenetre)
{
    fenetre_ = fenetre;
    canal_.emplace(kCanal, messagerie);
    QPointer<BarreMenus> moi(this);
    canal_->setMethodCallHandler([moi](MethodCall appel, MethodReply reponse) {
        if (appel.method != QLatin1String("poser"))
            return reponse.notImplemented();
        bool listeDeMaps = appel.arguments.isList();
        for (const ChannelValue &menu : appel.arguments.toList())
            listeDeMaps = listeDeMaps && menu.isMap();
        if (moi && listeDeMaps)
            moi->poser(appel.arguments.toList());
        reponse.send(MethodResult());
    });
    poserInitiale();
}

void BarreMenus::poserInitiale()
{
    // Until App describes its own bar: the application menu and the window menu.
    const auto element = [](const char *titre, const char *role) {
        return ChannelValue::map(
            {{QStringLiteral("titre"), titre}, {QStringLiteral("role"), role}});
    };
    poser({ChannelValue::map(
               {{QStringLiteral("titre"), "Brivo"},
                {QStringLiteral("role"), "app"},
                {QStringLiteral("elements"),
                 ChannelValue::list({element("À propos de Brivo DAV", "aPropos"),
                                     ChannelValue::map({{QStringLiteral("separateur"), true}}),
                                     element("Masquer Brivo DAV", "masquer")})}}),
           ChannelValue::map(
               {{QStringLiteral("titre"), "Fenêtre"},
                {QStringLiteral("role"), "fenetre"},
                {QStringLiteral("elements"),
                 ChannelValue::list({element("Réduire", "reduire"), element("Zoom", "zoom"),
                                     element("Passer en plein écran", "pleinEcran")})}})});
    if (QMenuBar *bar = barre(); bar && !bar->actions().isEmpty()) {
        QMenu *app = bar->actions().front()->menu();
        app->addSeparator();
        QAction *quitter = app->addAction(QStringLiteral("Quitter Brivo DAV"));
        quitter->setShortcut(QKeySequence::Quit);
        connect(quitter, &QAction::triggered, qApp, &MainWindow::quitterApplication);
    }
}

QMenuBar *BarreMenus::barre() const { return fenetre_ ? fenetre_->menuBar() : nullptr; }

void BarreMenus::poser(const ChannelList &menus)
{
    if (!fenetre_)
        return;
    auto *bar = new QMenuBar();
    bar->setObjectName(QStringLiteral("Barre des menus"));
    for (const ChannelValue &description : menus) {
        const QString titre = description["titre"].toString();
        auto *menu = new QMenu(sansMnemonique(titre), bar);
        remplir(menu, description["elements"].toList());
        const QString role = description["role"].toString();
        if (role == QLatin1String("fenetre")) {
            menu->setProperty(kRole, role);
            connect(menu, &QMenu::aboutToShow, menu, [this, menu]() { remplirFenetres(menu); });
        }
        connect(menu, &QMenu::aboutToShow, menu, [this, menu]() { valider(menu); });
        connect(fenetre_, &MainWindow::etatFenetreChange, menu, [this, menu]() { valider(menu); });
        valider(menu);
        bar->addMenu(menu);
    }
    fenetre_->setMenuBar(bar);  // the previous bar is deleted with its menus and items
    bar->setVisible(!menus.empty());
}

void BarreMenus::remplir(QMenu *menu, const ChannelList &elements)
{
    for (const ChannelValue &e : elements) {
        if (e["separateur"].toBool(false)) {
            menu->addSeparator();
            continue;
        }
        auto *item = new QAction(sansMnemonique(e["titre"].toString()), menu);
        const bool actif = e["actif"].isBool() ? e["actif"].toBool() : true;
        const ChannelValue &sousMenu = e["sousMenu"];
        bool listeDeMaps = sousMenu.isList();
        for (const ChannelValue &s : sousMenu.toList())
            listeDeMaps = listeDeMaps && s.isMap();
        if (listeDeMaps) {
            auto *sous = new QMenu(item->text(), menu);
            remplir(sous, sousMenu.toList());
            connect(sous, &QMenu::aboutToShow, sous, [this, sous]() { valider(sous); });
            item->setMenu(sous);
            item->setEnabled(actif);
        } else if (e["role"].isString()) {
            poserRole(item, e["role"].toString(), menu);
        } else {
            const Etat etat{
                e["id"].isString() ? std::optional<QString>(e["id"].toString()) : std::nullopt,
                actif};
            item->setData(QVariant::fromValue(etat));
            item->setEnabled(actif);
            connect(item, &QAction::triggered, this, [this, item]() { choisir(item); });
        }
        const QString marque = e["etat"].toString();
        item->setProperty("etat", marque);
        if (marque == QLatin1String("on")) {
            item->setCheckable(true);
            item->setChecked(true);
        } else if (marque == QLatin1String("mixte")) {
            item->setIcon(marqueMixte());  // menus here have no mixed mark of their own
            item->setIconVisibleInMenu(true);
        }
        if (e["raccourci"].isMap())
            poserRaccourci(item, e["raccourci"].toMap());
        menu->addAction(item);
    }
}

void BarreMenus::poserRole(QAction *item, const QString &role, QMenu *menu)
{
    item->setProperty(kRole, role);
    const auto agir = [this, item](auto fn) {
        connect(item, &QAction::triggered, this, [this, fn]() {
            if (MainWindow *w = fenetre())
                fn(w);
        });
    };
    if (role == QLatin1String("aPropos")) {
        connect(item, &QAction::triggered, this, [this]() { BoiteAPropos::ouvrir(fenetre()); });
    } else if (role == QLatin1String("services")) {
        item->setMenu(new QMenu(item->text(), menu));  // stays empty: no Services menu here
        item->setEnabled(false);
    } else if (role == QLatin1String("masquer")) {
        agir([](MainWindow *w) { w->masquer(); });
    } else if (role == QLatin1String("reduire")) {
        agir([](MainWindow *w) { w->showMinimized(); });
    } else if (role == QLatin1String("zoom")) {
        agir([](MainWindow *w) { w->isMaximized() ? w->showNormal() : w->showMaximized(); });
    } else if (role == QLatin1String("toutAuPremierPlan")) {
        connect(item, &QAction::triggered, this, []() {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->isWindow())
                    w->raise();
        });
    } else if (role == QLatin1String("pleinEcran")) {
        agir([](MainWindow *w) { w->isFullScreen() ? w->showNormal() : w->showFullScreen(); });
    } else {
        // "masquerAutres", "toutAfficher" and unknown roles: no such command on this desktop.
        item->setEnabled(false);
        return;
    }
}

void BarreMenus::poserRaccourci(QAction *item, const ChannelMap &raccourci)
{
    const ChannelValue &nom = raccourci.value(QStringLiteral("touche"));
    if (!nom.isString())
        return;
    const int cle = touche(nom.toString());
    if (cle == 0)
        return;
    Qt::KeyboardModifiers mods;
    if (raccourci.value(QStringLiteral("cmd")).toBool(false))
        mods |= Qt::ControlModifier;
    if (raccourci.value(QStringLiteral("maj")).toBool(false))
        mods |= Qt::ShiftModifier;
    if (raccourci.value(QStringLiteral("opt")).toBool(false))
        mods |= Qt::AltModifier;
    if (raccourci.value(QStringLiteral("ctrl")).toBool(false))
        mods |= Qt::MetaModifier;
    item->setShortcut(QKeySequence(QKeyCombination(mods, Qt::Key(cle))));
}

void BarreMenus::choisir(QAction *item)
{
    const QVariant donnees = item->data();
    if (!donnees.canConvert<Etat>() || !canal_)
        return;
    const Etat etat = donnees.value<Etat>();
    if (etat.id && etat.actif)
        canal_->notify(QStringLiteral("action"), *etat.id);
}

void BarreMenus::valider(QMenu *menu)
{
    MainWindow *w = fenetre();
    for (QAction *item : menu->actions()) {
        if (item->property(kRole).toString() == QLatin1String("pleinEcran")) {
            if (!w) {
                item->setEnabled(false);
                continue;
            }
            item->setText(w->isFullScreen() ? kQuitterPleinEcran : kPasserPleinEcran);
            item->setEnabled(w->isVisible());
        } else if (item->data().canConvert<Etat>()) {
            item->setEnabled(item->data().value<Etat>().actif);
        }
    }
}

void BarreMenus::remplirFenetres(QMenu *menu)
{
    // The window list the desktop does not add by itself.
    for (QAction *item : menu->actions())
        if (item->property(kDynamique).toBool())
            menu->removeAction(item), item->deleteLater();
    QAction *separateur = menu->addSeparator();
    separateur->setProperty(kDynamique, true);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isWindow() || !w->isVisible() || w->windowTitle().isEmpty())
            continue;
        QAction *item = menu->addAction(w->windowTitle());
        item->setProperty(kDynamique, true);
        item->setCheckable(true);
        item->setChecked(w->isActiveWindow());
        QPointer<QWidget> cible(w);
        connect(item, &QAction::triggered, item, [cible]() {
            if (cible) {
                cible->raise();
                cible->activateWindow();
            }
        });
    }
}

MainWindow *BarreMenus::fenetre() const
{
    if (auto *active = qobject_cast<MainWindow *>(QApplication::activeWindow()))
        return active;
    if (fenetre_)
        return fenetre_;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<MainWindow *>(w))
            return m;
    return nullptr;
}

}  // namespace brivo::runner
