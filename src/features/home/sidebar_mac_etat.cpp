#include "features/home/sidebar_mac_etat.h"

#include "core/storage/preferences_store.h"

#include <algorithm>

namespace brivo::home {

SidebarMacEtat &SidebarMacEtat::instance()
{
    static SidebarMacEtat *e = [] {
        auto *etat = new SidebarMacEtat;
        etat->_lire();
        return etat;
    }();
    return *e;
}

void SidebarMacEtat::reset()
{
    ouverte_ = true;
    largeur_ = kDefaut;
    replis_.clear();
}

void SidebarMacEtat::basculer()
{
    ouverte_ = !ouverte_;
    emit changed();
    _ecrire();
}

void SidebarMacEtat::tirer(double dx)
{
    largeur_ = std::clamp(largeur_ + dx, kMin, kMax);
    emit changed();
}

void SidebarMacEtat::finTirer() { _ecrire(); }

void SidebarMacEtat::basculerSection(const QString &libelle)
{
    if (!replis_.remove(libelle))
        replis_.insert(libelle);
    emit changed();
    _ecrire();
}

void SidebarMacEtat::_lire()
{
    try {
        const PreferencesStore &p = PreferencesStore::instance();
        ouverte_ = p.boolean(kCleOuverte).value_or(true);
        double largeur = largeur_;
        if (const auto v = p.value(kCleLargeur); v && v->is_number())
            largeur = v->get<double>();
        largeur_ = std::clamp(std::isfinite(largeur) ? largeur : kDefaut, kMin, kMax);
        // The folded list is kept as the JSON text of a list of labels.
        if (const auto texte = p.string(kCleReplis))
            if (const auto v = parseJson(texte->toUtf8()); v && v->is_array())
                for (const Json &e : *v)
                    if (e.is_string())
                        replis_.insert(qs(e.get<std::string>()));
    } catch (...) {
    }
    emit changed();
}

void SidebarMacEtat::_ecrire() const
{
    try {
        PreferencesStore &p = PreferencesStore::instance();
        p.setBool(kCleOuverte, ouverte_);
        p.setValue(kCleLargeur, Json(largeur_));
        QStringList replis(replis_.begin(), replis_.end());
        replis.sort();
        Json liste = Json::array();
        for (const QString &r : replis)
            liste.push_back(js(r));
        p.setString(kCleReplis, QString::fromUtf8(toBytes(liste)));
    } catch (...) {
    }
}

QString texteCompteur(int n)
{
    if (n < 1)
        return {};
    return n >= 100 ? QStringLiteral("99+") : QString::number(n);
}

std::vector<EntreeSidebar> entreesSidebar(const std::vector<OngletSidebar> &onglets, int courant,
                                          const std::optional<UserModel> &user,
                                          const QString &location,
                                          const std::optional<QString> &moduleAffiche,
                                          const QSet<QString> &replis)
{
    const bool surModule = location.contains(QStringLiteral("/m/")) || moduleAffiche.has_value();
    const bool surBureau = location.endsWith(QStringLiteral("/bureau"));
    const auto ongletChoisi = [&](int i) { return i == courant && !surModule && !surBureau; };
    std::vector<bool> represente(onglets.size(), false);
    std::vector<EntreeSidebar> corps;
    if (user) {
        for (const DashboardSection &s : UserModel::sectionsHorsReglages(user->dashboardSections)) {
            QList<DashboardModule> modules;
            for (const DashboardModule &m : s.modules)
                if (m.mobileRoute != QStringLiteral("scanner_stock"))
                    modules.append(m);
            if (modules.isEmpty())
                continue;
            const bool replie = !s.label.isEmpty() && replis.contains(s.label);
            if (!s.label.isEmpty()) {
                EntreeSidebar t;
                t.titre = true;
                t.replie = replie;
                t.libelle = s.label;
                t.id = s.label;
                corps.push_back(t);
            }
            for (const DashboardModule &m : modules) {
                int onglet = -1;
                for (std::size_t i = 0; i < onglets.size(); ++i)
                    if (onglets[i].libelle == m.label) {
                        onglet = int(i);
                        break;
                    }
                if (onglet >= 0)
                    represente[std::size_t(onglet)] = true;
                if (replie)
                    continue;
                EntreeSidebar e;
                e.id = m.id;
                if (onglet >= 0) {
                    const OngletSidebar &o = onglets[std::size_t(onglet)];
                    e.glyphe = o.cle;
                    e.libelle = o.libelle;
                    e.compteur = o.nonLus;
                    e.onglet = onglet;
                    e.choisie = ongletChoisi(onglet);
                } else {
                    e.glyphe = m.id;
                    e.iconPath = m.iconPath;
                    e.libelle = m.label;
                    e.module = m;
                    e.choisie =
                        moduleAffiche == m.id || location.endsWith(QStringLiteral("/m/") + m.id);
                }
                corps.push_back(e);
            }
        }
    }
    std::vector<EntreeSidebar> out;
    for (std::size_t i = 0; i < onglets.size(); ++i) {
        if (represente[i] || onglets[i].cle == QLatin1String("app_store"))
            continue;
        EntreeSidebar e;
        e.glyphe = e.id = onglets[i].cle;
        e.libelle = onglets[i].libelle;
        e.compteur = onglets[i].nonLus;
        e.onglet = int(i);
        e.choisie = ongletChoisi(int(i));
        out.push_back(e);
    }
    out.insert(out.end(), corps.begin(), corps.end());
    return out;
}

}  // namespace brivo::home
