#pragma once

// One row of the message list, measured once per width and painted from what was measured:
// avatar, header line, reply quote, the body of the content kind in its bubble, caption,
// reactions and details line; plus the places a click can land on (zones).

#include "features/chat/conversation/rich_text.h"
#include "features/chat/conversation/timeline.h"

#include <QImage>
#include <QRectF>
#include <QSet>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brivo::conversation {

// What the screen gives every bubble of a room.
struct TileCtx {
    std::int64_t monId = 0;
    bool estGroupe = false;
    NameOf nomPourId;
    MentionName nomMention;
    const chat::Msg *dernierMien = nullptr;  // my newest own message: its send state shows
    std::optional<std::uint32_t> bubblePref;
    double scale = 1.0;
    bool selectionMode = false;
    QString recherche;  // highlighted search query
    AgentLookup agents;
    // The content of a loaded message, for the quote of a reply the engine gave none.
    std::function<chat::ContentPtr(std::int64_t id)> contenuDe;
};

// What a paint needs that changes without a new measure.
struct VoixEtat {
    bool playing = false;
    double position = 0;  // 0..1
    double speed = 1.0;
};
struct PaintCtx {
    std::function<bool(const chat::Msg &)> selected;
    std::optional<std::int64_t> surligne;
    std::function<const QImage *(const chat::MediaItem &)> image;  // nullptr: not loaded yet
    std::function<VoixEtat(const chat::Msg &)> voix;
    bool masque = false;  // the bubble is lifted into the menu
    const chat::Msg *masqueMsg = nullptr;
};

struct Zone {
    enum Kind {
        bulle,
        citation,
        reaction,
        lien,
        mention,
        media,
        avatar,
        nom,
        vote,
        voix,
        vitesse,
        reessayer,
        ecrire,
        appeler,
        email,
        copierContact,
        carte,
        drive,
        appel,
        cle,
    };
    Kind kind = bulle;
    QRectF rect;  // in row coordinates
    int index = 0;
    QString target;
    SegKind segKind = SegKind::plain;
    std::int64_t id = 0;
};

class Bulle final {
public:
    // A row of the list: a message (or a system line), a day separator, the unread band.
    [[nodiscard]] static std::shared_ptr<const Bulle> mesurer(const Entree &entree,
                                                              const TileCtx &ctx, int width,
                                                              const BrivoTokens &tokens);
    void paint(QPainter &p, const QPointF &origin, const PaintCtx &ctx,
               const BrivoTokens &tokens) const;
    [[nodiscard]] const Zone *zoneAt(const QPointF &rowPos) const;

    int height = 0;
    int width = 0;
    QRectF bulleRect;  // the bubble (or visual) in row coordinates
    bool mine = false;
    std::vector<Zone> zones;
    [[nodiscard]] QString accessibleText() const { return label_; }
    [[nodiscard]] const Entree &entree() const { return entree_; }

    struct Texte {
        std::shared_ptr<QTextLayout> layout;
        QPointF at;
        std::vector<Span> spans;
        std::vector<int> starts;  // offset of each span in the layout text
    };

private:
    friend struct Mesureur;
    Entree entree_;
    QString label_;
    // Painting instructions measured once.
    struct Element {
        enum Kind {
            fond,
            texte,
            ligne,
            glyphe,
            image,
            disque,
            cadre,
            onde,
            carte,
            chips,
            caseSel,
            avatar,
            barre,
        };
        Kind kind;
        QRectF rect;
        int role = 0;  // colour role: 0 text, 1 accent, 2 secondary, 3 bubble, 4 danger, 5 brand
        double radius = 0;
        std::optional<Radii> radii;
        QString text;
        QFont font;
        int flags = 0;
        int glyph = 0;
        double opacity = 1;
        int index = 0;
        std::optional<Texte> rich;
        QColor colour;
    };
    std::vector<Element> elements_;
};

// A file size in French units ("12 Ko", "1,2 Mo").
[[nodiscard]] QString tailleFichier(std::int64_t bytes);
// "m:ss".
[[nodiscard]] QString duree(std::int64_t ms);

}  // namespace brivo::conversation
