#include "features/chat/conversation/transfert.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_toast.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"
#include "features/chat/core/chat_room.h"
#include "features/chat/core/chat_store.h"
#include "features/chat/core/conv_summary.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace brivo::conversation {

using namespace chat;

std::vector<CibleTransfert> ciblesTransfert(const ChatStore &store, const QString &query)
{
    const QString q = query.trimmed().toLower();
    std::vector<CibleTransfert> out;
    auto add = [&](const std::vector<SummaryPtr> &list) {
        for (const SummaryPtr &s : list) {
            if (!q.isEmpty() && !s->title.toLower().contains(q))
                continue;
            out.push_back({s->key, s->title,
                           s->key.isGroup()
                               ? QString::number(s->memberCount) + QStringLiteral(" membres")
                               : QString()});
        }
    };
    add(store.ordered(false));
    add(store.ordered(true));
    return out;
}

namespace {

// The picker's rows: painted, each with its check circle.
class ListeCibles final : public QWidget {
public:
    explicit ListeCibles(QWidget *parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }
    std::vector<CibleTransfert> rows;
    std::vector<ConvKey> chosen;
    std::function<void()> onChange;

    QSize sizeHint() const override { return {360, int(rows.size()) * 52}; }
    void setRows(std::vector<CibleTransfert> r)
    {
        rows = std::move(r);
        setMinimumHeight(int(rows.size()) * 52);
        updateGeometry();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont f = BrivoType(t).body(std::nullopt, 1.0, 600).font();
        f.setPixelSize(14);
        QFont s = f;
        s.setWeight(QFont::Normal);
        s.setPixelSize(12);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QRectF r(0, double(i) * 52, width(), 52);
            const CibleTransfert &c = rows[i];
            const QRectF av(8, r.top() + 8, 36, 36);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(t.brand));
            p.drawEllipse(av);
            p.setPen(QColor(t.onBrand));
            p.setFont(f);
            p.drawText(av, Qt::AlignCenter, c.title.left(1).toUpper());
            p.setPen(QColor(t.text));
            const double w = width() - 100;
            p.drawText(QRectF(54, r.top() + (c.subtitle.isEmpty() ? 16 : 8), w, 20),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(f).elidedText(c.title, Qt::ElideRight, w));
            if (!c.subtitle.isEmpty()) {
                p.setFont(s);
                p.setPen(QColor(t.text2));
                p.drawText(QRectF(54, r.top() + 28, w, 16), Qt::AlignLeft | Qt::AlignVCenter,
                           c.subtitle);
            }
            const bool on = std::find(chosen.begin(), chosen.end(), c.key) != chosen.end();
            const QRectF box(width() - 36, r.top() + 15, 22, 22);
            p.setPen(QPen(on ? QColor(t.brand) : QColor(t.line2), 1.6));
            p.setBrush(on ? QBrush(QColor(t.brand)) : QBrush(Qt::NoBrush));
            p.drawEllipse(box);
            if (on) {
                QPen pen(QColor(t.onBrand), 2);
                pen.setCapStyle(Qt::RoundCap);
                p.setPen(pen);
                p.drawPolyline(
                    QPolygonF({box.topLeft() + QPointF(6, 11), box.topLeft() + QPointF(10, 15),
                               box.topLeft() + QPointF(16, 8)}));
            }
        }
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const int i = int(e->position().y() / 52);
        if (i < 0 || i >= int(rows.size()))
            return;
        const ConvKey key = rows[std::size_t(i)].key;
        auto it = std::find(chosen.begin(), chosen.end(), key);
        if (it != chosen.end()) {
            chosen.erase(it);
        } else if (int(chosen.size()) >= kMaxCibles) {
            BrivoToast::warning(this, kCinqAuPlus);
            return;
        } else {
            chosen.push_back(key);
        }
        update();
        if (onChange)
            onChange();
    }
};

}  // namespace

QCoro::Task<std::optional<std::vector<ConvKey>>> pickForwardTargets(QWidget *context, QString titre)
{
    // The sheet's widgets may go before this resumes: the choice lives here.
    auto chosen = std::make_shared<std::vector<ConvKey>>();
    BrivoSheetOptions options;
    options.title = titre;
    options.bare = true;
    const QVariant v = co_await showBrivoSheet(
        context,
        [chosen](BrivoSheet &sheet) -> QWidget * {
            auto *w = new QWidget;
            auto *col = new QVBoxLayout(w);
            col->setContentsMargins(16, 8, 16, 16);
            auto *champ = new QLineEdit(w);
            champ->setPlaceholderText(QStringLiteral("Rechercher…"));
            col->addWidget(champ);
            auto *scroll = new QScrollArea(w);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setMinimumHeight(300);
            auto *liste = new ListeCibles(scroll);
            liste->setRows(ciblesTransfert(ChatStore::instance(), {}));
            scroll->setWidget(liste);
            col->addWidget(scroll, 1);
            QPointer<BrivoSheet> feuille(&sheet);
            BrivoButton::State etat;
            etat.label = QStringLiteral("Envoyer");
            etat.expand = true;
            auto *envoyer = new BrivoButton(
                etat,
                [feuille]() {
                    if (feuille)
                        feuille->close(QStringLiteral("envoyer"));
                },
                w);
            envoyer->setVisible(false);
            col->addWidget(envoyer);
            QObject::connect(champ, &QLineEdit::textChanged, liste, [liste](const QString &q) {
                liste->setRows(ciblesTransfert(ChatStore::instance(), q));
            });
            liste->onChange = [liste, envoyer, chosen, etat]() mutable {
                *chosen = liste->chosen;
                envoyer->setVisible(!chosen->empty());
                etat.label = QStringLiteral("Envoyer (") + QString::number(chosen->size())
                             + QLatin1Char(')');
                envoyer->setState(etat);
            };
            return w;
        },
        options);
    if (!v.isValid() || chosen->empty())
        co_return std::nullopt;
    co_return *chosen;
}

QCoro::Task<int> forwardMessages(std::vector<MsgPtr> messages, std::vector<ConvKey> targets)
{
    std::sort(messages.begin(), messages.end(),
              [](const MsgPtr &a, const MsgPtr &b) { return a->timestamp < b->timestamp; });
    int count = 0;
    for (const ConvKey &key : targets) {
        std::shared_ptr<ChatRoom> room = ChatStore::instance().room(key);
        for (const MsgPtr &m : messages) {
            if (!m->content)
                continue;
            const std::optional<QString> payload = buildForwardPayload(*m->content);
            if (!payload)
                continue;
            SendOptions options;
            options.attachments = blobIdsOf(*m->content);
            if (co_await room->sendPayload(*payload, options))
                ++count;
        }
    }
    co_return count;
}

}  // namespace brivo::conversation
