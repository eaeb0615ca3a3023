#pragma once
// Formula text: printing trees, normalising typed formulas, French function names.

#include "features/editors/natif/sheets/formules/analyseur.h"

#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace brivo::editors::sheets {

// French name -> English name, in table order (119 pairs).
[[nodiscard]] const std::vector<std::pair<QString, QString>> &nomsFrancaisVersAnglais();
// English name -> French name (107 entries; a later pair wins).
[[nodiscard]] const QHash<QString, QString> &nomsAnglaisVersFrancais();
// Upper-cased name translated from French when it is a French name.
[[nodiscard]] QString nomAnglais(const QString &nom);

// The stored form of a typed formula; the trimmed text with "=" when it does not parse.
[[nodiscard]] QString normaliserFormule(const QString &texte);
// The text of a tree, without the leading "=".
[[nodiscard]] QString ecrire(const Noeud &noeud);
[[nodiscard]] QString ecrireRef(const NRef &ref, bool avecFeuille = true);

}  // namespace brivo::editors::sheets
