#pragma once

#include <QString>

#include <vector>

namespace brivo {

// One explained term: a plain paraphrase, its proper name and one or two sentences.
struct DonneesTerme {
    QString cle;
    QString libelleCourt;
    QString titre;
    QString texte;
};

// The glossary, in stored order (50 terms).
[[nodiscard]] const std::vector<DonneesTerme> &termes();

}  // namespace brivo
