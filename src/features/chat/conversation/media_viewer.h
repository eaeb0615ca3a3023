#pragma once

// The full-window media viewer: one page per image or video of the conversation, arrows and
// keys to move, the sender and date above, the caption below, and the actions "Répondre",
// "Transférer" and "Afficher dans la discussion". In view-once mode: no caption, no actions.

#include "features/chat/core/msg.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace brivo::conversation {

struct ViewerEntry {
    chat::MsgPtr msg;
    chat::MediaItem item;
    QString caption;
    QString sender;
};

struct ViewerActions {
    std::function<void(chat::MsgPtr)> onReply;
    std::function<void(chat::MsgPtr)> onForward;
    std::function<void(chat::MsgPtr)> onShowInChat;
};

class MediaViewer final : public QWidget {
    Q_OBJECT
public:
    MediaViewer(QWidget *window, std::vector<ViewerEntry> entries, int first, ViewerActions actions,
                bool viewOnce);

    [[nodiscard]] int index() const { return index_; }
    [[nodiscard]] int count() const { return int(entries_.size()); }
    void aller(int index);
    void fermer();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> charger(int index);
    [[nodiscard]] QRectF bouton(int i) const;
    std::vector<ViewerEntry> entries_;
    std::vector<QImage> images_;
    std::vector<bool> demandes_;
    int index_ = 0;
    ViewerActions actions_;
    bool viewOnce_ = false;
    bool fini_ = false;
};

QCoro::Task<void> ouvrirVisionneuse(QWidget *context, std::vector<ViewerEntry> entries, int first,
                                    ViewerActions actions, bool viewOnce = false);

}  // namespace brivo::conversation
