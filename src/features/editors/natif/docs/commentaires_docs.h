#pragma once

// Comment threads of a docs document: a record in the map root "comments" and a "comment" mark
// on the commented text, written in one transaction so that one undo takes both back.

#include "features/editors/natif/docs/controleur_docs.h"

#include <QPointer>

namespace brivo::docs {

class CommentairesDocs final {
public:
    CommentairesDocs(ControleurDocs *controleur, Json utilisateur);

    [[nodiscard]] std::vector<Json> fils() const;
    [[nodiscard]] int ouverts() const;
    bool commenter(const QString &texte);
    void repondre(const QString &id, const QString &texte);
    void resoudre(const QString &id);
    void supprimer(const QString &id);
    void allerA(const QString &id);

    [[nodiscard]] static QString nouvelId();
    [[nodiscard]] std::vector<Json> _retirerMarques(const QString &id) const;
    // "05/03 14:07" in local time; empty when "created" is not a number.
    [[nodiscard]] static QString _quand(const Json &created);
    [[nodiscard]] ControleurDocs *controleur() const { return controleur_; }

    static constexpr int kCitationMax = 200;

private:
    [[nodiscard]] QString _nom() const;
    [[nodiscard]] std::optional<Json> record(const QString &id) const;

    QPointer<ControleurDocs> controleur_;
    Json utilisateur_;
};

}  // namespace brivo::docs
