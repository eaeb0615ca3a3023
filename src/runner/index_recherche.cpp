#include "runner/index_recherche.h"

#include "core/services/clock.h"
#include "runner/dossier_prive.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QLoggingCategory>
#include <nlohmann/json.hpp>

namespace brivo::runner {

namespace {
Q_LOGGING_CATEGORY(lcIndex, "brivo.runner.recherche")
using Json = nlohmann::ordered_json;
// An index larger than this is not a file this code wrote; it is ignored.
constexpr qint64 kTailleMax = 32 * 1024 * 1024;
}  // namespace

IndexRecherche::IndexRecherche(QString fichier) : fichier_(std::move(fichier)) {}

IndexRecherche &IndexRecherche::partage()
{
    static IndexRecherche index([] {
        const QString dossier = dossierPrive(QStringLiteral("recherche"));
        return dossier.isEmpty() ? QString() : QDir(dossier).filePath(QStringLiteral("index.json"));
    }());
    return index;
}

std::vector<IndexRecherche::Element> IndexRecherche::charger() const
{
    std::vector<Element> elements;
    QFile fichier(fichier_);
    if (!disponible() || fichier.size() > kTailleMax || !fichier.open(QIODevice::ReadOnly))
        return elements;
    const Json j = Json::parse(fichier.readAll().toStdString(), nullptr, false);
    if (!j.is_array()) {
        qCWarning(lcIndex) << "index illisible, ignoré";
        return elements;
    }
    for (const Json &e : j) {
        if (!e.is_object() || !e.value("identifiant", Json()).is_string())
            continue;
        Element el;
        el.identifiant = QString::fromStdString(e.value("identifiant", ""));
        el.domaine = QString::fromStdString(e.value("domaine", ""));
        el.titre = QString::fromStdString(e.value("titre", ""));
        el.lien = QString::fromStdString(e.value("lien", ""));
        if (e.contains("sousTitre") && e["sousTitre"].is_string())
            el.sousTitre = QString::fromStdString(e["sousTitre"].get<std::string>());
        if (e.contains("motsCles") && e["motsCles"].is_array()) {
            QStringList mots;
            for (const Json &m : e["motsCles"])
                if (m.is_string())
                    mots << QString::fromStdString(m.get<std::string>());
            el.motsCles = mots;
        }
        el.expire = QDateTime::fromMSecsSinceEpoch(e.value("expire", qint64(0)), Qt::UTC);
        elements.push_back(std::move(el));
    }
    return elements;
}

void IndexRecherche::enregistrer(const std::vector<Element> &elements) const
{
    Json j = Json::array();
    for (const Element &el : elements) {
        Json e{{"identifiant", el.identifiant.toStdString()},
               {"domaine", el.domaine.toStdString()},
               {"titre", el.titre.toStdString()},
               {"lien", el.lien.toStdString()},
               {"expire", el.expire.toMSecsSinceEpoch()}};
        if (el.sousTitre)
            e["sousTitre"] = el.sousTitre->toStdString();
        if (el.motsCles) {
            Json mots = Json::array();
            for (const QString &m : *el.motsCles)
                mots.push_back(m.toStdString());
            e["motsCles"] = std::move(mots);
        }
        j.push_back(std::move(e));
    }
    QSaveFile fichier(fichier_);
    if (!fichier.open(QIODevice::WriteOnly)) {
        qCWarning(lcIndex) << "index non enregistré :" << fichier.errorString();
        return;
    }
    fichier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    fichier.write(QByteArray::fromStdString(j.dump()));
    if (!fichier.commit())
        qCWarning(lcIndex) << "index non enregistré :" << fichier.errorString();
}

void IndexRecherche::indexer(const std::vector<Element> &nouveaux)
{
    if (!disponible() || nouveaux.empty())
        return;
    std::vector<Element> elements = charger();
    for (const Element &el : nouveaux) {
        std::erase_if(elements, [&el](const Element &e) { return e.identifiant == el.identifiant; });
        elements.push_back(el);
    }
    enregistrer(elements);
}

void IndexRecherche::supprimerDomaines(const QStringList &domaines)
{
    if (!disponible())
        return;
    std::vector<Element> elements = charger();
    std::erase_if(elements, [&domaines](const Element &e) {
        for (const QString &d : domaines)
            if (e.domaine == d || e.domaine.startsWith(d + QLatin1Char('.')))
                return true;
        return false;
    });
    enregistrer(elements);
}

void IndexRecherche::toutSupprimer()
{
    if (disponible())
        enregistrer({});
}

std::vector<IndexRecherche::Element> IndexRecherche::elements() const
{
    std::vector<Element> elements = charger();
    const QDateTime maintenant = Clock::instance().now();
    std::erase_if(elements, [&maintenant](const Element &e) { return e.expire <= maintenant; });
    return elements;
}

std::vector<IndexRecherche::Element> IndexRecherche::chercher(const QString &texte) const
{
    std::vector<Element> trouves;
    for (Element &el : elements()) {
        bool ok = el.titre.contains(texte, Qt::CaseInsensitive) ||
                  (el.sousTitre && el.sousTitre->contains(texte, Qt::CaseInsensitive)) ||
                  (el.motsCles && el.motsCles->contains(texte, Qt::CaseInsensitive));
        if (ok)
            trouves.push_back(std::move(el));
    }
    return trouves;
}

}  // namespace brivo::runner
