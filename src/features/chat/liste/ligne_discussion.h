#pragma once

// The painted conversation rows of the list: avatar, title and time, the one-line preview,
// the indicators (disappearing messages, muted, pinned) and the unread marker.

#include "design/components/brivo_painted_list.h"
#include "features/chat/core/conv_summary.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

namespace brivo::chat::liste {

class LignesDiscussions final : public BrivoPaintedListModel {
    Q_OBJECT
public:
    static constexpr int kHauteur = 76;
    static constexpr int kAvatar = 52;

    explicit LignesDiscussions(QObject *parent = nullptr);

    // Replaces the rows; rows whose summary changes repaint on their own.
    void setLignes(std::vector<SummaryPtr> lignes);
    [[nodiscard]] const std::vector<SummaryPtr> &lignes() const { return lignes_; }
    [[nodiscard]] SummaryPtr ligne(int row) const;
    [[nodiscard]] int indexDe(ConvKey key) const;
    void setSelection(std::optional<ConvKey> key) { selection_ = key; }
    void setMoi(std::int64_t moi) { moi_ = moi; }
    void setNomDe(std::function<QString(std::int64_t, const ConvSummary *)> nomDe)
    {
        nomDe_ = std::move(nomDe);
    }
    void setEnLigne(std::optional<QSet<std::int64_t>> ids) { enLigne_ = std::move(ids); }
    void setMaintenant(std::function<QDateTime()> maintenant)
    {
        maintenant_ = std::move(maintenant);
    }

    [[nodiscard]] int count() const override { return int(lignes_.size()); }
    [[nodiscard]] int heightFor(int, int) const override { return kHauteur; }
    void paint(QPainter &p, const BrivoPaintedRowState &state,
               const BrivoTokens &tokens) const override;
    [[nodiscard]] QString accessibleText(int row) const override;

private:
    std::vector<SummaryPtr> lignes_;
    std::vector<QMetaObject::Connection> liens_;
    std::optional<ConvKey> selection_;
    std::int64_t moi_ = 0;
    std::function<QString(std::int64_t, const ConvSummary *)> nomDe_;
    std::optional<QSet<std::int64_t>> enLigne_;
    std::function<QDateTime()> maintenant_;
};

}  // namespace brivo::chat::liste
