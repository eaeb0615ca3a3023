#pragma once

#include <QString>
#include <QStringView>
#include <string_view>

namespace brivo {

// The name of a screen, shared by the route table, the native admin table, the module table
// and the feature that registers the screen. Names are made only by the catalogue
// (features/contrat/ecrans.h), so a table cannot name a screen the catalogue does not list.
class NomEcran final {
public:
    [[nodiscard]] constexpr std::u16string_view vue() const { return nom_; }
    [[nodiscard]] QString texte() const
    {
        return QStringView(nom_.data(), qsizetype(nom_.size())).toString();
    }
    // The tables and the router keep names as text.
    operator QString() const { return texte(); }

    friend constexpr bool operator==(NomEcran a, NomEcran b) { return a.nom_ == b.nom_; }

private:
    friend struct CatalogueEcrans;
    constexpr explicit NomEcran(std::u16string_view nom) : nom_(nom) {}
    std::u16string_view nom_;
};

}  // namespace brivo
