#include "features/chat/conversation/message_list_model.h"

#include "design/theme/brivo_theme.h"

#include <QPainter>

namespace brivo::conversation {

using namespace chat;

MessageListModel::MessageListModel(QObject *parent) : BrivoPaintedListModel(parent) {}

MessageListModel::Key MessageListModel::keyOf(const Entree &e)
{
    switch (e.kind) {
    case Entree::message: return {e.msg.get(), 0};
    case Entree::date: return {nullptr, e.time.us};
    case Entree::nonLus: return {reinterpret_cast<const void *>(std::uintptr_t(1)), e.count};
    }
    return {nullptr, 0};
}

const Msg *MessageListModel::messageAt(int row) const
{
    if (row < 0 || row >= int(entrees_.size()))
        return nullptr;
    return entrees_[std::size_t(row)].msg.get();
}

void MessageListModel::setEntrees(std::vector<Entree> entrees)
{
    auto same = [](const Entree &a, const Entree &b) {
        return a.kind == b.kind && a.msg == b.msg && a.time == b.time && a.count == b.count;
    };
    auto reindex = [this]() {
        index_.clear();
        index_.reserve(qsizetype(entrees_.size()));
        for (std::size_t i = 0; i < entrees_.size(); ++i)
            if (entrees_[i].msg)
                index_.insert(entrees_[i].msg.get(), int(i));
    };
    const std::size_t old = entrees_.size(), neu = entrees.size();
    std::size_t prefix = 0;
    while (prefix < old && prefix < neu && same(entrees_[prefix], entrees[prefix]))
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < old - prefix && suffix < neu - prefix
           && same(entrees_[old - 1 - suffix], entrees[neu - 1 - suffix]))
        ++suffix;
    // Kept rows whose group flags moved are measured again.
    std::vector<int> changed;
    auto flags = [&](std::size_t oi, std::size_t ni) {
        if (entrees_[oi].debutGroupe != entrees[ni].debutGroupe
            || entrees_[oi].finGroupe != entrees[ni].finGroupe) {
            cache_.erase(keyOf(entrees_[oi]));
            changed.push_back(int(ni));
        }
    };
    for (std::size_t i = 0; i < prefix; ++i)
        flags(i, i);
    for (std::size_t i = 0; i < suffix; ++i)
        flags(old - 1 - i, neu - 1 - i);
    const int removed = int(old - prefix - suffix), inserted = int(neu - prefix - suffix);
    if (removed > 0) {
        // Two steps, so that the list always sees a count matching what it was told.
        std::vector<Entree> kept(entrees_.begin(), entrees_.begin() + std::ptrdiff_t(prefix));
        kept.insert(kept.end(), entrees_.end() - std::ptrdiff_t(suffix), entrees_.end());
        entrees_ = std::move(kept);
        reindex();
        emit rowsRemoved(int(prefix), removed);
    }
    entrees_ = std::move(entrees);
    reindex();
    if (inserted > 0)
        emit rowsInserted(int(prefix), inserted);
    for (int row : changed)
        emit rowsChanged(row, 1);
}

void MessageListModel::setCtx(TileCtx ctx)
{
    ctx_ = std::move(ctx);
    cache_.clear();
    if (!entrees_.empty())
        emit rowsChanged(0, int(entrees_.size()));
}

void MessageListModel::watch(const MsgPtr &m) const
{
    if (watched_.contains(m.get()))
        return;
    const Msg *raw = m.get();
    auto *self = const_cast<MessageListModel *>(this);
    watched_.insert(raw, connect(m.get(), &Msg::changed, self, [self, raw]() {
                        self->forget(raw);
                        const int row = self->indexOf(raw);
                        if (row >= 0)
                            emit self->rowsChanged(row, 1);
                    }));
    connect(m.get(), &QObject::destroyed, self, [self, raw]() {
        self->watched_.remove(raw);
        self->cache_.erase(Key{raw, 0});
    });
}

void MessageListModel::forget(const Msg *m) { cache_.erase(Key{m, 0}); }

std::shared_ptr<const Bulle> MessageListModel::bulle(int row, int width) const
{
    if (row < 0 || row >= int(entrees_.size()))
        return nullptr;
    const Entree &e = entrees_[std::size_t(row)];
    const Key key = keyOf(e);
    auto it = cache_.find(key);
    if (it != cache_.end() && it->second->width == width
        && it->second->entree().debutGroupe == e.debutGroupe
        && it->second->entree().finGroupe == e.finGroupe)
        return it->second;
    if (cache_.size() >= kMaxCached)
        cache_.clear();  // the rows in view are measured again on demand
    if (e.msg)
        watch(e.msg);
    auto b = Bulle::mesurer(e, ctx_, width, BrivoTheme::instance().tokens());
    cache_[key] = b;
    return b;
}

int MessageListModel::heightFor(int row, int width) const
{
    const auto b = bulle(row, width);
    return b ? b->height : 0;
}

void MessageListModel::paint(QPainter &p, const BrivoPaintedRowState &state,
                             const BrivoTokens &tokens) const
{
    if (const auto b = bulle(state.row, state.rect.width()))
        b->paint(p, state.rect.topLeft(), paintCtx, tokens);
}

QString MessageListModel::accessibleText(int row) const
{
    const auto b = bulle(row, 600);
    return b ? b->accessibleText() : QString();
}

}  // namespace brivo::conversation
