#pragma once

// Search in one conversation: a page over the screen with its query field, the row that fetches
// and decrypts the older history, and the hits (sender, excerpt, date), newest first; it closes
// with the chosen message's id.

#include "features/chat/core/chat_room.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QLineEdit;

namespace brivo {
class BrivoPaintedList;
}

namespace brivo::conversation {

struct EntreeRecherche {
    chat::MsgPtr msg;
    QString texte;  // lower-cased, trimmed searchable text
};

// The conversation's searchable messages (positive id, not deleted, with a text), newest first.
[[nodiscard]] std::vector<EntreeRecherche> entreesRecherche(const std::vector<chat::MsgPtr> &m);
// The hits of a query (2 characters or more; plain substring of the lower-cased text).
[[nodiscard]] std::vector<const EntreeRecherche *> filtrer(
    const std::vector<EntreeRecherche> &entries, const QString &query);
// 30 characters before the first occurrence, line breaks as spaces, "…" when cut.
[[nodiscard]] QString extrait(const QString &text, const QString &query);

class ModeleRecherche;

class RechercheSalle final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxTours = 200;

    RechercheSalle(QWidget *parent, std::shared_ptr<chat::ChatRoom> room);
    [[nodiscard]] QLineEdit *champ() const { return champ_; }
    [[nodiscard]] BrivoPaintedList *liste() const { return liste_; }
    [[nodiscard]] int hits() const;
    [[nodiscard]] std::int64_t hitId(int row) const;
    void choisir(int row);
    void fermer(std::optional<std::int64_t> id);
    QCoro::Task<void> rapatrier();

signals:
    void closed(std::optional<std::int64_t> id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void construire();
    void filtrerMaintenant();
    [[nodiscard]] bool historiqueComplet() const;

    std::shared_ptr<chat::ChatRoom> room_;
    QLineEdit *champ_ = nullptr;
    BrivoPaintedList *liste_ = nullptr;
    ModeleRecherche *modele_ = nullptr;
    std::vector<EntreeRecherche> entrees_;
    bool rapatriement_ = false;
    bool fini_ = false;
};

// Pushes the search page over the context's screen; completes with the chosen id or none.
QCoro::Task<std::optional<std::int64_t>> searchInConversation(QWidget *context,
                                                              std::shared_ptr<chat::ChatRoom> room);

}  // namespace brivo::conversation
