#pragma once

// The message context menu: a full-window layer that blurs the conversation, lifts the bubble
// (its snapshot), shows the quick reactions above it and the actions below it. The menu decides
// nothing: it closes first, then runs the chosen action or the reaction callback.
// Also the emoji picker the "+" of the reaction bar opens.

#include "features/chat/conversation/chat_glyphs.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;

namespace brivo::conversation {

struct MessageAction {
    Glyphe icon = Glyphe::info;
    QString label;
    std::function<void()> onTap;
    bool destructive = false;
    std::optional<QString> subtitle;
};

struct MenuOptions {
    std::vector<MessageAction> actions;
    bool mine = false;
    std::optional<QRect> bubbleRect;  // in the window's coordinates
    QImage snapshot;
    QStringList reactions;
    std::optional<QString> myReaction;
    std::function<void(QString)> onReact;
};

class MenuMessage final : public QWidget {
    Q_OBJECT
public:
    MenuMessage(QWidget *window, MenuOptions options);

    // The menu placed for the window's size: reactions bar, actions panel, rows.
    [[nodiscard]] QRectF barre() const { return barre_; }
    [[nodiscard]] QRectF panneau() const { return panneau_; }
    [[nodiscard]] QRectF ligne(int index) const;
    [[nodiscard]] QRectF reaction(int index) const;  // index == count: the "+" button
    [[nodiscard]] int current() const { return current_; }

    // Closes, then runs the action (after the layer is gone).
    void choisir(int index);
    void reagir(const QString &emoji);
    void fermer();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placer();
    [[nodiscard]] std::vector<int> ordre() const;  // actions, destructive last
    QCoro::Task<void> plusDeReactions();

    MenuOptions o_;
    QImage fond_;
    QRectF bulle_, barre_, panneau_;
    std::vector<QRectF> lignes_;
    std::vector<QRectF> reactions_;
    int current_ = -1;
    int hoverReaction_ = -1;
    bool fini_ = false;
};

// Opens the menu over the window of context; completes once it has closed.
QCoro::Task<void> showMessageContextMenu(QWidget *context, MenuOptions options);

// The emoji picker: a grid by family with a search over French names; completes with the
// chosen emoji, or none when dismissed.
QCoro::Task<std::optional<QString>> choisirEmoji(QWidget *context);

struct EmojiEntry {
    const char *emoji;
    const char *nom;  // French name
    int famille;
};
[[nodiscard]] const std::vector<EmojiEntry> &emojiTable();
[[nodiscard]] const QStringList &famillesEmoji();
// Entries whose folded name holds every folded word of the query.
[[nodiscard]] std::vector<const EmojiEntry *> chercherEmoji(const QString &query);

}  // namespace brivo::conversation
