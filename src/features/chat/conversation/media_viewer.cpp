#include "features/chat/conversation/media_viewer.h"

#include "design/kit/screen_task.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"
#include "features/chat/conversation/chat_glyphs.h"
#include "features/chat/core/blob_store.h"

#include <QKeyEvent>
#include <QPainter>

#include <qcoro/qcorosignal.h>

namespace brivo::conversation {

using namespace chat;

namespace {

QFont police(double size, int weight = 400)
{
    QFont f = BrivoType(BrivoTheme::instance().tokens()).body(std::nullopt, 1.0, weight).font();
    f.setPixelSize(int(size));
    return f;
}

const QStringList &libellesActions()
{
    static const QStringList l{QStringLiteral("Répondre"), QStringLiteral("Transférer"),
                               QStringLiteral("Afficher dans la discussion")};
    return l;
}

}  // namespace

MediaViewer::MediaViewer(QWidget *window, std::vector<ViewerEntry> entries, int first,
                         ViewerActions actions, bool viewOnce)
    : QWidget(window),
      entries_(std::move(entries)),
      images_(entries_.size()),
      demandes_(entries_.size(), false),
      actions_(std::move(actions)),
      viewOnce_(viewOnce)
{
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(window->rect());
    setAccessibleName(QStringLiteral("Visionneuse"));
    aller(std::clamp(first, 0, std::max(0, count() - 1)));
}

void MediaViewer::aller(int index)
{
    if (index < 0 || index >= count())
        return;
    index_ = index;
    for (int i : {index, index - 1, index + 1})
        if (i >= 0 && i < count() && !demandes_[std::size_t(i)]) {
            demandes_[std::size_t(i)] = true;
            launch(this, charger(i));
        }
    update();
}

QCoro::Task<void> MediaViewer::charger(int index)
{
    ScreenGuard guard(this);
    const MediaItem item = entries_[std::size_t(index)].item;
    if (item.thumb)
        images_[std::size_t(index)] = QImage::fromData(*item.thumb);
    update();
    const std::optional<QByteArray> bytes = co_await guard(BlobStore::instance().bytes(item));
    if (bytes) {
        QImage img = QImage::fromData(*bytes);
        if (!img.isNull())
            images_[std::size_t(index)] = std::move(img);
    }
    update();
}

void MediaViewer::fermer()
{
    if (fini_)
        return;
    fini_ = true;
    hide();
    emit closed();
}

QRectF MediaViewer::bouton(int i) const
{
    const double w = 210;
    const double total = w * 3;
    const double x0 = (width() - total) / 2;
    return {x0 + i * w, height() - 56.0, w - 8, 40};
}

void MediaViewer::resizeEvent(QResizeEvent *) { update(); }

void MediaViewer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), QColor(Qt::black));
    if (entries_.empty())
        return;
    const ViewerEntry &e = entries_[std::size_t(index_)];
    const QRectF zone = QRectF(rect()).adjusted(64, 64, -64, viewOnce_ ? -32 : -110);
    const QImage &img = images_[std::size_t(index_)];
    if (!img.isNull()) {
        const QSizeF s = QSizeF(img.size()).scaled(zone.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(zone.center().x() - s.width() / 2, zone.center().y() - s.height() / 2,
                           s.width(), s.height()),
                    img);
    } else {
        p.setPen(QColor(255, 255, 255, 160));
        p.setFont(police(14));
        p.drawText(zone, Qt::AlignCenter, QStringLiteral("Chargement…"));
    }
    if (e.item.kind == MediaKind::video || e.item.kind == MediaKind::vnote) {
        const QRectF d(zone.center().x() - 32, zone.center().y() - 32, 64, 64);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 130));
        p.drawEllipse(d);
        dessinerGlyphe(p, d.adjusted(18, 16, -14, -16), Glyphe::lecture, Qt::white);
    }
    // Top: sender, date, position, close.
    p.setPen(Qt::white);
    p.setFont(police(15, 700));
    p.drawText(QRectF(20, 12, width() - 200, 22), Qt::AlignLeft | Qt::AlignVCenter, e.sender);
    p.setFont(police(12.5));
    p.setPen(QColor(255, 255, 255, 190));
    if (e.msg)
        p.drawText(QRectF(20, 34, width() - 200, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   e.msg->timestamp.local().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    p.drawText(QRectF(width() - 160, 12, 100, 22), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("%1 / %2").arg(index_ + 1).arg(count()));
    dessinerGlyphe(p, QRectF(width() - 44, 14, 24, 24), Glyphe::fermer, Qt::white, 2);
    if (index_ > 0)
        dessinerGlyphe(p, QRectF(16, height() / 2.0 - 16, 32, 32), Glyphe::gauche, Qt::white, 2.4);
    if (index_ + 1 < count())
        dessinerGlyphe(p, QRectF(width() - 48, height() / 2.0 - 16, 32, 32), Glyphe::droite,
                       Qt::white, 2.4);
    if (viewOnce_)
        return;
    if (!e.caption.isEmpty()) {
        p.setFont(police(14));
        p.setPen(Qt::white);
        p.drawText(QRectF(40, height() - 104, width() - 80, 40),
                   Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, e.caption);
    }
    p.setFont(police(13, 600));
    for (int i = 0; i < 3; ++i) {
        const QRectF r = bouton(i);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 36));
        p.drawRoundedRect(r, 20, 20);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, libellesActions()[i]);
    }
}

void MediaViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape: fermer(); return;
    case Qt::Key_Left: aller(index_ - 1); return;
    case Qt::Key_Right: aller(index_ + 1); return;
    default: QWidget::keyPressEvent(event);
    }
}

void MediaViewer::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (QRectF(width() - 52, 6, 44, 44).contains(pos)) {
        fermer();
        return;
    }
    if (pos.x() < 64 && pos.y() > 60) {
        aller(index_ - 1);
        return;
    }
    if (pos.x() > width() - 64 && pos.y() > 60) {
        aller(index_ + 1);
        return;
    }
    if (viewOnce_ || entries_.empty())
        return;
    const MsgPtr m = entries_[std::size_t(index_)].msg;
    const std::function<void(MsgPtr)> *actions[] = {&actions_.onReply, &actions_.onForward,
                                                    &actions_.onShowInChat};
    for (int i = 0; i < 3; ++i)
        if (bouton(i).contains(pos)) {
            // The viewer closes first, then the action runs.
            const std::function<void(MsgPtr)> run = *actions[i];
            fermer();
            if (run)
                run(m);
            return;
        }
}

QCoro::Task<void> ouvrirVisionneuse(QWidget *context, std::vector<ViewerEntry> entries, int first,
                                    ViewerActions actions, bool viewOnce)
{
    QWidget *window = context ? context->window() : nullptr;
    if (!window || entries.empty())
        co_return;
    QPointer<MediaViewer> v =
        new MediaViewer(window, std::move(entries), first, std::move(actions), viewOnce);
    v->show();
    v->raise();
    v->setFocus();
    co_await qCoro(v.data(), &MediaViewer::closed);
    if (v)
        v->deleteLater();
}

}  // namespace brivo::conversation
