#include "features/chat/conversation/bulle.h"

#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"
#include "features/chat/conversation/chat_glyphs.h"
#include "features/chat/core/content.h"
#include "features/chat/core/system_text.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <set>

#include <algorithm>
#include <cmath>

namespace brivo::conversation {

using namespace chat;

QString tailleFichier(std::int64_t bytes)
{
    const QLocale fr(QLocale::French, QLocale::France);
    if (bytes < 1024)
        return QString::number(std::max<std::int64_t>(bytes, 0)) + QStringLiteral(" o");
    if (bytes < 1024 * 1024)
        return QString::number(std::llround(double(bytes) / 1024)) + QStringLiteral(" Ko");
    if (bytes < std::int64_t(1024) * 1024 * 1024)
        return fr.toString(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" Mo");
    return fr.toString(double(bytes) / (1024.0 * 1024.0 * 1024.0), 'f', 1) + QStringLiteral(" Go");
}

QString duree(std::int64_t ms)
{
    const std::int64_t s = std::max<std::int64_t>(ms, 0) / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

namespace {

constexpr double kGauche = 14, kDroite = 8, kAvatar = 28, kAvatarGap = 10;
constexpr double kPadH = 12, kPadV = 9.5;
const QColor kMarque(0xCB, 0xB9, 0xFF);
const QColor kRecherche(0xFF, 0xC8, 0x3D, 0x66);

QFont police(const BrivoTokens &t, double size, int weight = 400, bool italic = false)
{
    BrivoTextStyle s = BrivoType(t).body(std::nullopt, 1.0, weight);
    s.size = size;
    QFont f = s.font();
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setItalic(italic);
    return f;
}

QString elide(const QFont &f, const QString &text, double width)
{
    return QFontMetricsF(f).elidedText(text, Qt::ElideRight, width);
}

// One line of text laid out: its width.
double largeur(const QFont &f, const QString &text)
{
    return QFontMetricsF(f).horizontalAdvance(text);
}

}  // namespace

struct Mesureur {
    const Entree &e;
    const TileCtx &ctx;
    const BrivoTokens &t;
    Bulle &b;
    int width;
    double maxW = 0;
    bool mine = false;
    BubbleColors c{};
    QFont fCorps, petit, petitGras, detail, titre;

    using E = Bulle::Element;

    void add(E e) { b.elements_.push_back(std::move(e)); }
    [[nodiscard]] QString nom(std::int64_t id) const
    {
        return ctx.nomPourId ? ctx.nomPourId(id) : QString();
    }
    void fond(const QRectF &r, const QColor &col, double radius,
              std::optional<Radii> radii = std::nullopt)
    {
        E el{E::fond, r};
        el.colour = col;
        el.radius = radius;
        el.radii = radii;
        add(el);
    }
    void texte(const QRectF &r, const QString &s, const QFont &f, const QColor &col,
               int flags = Qt::AlignLeft | Qt::AlignVCenter)
    {
        E el{E::texte, r};
        el.text = s;
        el.font = f;
        el.colour = col;
        el.flags = flags;
        add(el);
    }
    void glyphe(const QRectF &r, Glyphe g, const QColor &col)
    {
        E el{E::glyphe, r};
        el.glyph = int(g);
        el.colour = col;
        add(el);
    }
    void zone(Zone::Kind k, const QRectF &r, int index = 0, QString target = {},
              std::int64_t id = 0, SegKind sk = SegKind::plain)
    {
        b.zones.push_back({k, r, index, std::move(target), sk, id});
    }

    // A rich text laid out to at most maxWidth; its size.
    QSizeF riche(Bulle::Texte &out, const QString &text, const QFont &base, const QColor &ink,
                 const QColor &link, double maxWidth)
    {
        out.spans = parseMessage(text, ctx.nomMention, {ctx.recherche, {}}, ctx.agents);
        QString all;
        QList<QTextLayout::FormatRange> formats;
        for (const Span &s : out.spans) {
            out.starts.push_back(int(all.size()));
            QTextLayout::FormatRange r;
            r.start = int(all.size());
            r.length = int(s.text.size());
            QTextCharFormat &f = r.format;
            f.setForeground(ink);
            if (s.style & Span::bold)
                f.setFontWeight(700);
            if (s.style & Span::italic)
                f.setFontItalic(true);
            if (s.style & Span::strike)
                f.setFontStrikeOut(true);
            if (s.style & Span::code) {
                f.setFontFamilies({t.base.fontMono, QStringLiteral("monospace")});
                QColor bg = ink;
                bg.setAlphaF(0.08);
                f.setBackground(bg);
            }
            if (s.style & (Span::link | Span::mention)) {
                f.setForeground(link);
                if (s.style & Span::link)
                    f.setFontUnderline(true);
                else
                    f.setFontWeight(700);
            }
            if (s.style & Span::agent) {
                f.setFontWeight(700);
                QColor bg = link;
                bg.setAlphaF(0.18);
                f.setBackground(bg);
            }
            if (s.style & Span::searchHit) {
                f.setFontWeight(700);
                f.setBackground(kRecherche);
            }
            if (s.style & Span::mark) {
                QColor bg = kMarque;
                bg.setAlphaF(0.28);
                f.setBackground(bg);
            }
            formats << r;
            all += s.text;
        }
        auto layout = std::make_shared<QTextLayout>(all, base);
        layout->setFormats(formats);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(opt);
        layout->setCacheEnabled(true);
        const double lineH = base.pixelSize() * 1.24;
        double y = 0, w = 0;
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(maxWidth);
            line.setPosition(QPointF(0, y + (lineH - line.height()) / 2));
            w = std::max(w, line.naturalTextWidth());
            y += std::max(lineH, line.height());
        }
        layout->endLayout();
        out.layout = layout;
        return {std::ceil(w), std::ceil(y)};
    }

    void placeTexte(Bulle::Texte tx, const QPointF &at)
    {
        tx.at = at;
        // Links and mentions become zones.
        for (std::size_t i = 0; i < tx.spans.size(); ++i) {
            const Span &s = tx.spans[i];
            if (!(s.style & (Span::link | Span::mention)))
                continue;
            const int from = tx.starts[i], to = from + int(s.text.size());
            for (int l = 0; l < tx.layout->lineCount(); ++l) {
                const QTextLine line = tx.layout->lineAt(l);
                const int ls = line.textStart(), le = ls + line.textLength();
                if (to <= ls || from >= le)
                    continue;
                const double x1 = line.cursorToX(std::max(from, ls));
                const double x2 = line.cursorToX(std::min(to, le));
                const QRectF r(at.x() + std::min(x1, x2), at.y() + line.y(), std::abs(x2 - x1),
                               line.height());
                if (s.style & Span::mention)
                    zone(Zone::mention, r, 0, {}, s.userId);
                else
                    zone(Zone::lien, r, 0, s.target, 0, s.kind);
            }
        }
        E el{E::texte, QRectF(at, QSizeF(1, 1))};
        el.rich = std::move(tx);
        add(el);
    }

    // ---- bodies: each returns its content size and adds its elements at origin ----

    struct Corps {
        QSizeF size;
        std::function<void(const QPointF &)> placer;
        bool nu = false;      // no bubble (emoji, sticker, visual)
        bool visuel = false;  // clipped to radius 18
        std::optional<QString> legende;
        bool voix = false;
    };

    Corps corpsTexte(const TextContent &tc)
    {
        const AgentSignature *ag = tc.agent ? &*tc.agent : nullptr;
        if (!tc.preview && !ag) {
            const int n = emojiOnlyCount(tc.text);
            if (n >= 1 && n <= 8) {
                const double size = n == 1 ? 56 : n <= 3 ? 48 : n <= 5 ? 42 : 34;
                const QFont f = police(t, size);
                const QString s = tc.text.trimmed();
                const QSizeF sz(largeur(f, s) + 4, size * 1.12);
                return {sz,
                        [this, f, s, sz](const QPointF &o) {
                            texte(QRectF(o, sz), s, f, c.text, Qt::AlignCenter);
                        },
                        true};
            }
        }
        const double inner = maxW - 2 * kPadH;
        auto tx = std::make_shared<Bulle::Texte>();
        const QColor link = mine ? c.text : QColor(t.brand);
        QSizeF ts = riche(*tx, tc.text, fCorps, c.text, link, inner);
        double w = ts.width(), h = ts.height();
        double top = 0;
        QString agentLine;
        if (ag) {
            agentLine = ag->prenom + QStringLiteral(" · IA");
            if (!ag->pour.isEmpty())
                agentLine += QStringLiteral(" · pour ") + ag->pour;
            top += 22;
            w = std::max(w, std::min(inner, largeur(petitGras, agentLine)));
        }
        double carte = 0;
        if (tc.preview) {
            carte = 62;
            w = inner;
            top += carte + 6;
        }
        const LinkPreview *lp = tc.preview ? &*tc.preview : nullptr;
        return {
            QSizeF(w, top + h), [this, tx, agentLine, lp, top, carte, w](const QPointF &o) {
                double y = o.y();
                if (!agentLine.isEmpty()) {
                    texte(QRectF(o.x(), y, w, 18), elide(petitGras, agentLine, w), petitGras,
                          t.brand);
                    y += 22;
                }
                if (lp) {
                    const QRectF r(o.x(), y, w, carte);
                    QColor bg = c.text;
                    bg.setAlphaF(0.08);
                    fond(r, bg, 10);
                    E bar{E::barre, QRectF(r.left(), r.top(), 3, r.height())};
                    bar.colour = mine ? c.text : QColor(t.brand);
                    add(bar);
                    const QString site = lp->site.value_or(QUrl(lp->url).host());
                    texte(QRectF(r.left() + 10, r.top() + 4, w - 16, 16),
                          elide(petit, site, w - 16), petit, c.text);
                    texte(QRectF(r.left() + 10, r.top() + 21, w - 16, 18),
                          elide(petitGras, lp->title.value_or(lp->url), w - 16), petitGras, c.text);
                    texte(QRectF(r.left() + 10, r.top() + 40, w - 16, 16),
                          elide(petit, lp->description.value_or(QString()), w - 16), petit, c.text);
                    zone(Zone::lien, r, 0, lp->url, 0, SegKind::url);
                    y += carte + 6;
                }
                (void)top;
                placeTexte(*tx, QPointF(o.x(), y));
            }};
    }

    Corps corpsLigne(Glyphe g, const QString &s, bool italic, double opacity, Zone::Kind k)
    {
        const QFont f = police(t, fCorps.pixelSize() * 0.9, 400, italic);
        const double w = std::min(maxW - 2 * kPadH, 22 + largeur(f, s) + 2);
        return {QSizeF(w, 24), [this, g, s, f, w, opacity, k](const QPointF &o) {
                    QColor ink = c.text;
                    ink.setAlphaF(opacity);
                    glyphe(QRectF(o.x(), o.y() + 4, 16, 16), g, ink);
                    texte(QRectF(o.x() + 22, o.y(), w - 22, 24), elide(f, s, w - 22), f, ink);
                    if (k == Zone::cle)
                        zone(Zone::cle, QRectF(o, QSizeF(w, 24)));
                }};
    }

    // Title and subtitle beside a glyph tile (file, drive file, kanban card, call).
    Corps corpsFiche(Glyphe g, const QString &title, const QString &sub, Zone::Kind k,
                     QString target = {}, std::int64_t id = 0, int index = 0)
    {
        const double w = std::min(
            maxW - 2 * kPadH,
            std::max(180.0, 54 + std::max(largeur(petitGras, title), largeur(petit, sub))));
        return {QSizeF(w, 44), [=, this](const QPointF &o) {
                    QColor tile = c.accent;
                    tile.setAlphaF(0.16);
                    fond(QRectF(o.x(), o.y(), 44, 44), tile, 12);
                    glyphe(QRectF(o.x() + 10, o.y() + 10, 24, 24), g, c.accent);
                    texte(QRectF(o.x() + 54, o.y() + 2, w - 54, 20),
                          elide(petitGras, title, w - 54), petitGras, c.text);
                    QColor sec = c.text;
                    sec.setAlphaF(0.7);
                    texte(QRectF(o.x() + 54, o.y() + 23, w - 54, 18), elide(petit, sub, w - 54),
                          petit, sec);
                    zone(k, QRectF(o, QSizeF(w, 44)), index, target, id);
                }};
    }

    Corps corpsVisuel(const MediaItem &item, QSize size, int index, bool circle = false)
    {
        return {QSizeF(size),
                [=, this](const QPointF &o) {
                    E el{E::image, QRectF(o, QSizeF(size))};
                    el.index = index;
                    el.radius = circle ? size.width() / 2.0 : 18;
                    el.flags = item.kind == MediaKind::video || item.kind == MediaKind::vnote;
                    el.text = item.durationMs ? duree(*item.durationMs) : QString();
                    add(el);
                    zone(Zone::media, el.rect, index);
                },
                true, true};
    }

    Corps corpsMedia(const MediaContent &mc, const Msg &m)
    {
        const MediaItem &it = mc.item;
        switch (it.kind) {
        case MediaKind::voice: {
            const double w = std::min(maxW - 28, 240.0);
            Corps k{QSizeF(w, 40), [=, this](const QPointF &o) {
                        E d{E::disque, QRectF(o.x(), o.y() + 2, 36, 36)};
                        d.colour = c.accent;
                        add(d);
                        E play{E::glyphe, QRectF(o.x() + 9, o.y() + 11, 18, 18)};
                        play.glyph = -1;  // play or pause, chosen when painting
                        play.colour = mine ? QColor(t.brand) : QColor(t.surface);
                        add(play);
                        zone(Zone::voix, QRectF(o.x(), o.y(), 40, 40));
                        E onde{E::onde, QRectF(o.x() + 46, o.y() + 4, w - 46 - 40, 22)};
                        onde.colour = c.text;
                        for (int v : it.waveform)
                            onde.text += QChar(ushort(std::clamp(v, 0, 255)));
                        add(onde);
                        QColor sec = c.text;
                        sec.setAlphaF(0.7);
                        texte(QRectF(o.x() + 46, o.y() + 26, 80, 14),
                              duree(it.durationMs.value_or(0)), detail, sec);
                        E vit{E::chips, QRectF(o.x() + w - 36, o.y() + 10, 34, 20)};
                        vit.colour = c.text;
                        vit.font = detail;
                        add(vit);
                        zone(Zone::vitesse, vit.rect);
                    }};
            k.voix = true;
            return k;
        }
        case MediaKind::file:
            return corpsFiche(Glyphe::fichier,
                              it.name.isEmpty() ? QStringLiteral("Fichier") : it.name,
                              tailleFichier(it.size), Zone::media);
        case MediaKind::sticker: return corpsVisuel(it, QSize(150, 150), 0);
        case MediaKind::image:
        case MediaKind::video:
        case MediaKind::vnote:
            if (it.viewOnce)
                return corpsLigne(
                    Glyphe::camera,
                    it.kind == MediaKind::image ? QStringLiteral("Photo") : QStringLiteral("Vidéo"),
                    false, 1.0, Zone::media);
            if (it.kind == MediaKind::vnote)
                return corpsVisuel(it, QSize(200, 200), 0, true);
            {
                Corps k = corpsVisuel(it, tailleVisuel(it, maxW), 0);
                k.legende = mc.caption;
                return k;
            }
        }
        (void)m;
        return {};
    }

    Corps corpsAlbum(const AlbumContent &ac)
    {
        const double w = std::clamp(maxW, 180.0, 250.0);
        const int n = int(ac.items.size());
        const double h = n <= 1 ? w : n == 2 ? w / 2 : w;
        Corps k{QSizeF(w, h),
                [=, this](const QPointF &o) {
                    const double g = 2;
                    auto cell = [&](int i, QRectF r) {
                        E el{E::image, r};
                        el.index = i;
                        el.radius = 6;
                        el.flags = ac.items[std::size_t(i)].kind == MediaKind::video;
                        if (i == 3 && n > 4)
                            el.text = QStringLiteral("+") + QString::number(n - 4);
                        add(el);
                        zone(Zone::media, r, i);
                    };
                    if (n <= 1) {
                        if (n == 1)
                            cell(0, QRectF(o, QSizeF(w, h)));
                    } else if (n == 2) {
                        cell(0, QRectF(o.x(), o.y(), w / 2 - g / 2, h));
                        cell(1, QRectF(o.x() + w / 2 + g / 2, o.y(), w / 2 - g / 2, h));
                    } else if (n == 3) {
                        cell(0, QRectF(o.x(), o.y(), w, h / 2 - g / 2));
                        cell(1, QRectF(o.x(), o.y() + h / 2 + g / 2, w / 2 - g / 2, h / 2 - g / 2));
                        cell(2, QRectF(o.x() + w / 2 + g / 2, o.y() + h / 2 + g / 2, w / 2 - g / 2,
                                       h / 2 - g / 2));
                    } else {
                        for (int i = 0; i < 4; ++i)
                            cell(i, QRectF(o.x() + (i % 2) * (w / 2 + g / 2),
                                           o.y() + (i / 2) * (h / 2 + g / 2), w / 2 - g / 2,
                                           h / 2 - g / 2));
                    }
                },
                true, true};
        k.legende = ac.caption;
        return k;
    }

    Corps corpsSondage(const PollContent &pc, const Msg &m)
    {
        const double w = std::min(maxW - 2 * kPadH, 280.0);
        std::vector<int> counts(std::size_t(pc.options.size()), 0);
        std::set<int> miens;
        int votants = 0;
        for (const PollVote &v : m.pollVotes) {
            if (!v.choices)
                continue;
            ++votants;
            for (int i : *v.choices)
                if (i >= 0 && i < int(counts.size())) {
                    ++counts[std::size_t(i)];
                    if (v.userId == ctx.monId)
                        miens.insert(i);
                }
        }
        const double rows = 34.0 * pc.options.size();
        const QString q = pc.question;
        const double qh = 24;
        return {QSizeF(w, qh + rows + 22), [=, this](const QPointF &o) {
                    texte(QRectF(o.x(), o.y(), w, 20), elide(petitGras, q, w), petitGras, c.text);
                    double y = o.y() + qh;
                    for (int i = 0; i < pc.options.size(); ++i) {
                        const QRectF r(o.x(), y, w, 30);
                        const bool moi = miens.count(i) > 0;
                        E d{E::cadre, QRectF(r.left(), r.top() + 6, 16, 16)};
                        d.colour = c.accent;
                        d.flags = moi;
                        d.radius = pc.multi ? 4 : 8;
                        add(d);
                        texte(QRectF(r.left() + 24, r.top(), w - 60, 22),
                              elide(petit, pc.options[i], w - 60), petit, c.text);
                        texte(QRectF(r.right() - 30, r.top(), 30, 22),
                              QString::number(counts[std::size_t(i)]), petit, c.text,
                              Qt::AlignRight | Qt::AlignVCenter);
                        E bar{E::barre, QRectF(r.left() + 24, r.top() + 24, w - 24, 4)};
                        bar.colour = c.accent;
                        bar.opacity = votants ? double(counts[std::size_t(i)]) / votants : 0;
                        bar.flags = 1;
                        add(bar);
                        zone(Zone::vote, r, i);
                        y += 34;
                    }
                    QColor sec = c.text;
                    sec.setAlphaF(0.7);
                    texte(QRectF(o.x(), y, w, 18),
                          votants == 1 ? QStringLiteral("1 vote")
                                       : QString::number(votants) + QStringLiteral(" votes"),
                          detail, sec);
                }};
    }

    Corps corpsLieu(const LocationContent &lc)
    {
        const double w = std::min(maxW - 2 * kPadH, 240.0);
        const QString lieu = lc.name.value_or(QStringLiteral("Position"));
        const QString adr = lc.address.value_or(
            QStringLiteral("%1, %2").arg(lc.lat, 0, 'f', 4).arg(lc.lng, 0, 'f', 4));
        return {QSizeF(w, 130 + 42), [=, this](const QPointF &o) {
                    E map{E::carte, QRectF(o.x(), o.y(), w, 124)};
                    map.index = int(std::lround(1000 * lc.lat + 1000 * lc.lng));
                    map.colour = t.fill2;
                    map.text =
                        QStringLiteral("%1, %2").arg(lc.lat, 0, 'f', 4).arg(lc.lng, 0, 'f', 4);
                    add(map);
                    texte(QRectF(o.x(), o.y() + 130, w, 20), elide(petitGras, lieu, w), petitGras,
                          c.text);
                    QColor sec = c.text;
                    sec.setAlphaF(0.7);
                    texte(QRectF(o.x(), o.y() + 151, w, 18), elide(petit, adr, w), petit, sec);
                }};
    }

    Corps corpsContact(const ContactContent &cc)
    {
        const double w = std::min(maxW - 2 * kPadH, 260.0);
        QString sub = !cc.phones.isEmpty()   ? cc.phones.first()
                      : !cc.emails.isEmpty() ? cc.emails.first()
                                             : QString();
        struct Bouton {
            QString label;
            Zone::Kind k;
            QString target;
        };
        std::vector<Bouton> boutons;
        if (cc.userId)
            boutons.push_back({QStringLiteral("Écrire"), Zone::ecrire, {}});
        if (!cc.phones.isEmpty())
            boutons.push_back({QStringLiteral("Appeler"), Zone::appeler, cc.phones.first()});
        if (!cc.emails.isEmpty())
            boutons.push_back({QStringLiteral("E-mail"), Zone::email, cc.emails.first()});
        boutons.push_back({QStringLiteral("Copier"), Zone::copierContact,
                           (QStringList{cc.name} + cc.phones + cc.emails).join(QLatin1Char('\n'))});
        return {QSizeF(w, 44 + 34), [=, this](const QPointF &o) {
                    E av{E::avatar, QRectF(o.x(), o.y() + 2, 40, 40)};
                    av.text = cc.name;
                    add(av);
                    texte(QRectF(o.x() + 50, o.y() + 2, w - 50, 20),
                          elide(petitGras, cc.name, w - 50), petitGras, c.text);
                    QColor sec = c.text;
                    sec.setAlphaF(0.7);
                    texte(QRectF(o.x() + 50, o.y() + 23, w - 50, 18), elide(petit, sub, w - 50),
                          petit, sec);
                    const double bw = w / double(boutons.size());
                    for (std::size_t i = 0; i < boutons.size(); ++i) {
                        const QRectF r(o.x() + bw * double(i), o.y() + 48, bw, 28);
                        texte(r, boutons[i].label, petitGras, c.accent, Qt::AlignCenter);
                        zone(boutons[i].k, r, 0, boutons[i].target, cc.userId.value_or(0));
                    }
                    E sep{E::ligne, QRectF(o.x(), o.y() + 46, w, 0)};
                    sep.colour = sec;
                    sep.opacity = 0.3;
                    add(sep);
                }};
    }

    Corps corps(const Msg &m)
    {
        const ChatContent &content = *m.content;
        switch (content.type()) {
        case ContentType::text: return corpsTexte(*content.as<TextContent>());
        case ContentType::media: return corpsMedia(*content.as<MediaContent>(), m);
        case ContentType::album: return corpsAlbum(*content.as<AlbumContent>());
        case ContentType::sticker:
            return {QSizeF(150, 150),
                    [this](const QPointF &o) {
                        E el{E::image, QRectF(o, QSizeF(150, 150))};
                        el.index = -1;
                        add(el);
                    },
                    true};
        case ContentType::gif: {
            const auto *g = content.as<GifContent>();
            const double w = std::clamp(maxW, 160.0, 240.0);
            const double r = g->width && g->height && *g->height > 0
                                 ? std::clamp(*g->width / *g->height, 0.5, 2.0)
                                 : 1.3;
            const QSizeF s(w, std::round(w / r));
            return {s,
                    [this, s](const QPointF &o) {
                        fond(QRectF(o, s), t.fill2, 18);
                        texte(QRectF(o, s), QStringLiteral("GIF"), petitGras, t.text2,
                              Qt::AlignCenter);
                    },
                    true, true};
        }
        case ContentType::poll: return corpsSondage(*content.as<PollContent>(), m);
        case ContentType::location: return corpsLieu(*content.as<LocationContent>());
        case ContentType::contact: return corpsContact(*content.as<ContactContent>());
        case ContentType::kanbanCard: {
            const auto *k = content.as<KanbanCardContent>();
            return corpsFiche(Glyphe::document, k->title(),
                              k->estCompteRendu() ? QStringLiteral("Compte rendu")
                                                  : QStringLiteral("Carte kanban"),
                              Zone::carte, k->url().value_or(QString()));
        }
        case ContentType::driveFile: {
            const auto *d = content.as<DriveFileContent>();
            if (d->video()) {
                std::optional<double> ratio;
                if (d->width && d->height && *d->height >= 1)
                    ratio = double(*d->width) / *d->height;
                const QSize s = tailleSelonAspect(ratio, maxW);
                return {QSizeF(s),
                        [=, this](const QPointF &o) {
                            fond(QRectF(o, QSizeF(s)), QColor(0x10, 0x14, 0x20), 18);
                            E dk{E::disque, QRectF(o.x() + s.width() / 2.0 - 22,
                                                   o.y() + s.height() / 2.0 - 22, 44, 44)};
                            dk.colour = QColor(0, 0, 0, 110);
                            add(dk);
                            glyphe(dk.rect.adjusted(12, 12, -10, -12), Glyphe::lecture, Qt::white);
                            texte(QRectF(o.x() + 10, o.y() + s.height() - 24, s.width() - 20, 18),
                                  elide(detail, d->name, s.width() - 20), detail, Qt::white);
                            zone(Zone::drive, QRectF(o, QSizeF(s)), 0, d->name, d->fileId);
                        },
                        true, true};
            }
            return corpsFiche(Glyphe::fichier, d->name,
                              tailleFichier(d->size) + QStringLiteral(" · Drive"), Zone::drive,
                              d->name, d->fileId);
        }
        case ContentType::call: {
            const auto *call = content.as<CallContent>();
            QString sub = call->duration > 0 ? duree(call->duration * 1000) : QString();
            if (call->ongoing())
                sub = QStringLiteral("Rejoindre");
            return corpsFiche(call->video ? Glyphe::camera : Glyphe::telephone,
                              callLabel(call->groupCall, call->status, call->video), sub,
                              Zone::appel);
        }
        case ContentType::deleted:
            return corpsLigne(Glyphe::interdit,
                              mine ? QStringLiteral("Tu as supprimé ce message")
                                   : QStringLiteral("Ce message a été supprimé"),
                              true, 0.7, Zone::bulle);
        case ContentType::viewedOnce:
            return corpsLigne(Glyphe::selection, QStringLiteral("Ouvert"), true, 0.7, Zone::bulle);
        case ContentType::error:
            return corpsLigne(Glyphe::cadenas, ErrorContent::kText, true, 0.7, Zone::cle);
        case ContentType::system: return {};
        }
        return {};
    }

    void systeme(const Msg &m)
    {
        QString s;
        if (const auto *sc = m.content ? m.content->as<SystemContent>() : nullptr)
            s = sc->text;
        else
            s = systemText(m.meta, ctx.monId);
        const double w = std::min(width - 40.0, largeur(petit, s) + 24);
        const QRectF r((width - w) / 2, 6, w, 24);
        QColor bg = t.fill;
        fond(r, bg, 12);
        texte(r.adjusted(12, 0, -12, 0), elide(petit, s, w - 24), petit, t.text2, Qt::AlignCenter);
        b.height = 36;
        b.label_ = s;
    }

    void message()
    {
        const Msg &m = *e.msg;
        const AgentSignature *ag = agentDe(m);
        mine = m.senderId == ctx.monId && !ag;
        b.mine = mine;
        c = bubbleColors(t, mine, ctx.bubblePref);
        maxW = std::min(0.72 * width, 480.0);
        const bool deleted = m.deletedAt.has_value();
        const bool selMode = ctx.selectionMode;
        double y = e.debutGroupe ? 12 : 2;
        const double left0 = kGauche + (selMode ? 30 : 0);
        const double colLeft = mine ? 0 : left0 + kAvatar + kAvatarGap;
        const double colRight = width - kDroite;
        auto xFor = [&](double w) { return mine ? colRight - w : colLeft; };

        // Header line.
        const EnTete head = enTete(m, mine, e.debutGroupe, ctx.estGroupe, ctx.monId,
                                   [this](std::int64_t id) { return nom(id); });
        if (!head.text.isEmpty()) {
            if (!e.debutGroupe && !head.senderName)
                y += 6;
            const QFont f = head.senderName ? petitGras : petit;
            const double inset = head.senderName ? 12 : 16;
            const double w = std::min(maxW, largeur(f, head.text) + (head.forwarded ? 18 : 0) + 2);
            const double x = mine ? colRight - inset - w : colLeft + inset;
            double tx = x;
            if (head.forwarded) {
                glyphe(QRectF(x, y + 2, 14, 14), Glyphe::transferer, t.text2);
                tx += 18;
            }
            texte(QRectF(tx, y, w, 17), elide(f, head.text, maxW - (tx - x)), f,
                  head.senderName ? senderColor(m.senderId) : QColor(t.text2));
            if (head.senderName)
                zone(Zone::nom, QRectF(tx, y, w, 17), 0, {}, m.senderId);
            y += 21;
        }

        // Reply quote.
        if (m.replyTo && m.replyToId) {
            QString auteur, apercu;
            std::int64_t rs = 0;
            if (m.replyTo->is_object() && m.replyTo->contains("sender_id")
                && (*m.replyTo)["sender_id"].is_number_integer())
                rs = (*m.replyTo)["sender_id"].get<std::int64_t>();
            auteur = rs == ctx.monId ? QStringLiteral("Toi") : nom(rs);
            const ContentPtr cite = m.quotedContent
                                        ? m.quotedContent
                                        : (ctx.contenuDe ? ctx.contenuDe(*m.replyToId) : nullptr);
            if (cite) {
                if (const auto *tc = cite->as<TextContent>())
                    apercu = plainPreview(tc->text, ctx.nomMention);
                else
                    apercu = previewOfContent(*cite).value_or(QString());
            } else {
                apercu = QStringLiteral("Message");
            }
            const double w = std::min(
                maxW,
                std::max(120.0, std::max(largeur(petitGras, auteur), largeur(petit, apercu)) + 30));
            const QRectF r(xFor(w), y, w, 44);
            QColor bg = t.fill2;
            fond(r, bg, 14);
            E bar{E::barre, QRectF(r.left() + 8, r.top() + 8, 3, r.height() - 16)};
            bar.colour = senderColor(rs);
            add(bar);
            texte(QRectF(r.left() + 18, r.top() + 5, w - 26, 17), elide(petitGras, auteur, w - 26),
                  petitGras, senderColor(rs));
            texte(QRectF(r.left() + 18, r.top() + 22, w - 26, 17), elide(petit, apercu, w - 26),
                  petit, t.text2);
            zone(Zone::citation, r, 0, {}, *m.replyToId);
            y += 44 + 2;
        }

        // Body.
        Corps k = m.content ? corps(m) : Corps{};
        const bool voix = k.voix;
        QRectF bulle;
        if (k.nu) {
            bulle = QRectF(xFor(k.size.width()), y, k.size.width(), k.size.height());
            if (m.local == LocalState::failed)
                bulle.translate(mine ? -30 : 0, 0);
            k.placer(bulle.topLeft());
        } else {
            const double pl = voix ? 14 : kPadH, pr = voix ? 16 : kPadH;
            const double pt = voix ? 12 : kPadV, pb = voix ? 12 : kPadV;
            const double w = std::min(maxW, std::max(40.0, k.size.width() + pl + pr));
            const double h = std::max(40.0, k.size.height() + pt + pb);
            double x = xFor(w);
            if (m.local == LocalState::failed && mine)
                x -= 30;
            bulle = QRectF(x, y, w, h);
            QColor bg = c.background;
            if (deleted)
                bg.setAlphaF(bg.alphaF() * 0.6);
            fond(bulle, bg, 20, cornerRadii(mine, e.debutGroupe, e.finGroupe));
            if (k.placer)
                k.placer(QPointF(x + pl, y + (h - k.size.height()) / 2));
        }
        b.bulleRect = bulle;
        b.zones.insert(b.zones.begin(), Zone{Zone::bulle, bulle});
        if (m.local == LocalState::failed) {
            const QRectF r(mine ? bulle.right() + 4 : bulle.right() + 4, bulle.center().y() - 13,
                           26, 26);
            glyphe(r.adjusted(2, 2, -2, -2), Glyphe::exclamation, t.danger);
            zone(Zone::reessayer, r);
        }
        y = bulle.bottom();

        // Reactions.
        if (!m.reactions.empty()) {
            y += 2;
            E chips{E::chips, QRectF(0, y, 0, 26)};
            const QFont emojiChip = police(t, 14);
            double x = 0;
            std::vector<QRectF> rects;
            for (std::size_t i = 0; i < m.reactions.size(); ++i) {
                const Reaction &r = m.reactions[i];
                const QString s = r.emoji
                                  + (r.userIds.size() > 1
                                         ? QStringLiteral(" ") + QString::number(r.userIds.size())
                                         : QString());
                const double w = largeur(emojiChip, s) + 18;
                rects.emplace_back(x, y, w, 26);
                x += w + 4;
            }
            const double total = x - 4;
            const double x0 = mine ? colRight - total : colLeft;
            for (std::size_t i = 0; i < rects.size(); ++i) {
                const Reaction &r = m.reactions[i];
                const QRectF rr = rects[i].translated(x0, 0);
                E chip{E::chips, rr};
                chip.text = r.emoji
                            + (r.userIds.size() > 1
                                   ? QStringLiteral(" ") + QString::number(r.userIds.size())
                                   : QString());
                chip.font = emojiChip;
                chip.flags = r.me ? 2 : 3;
                add(chip);
                zone(Zone::reaction, rr, int(i), r.emoji);
            }
            (void)chips;
            y += 28;
        }

        // Caption of a visual.
        if (k.visuel && k.legende && !k.legende->isEmpty()) {
            y += 2;
            auto tx = std::make_shared<Bulle::Texte>();
            const QColor link = mine ? c.text : QColor(t.brand);
            const QSizeF ts = riche(*tx, *k.legende, fCorps, c.text, link, maxW - 2 * kPadH);
            const double w = std::min(maxW, std::max(40.0, ts.width() + 2 * kPadH));
            const double h = std::max(40.0, ts.height() + 2 * kPadV);
            const QRectF r(xFor(w), y, w, h);
            fond(r, c.background, 20);
            placeTexte(*tx, QPointF(r.left() + kPadH, r.top() + (h - ts.height()) / 2));
            y += h;
        }

        // Details line.
        const bool dernier = ctx.dernierMien == &m;
        const bool details = detailsVisible(m, mine, dernier);
        if (details) {
            QStringList parts;
            if (m.starred)
                parts << QStringLiteral("★");
            if (m.pinned)
                parts << QStringLiteral("Épinglé");
            if (m.expiresAt)
                parts << QStringLiteral("Éphémère");
            if (m.editedAt && !deleted)
                parts << QStringLiteral("Modifié");
            parts << m.timestamp.local().toString(QStringLiteral("HH:mm"));
            if (detailsEtat(m, mine, dernier))
                parts << detailsEtatTexte(m);
            const QString s = parts.join(QStringLiteral(" · "));
            const double w = largeur(detail, s) + 4;
            const QRectF r(mine ? colRight - w - 6 : colLeft + 6, y + 2, w, 16);
            texte(r, s, detail, m.local == LocalState::failed ? QColor(t.danger) : QColor(t.text3),
                  (mine ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            y += 18;
        }

        // Avatar on the last message of a group.
        if (!mine && e.finGroupe) {
            const double bottomInset = (m.reactions.empty() ? 0 : 17) + (details ? 18 : 0);
            const QRectF r(left0, y - bottomInset - kAvatar - (details ? 0 : 0), kAvatar, kAvatar);
            E av{E::avatar, r};
            av.text = ag ? ag->prenom : nom(m.senderId);
            av.index = ag ? 1 : 0;
            av.colour = ag ? QColor(t.brand) : senderColor(m.senderId);
            add(av);
            zone(Zone::avatar, r, 0, ag ? ag->cle : QString(), m.senderId);
        }
        if (selMode) {
            E box{E::caseSel, QRectF(kGauche, bulle.center().y() - 11, 22, 22)};
            add(box);
        }
        b.height = int(std::ceil(y + (m.reactions.empty() ? 0 : 2)));

        // What assistive technologies read.
        QString who = mine ? QStringLiteral("Toi") : nom(m.senderId);
        const QDateTime l = m.timestamp.local();
        QString label = who + QStringLiteral(", ") + QString::number(l.time().hour())
                        + QStringLiteral(" h ")
                        + QStringLiteral("%1").arg(l.time().minute(), 2, 10, QLatin1Char('0'));
        if (mine && m.kind == QLatin1String("user") && !deleted)
            label += QStringLiteral(", ") + cochesLibelle(m);
        QStringList flags;
        if (m.editedAt && !deleted)
            flags << QStringLiteral("modifié");
        if (m.pinned)
            flags << QStringLiteral("épinglé");
        if (m.starred)
            flags << QStringLiteral("favori");
        if (!flags.isEmpty())
            label += QStringLiteral(", ") + flags.join(QStringLiteral(", "));
        if (m.content)
            if (const auto p = previewOfContent(*m.content))
                label += QStringLiteral(". ") + *p;
        b.label_ = label;
    }

    void run()
    {
        fCorps = police(t, 17 * ctx.scale);
        petit = police(t, 13);
        petitGras = police(t, 13, 600);
        detail = police(t, 11);
        titre = police(t, 12, 600);
        b.width = width;
        switch (e.kind) {
        case Entree::date: {
            const QString s = dateChipLabel(e.time.local(), QDate::currentDate());
            const double w = largeur(titre, s) + 24;
            const QRectF r((width - w) / 2, 10, w, 24);
            QColor bg = t.surface;
            fond(r, bg, 12);
            texte(r, s, titre, t.text2, Qt::AlignCenter);
            b.height = 42;
            b.label_ = s;
            return;
        }
        case Entree::nonLus: {
            const QString s = unreadDividerText(e.count);
            QColor bg = t.brand;
            bg.setAlphaF(0.10);
            fond(QRectF(0, 8, width, 28), bg, 0);
            texte(QRectF(0, 8, width, 28), s, titre, t.brandText, Qt::AlignCenter);
            b.height = 44;
            b.label_ = s;
            return;
        }
        case Entree::message: break;
        }
        if (e.msg->kind == QLatin1String("system")
            || (e.msg->content && e.msg->content->type() == ContentType::system))
            systeme(*e.msg);
        else
            message();
    }
};

std::shared_ptr<const Bulle> Bulle::mesurer(const Entree &entree, const TileCtx &ctx, int width,
                                            const BrivoTokens &tokens)
{
    auto b = std::make_shared<Bulle>();
    b->entree_ = entree;
    Mesureur m{entree, ctx, tokens, *b, width};
    m.run();
    return b;
}

const Zone *Bulle::zoneAt(const QPointF &pos) const
{
    // The most specific zone wins: later zones lie over the bubble.
    for (auto it = zones.rbegin(); it != zones.rend(); ++it)
        if (it->rect.adjusted(-2, -2, 2, 2).contains(pos))
            return &*it;
    return nullptr;
}

namespace {

QPainterPath arrondi(const QRectF &r, const Radii &k)
{
    QPainterPath p;
    p.moveTo(r.left() + k.topLeft, r.top());
    p.lineTo(r.right() - k.topRight, r.top());
    p.arcTo(r.right() - 2 * k.topRight, r.top(), 2 * k.topRight, 2 * k.topRight, 90, -90);
    p.lineTo(r.right(), r.bottom() - k.bottomRight);
    p.arcTo(r.right() - 2 * k.bottomRight, r.bottom() - 2 * k.bottomRight, 2 * k.bottomRight,
            2 * k.bottomRight, 0, -90);
    p.lineTo(r.left() + k.bottomLeft, r.bottom());
    p.arcTo(r.left(), r.bottom() - 2 * k.bottomLeft, 2 * k.bottomLeft, 2 * k.bottomLeft, 270, -90);
    p.lineTo(r.left(), r.top() + k.topLeft);
    p.arcTo(r.left(), r.top(), 2 * k.topLeft, 2 * k.topLeft, 180, -90);
    p.closeSubpath();
    return p;
}

void quadrillage(QPainter &p, const QRectF &r, const QColor &bg, const QColor &line, int seed)
{
    p.save();
    p.setClipRect(r);
    p.fillRect(r, bg);
    p.setPen(QPen(line, 1));
    const int sx = ((seed % 23) + 23) % 23, sy = ((seed % 17) + 17) % 17;
    for (double x = sx; x < r.width(); x += 28)
        p.drawLine(QPointF(r.left() + x, r.top()), QPointF(r.left() + x, r.bottom()));
    for (double y = sy; y < r.height(); y += 22)
        p.drawLine(QPointF(r.left(), r.top() + y), QPointF(r.right(), r.top() + y));
    QColor road = line;
    road.setAlphaF(0.9);
    p.setPen(QPen(road, 5));
    p.drawLine(QPointF(r.left(), r.top() + 0.62 * r.height()),
               QPointF(r.right(), r.top() + 0.38 * r.height()));
    p.drawLine(QPointF(r.left() + 0.3 * r.width(), r.top()),
               QPointF(r.left() + 0.45 * r.width(), r.bottom()));
    p.restore();
}

}  // namespace

void Bulle::paint(QPainter &p, const QPointF &origin, const PaintCtx &pc,
                  const BrivoTokens &t) const
{
    p.save();
    p.translate(origin);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const Msg *m = entree_.msg.get();
    if (m) {
        if (pc.selected && pc.selected(*m)) {
            QColor tint = t.brandTint;
            tint.setAlphaF(0.8);
            p.fillRect(QRectF(0, 0, width, height), tint);
        } else if (pc.surligne && *pc.surligne == m->id) {
            QColor tint = t.brand;
            tint.setAlphaF(0.14);
            p.fillRect(QRectF(0, 0, width, height), tint);
        }
    }
    const bool masque = pc.masque && m && pc.masqueMsg == m;
    const MediaContent *media = m && m->content ? m->content->as<MediaContent>() : nullptr;
    const AlbumContent *album = m && m->content ? m->content->as<AlbumContent>() : nullptr;
    for (const Element &e : elements_) {
        if (masque && bulleRect.adjusted(-1, -1, 1, 1).contains(e.rect.center()))
            continue;
        switch (e.kind) {
        case Element::fond:
            p.setPen(Qt::NoPen);
            p.setBrush(e.colour);
            if (e.radii)
                p.drawPath(arrondi(e.rect, *e.radii));
            else
                p.drawRoundedRect(e.rect, e.radius, e.radius);
            break;
        case Element::texte:
            if (e.rich) {
                e.rich->layout->draw(&p, e.rich->at);
            } else {
                p.setPen(e.colour);
                p.setFont(e.font);
                p.drawText(e.rect, e.flags, e.text);
            }
            break;
        case Element::ligne: {
            QColor col = e.colour;
            col.setAlphaF(e.opacity);
            p.setPen(QPen(col, 1));
            p.drawLine(e.rect.topLeft(), e.rect.topRight());
            break;
        }
        case Element::glyphe: {
            Glyphe g = Glyphe(e.glyph);
            if (e.glyph < 0)
                g = pc.voix && m && pc.voix(*m).playing ? Glyphe::pause : Glyphe::lecture;
            dessinerGlyphe(p, e.rect, g, e.colour);
            break;
        }
        case Element::image: {
            const MediaItem *item = nullptr;
            if (media)
                item = &media->item;
            else if (album && e.index >= 0 && e.index < int(album->items.size()))
                item = &album->items[std::size_t(e.index)];
            QPainterPath clip;
            clip.addRoundedRect(e.rect, e.radius, e.radius);
            p.save();
            p.setClipPath(clip);
            const QImage *img = item && pc.image ? pc.image(*item) : nullptr;
            if (img && !img->isNull()) {
                const QSizeF s =
                    QSizeF(img->size()).scaled(e.rect.size(), Qt::KeepAspectRatioByExpanding);
                const QRectF target(e.rect.center().x() - s.width() / 2,
                                    e.rect.center().y() - s.height() / 2, s.width(), s.height());
                p.drawImage(target, *img);
            } else {
                p.fillRect(e.rect, t.fill2);
            }
            if (e.flags) {
                const QRectF d(e.rect.center().x() - 22, e.rect.center().y() - 22, 44, 44);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0, 0, 0, 110));
                p.drawEllipse(d);
                dessinerGlyphe(p, d.adjusted(12, 12, -10, -12), Glyphe::lecture, Qt::white);
            }
            if (!e.text.isEmpty()) {
                QFont f = p.font();
                f.setPixelSize(e.text.startsWith(QLatin1Char('+')) ? 22 : 11);
                f.setWeight(QFont::DemiBold);
                p.setFont(f);
                if (e.text.startsWith(QLatin1Char('+'))) {
                    p.fillRect(e.rect, QColor(0, 0, 0, 110));
                    p.setPen(Qt::white);
                    p.drawText(e.rect, Qt::AlignCenter, e.text);
                } else {
                    const QRectF r(e.rect.left() + 8, e.rect.bottom() - 24, 44, 18);
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor(0, 0, 0, 120));
                    p.drawRoundedRect(r, 9, 9);
                    p.setPen(Qt::white);
                    p.drawText(r, Qt::AlignCenter, e.text);
                }
            }
            p.restore();
            break;
        }
        case Element::disque:
            p.setPen(Qt::NoPen);
            p.setBrush(e.colour);
            p.drawEllipse(e.rect);
            break;
        case Element::cadre: {
            p.setPen(QPen(e.colour, 1.6));
            p.setBrush(e.flags ? QBrush(e.colour) : QBrush(Qt::NoBrush));
            p.drawRoundedRect(e.rect, e.radius, e.radius);
            break;
        }
        case Element::onde: {
            const VoixEtat v = pc.voix && m ? pc.voix(*m) : VoixEtat{};
            const int n = 36;
            const double step = e.rect.width() / n;
            for (int i = 0; i < n; ++i) {
                int level = 40;
                if (!e.text.isEmpty())
                    level =
                        e.text.at(int(std::size_t(i) * std::size_t(e.text.size()) / n)).unicode();
                const double h = std::max(3.0, e.rect.height() * std::clamp(level, 0, 255) / 255.0);
                QColor col = e.colour;
                col.setAlphaF(double(i) / n < v.position ? 1.0 : 0.4);
                p.setPen(Qt::NoPen);
                p.setBrush(col);
                p.drawRoundedRect(QRectF(e.rect.left() + i * step, e.rect.center().y() - h / 2,
                                         std::max(1.5, step - 1.5), h),
                                  1, 1);
            }
            break;
        }
        case Element::carte: {
            QPainterPath clip;
            clip.addRoundedRect(e.rect, 12, 12);
            p.save();
            p.setClipPath(clip);
            quadrillage(p, e.rect, e.colour, t.line2, e.index);
            const QRectF pin(e.rect.center().x() - 14, e.rect.center().y() - 26, 28, 28);
            dessinerGlyphe(p, pin, Glyphe::lieu, t.danger, 2.2);
            QFont f = p.font();
            f.setPixelSize(10);
            p.setFont(f);
            p.setPen(t.text2);
            p.drawText(e.rect.adjusted(6, 0, -6, -4), Qt::AlignRight | Qt::AlignBottom, e.text);
            p.restore();
            break;
        }
        case Element::chips: {
            if (e.text.isEmpty()) {  // voice speed
                const VoixEtat v = pc.voix && m ? pc.voix(*m) : VoixEtat{};
                QColor bg = e.colour;
                bg.setAlphaF(0.14);
                p.setPen(Qt::NoPen);
                p.setBrush(bg);
                p.drawRoundedRect(e.rect, 10, 10);
                p.setPen(e.colour);
                p.setFont(e.font);
                p.drawText(e.rect, Qt::AlignCenter,
                           v.speed == 1.0   ? QStringLiteral("×1")
                           : v.speed == 1.5 ? QStringLiteral("×1,5")
                                            : QStringLiteral("×2"));
                break;
            }
            const bool me = e.flags == 2;
            p.setPen(QPen(me ? QColor(t.brand) : QColor(t.line), 1));
            p.setBrush(me ? QColor(t.brandTint) : QColor(t.surface));
            p.drawRoundedRect(e.rect.adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
            p.setPen(me ? QColor(t.brandText) : QColor(t.text));
            p.setFont(e.font);
            p.drawText(e.rect, Qt::AlignCenter, e.text);
            break;
        }
        case Element::caseSel: {
            const bool sel = m && pc.selected && pc.selected(*m);
            p.setPen(QPen(sel ? QColor(t.brand) : QColor(t.line2), 1.6));
            p.setBrush(sel ? QBrush(QColor(t.brand)) : QBrush(Qt::NoBrush));
            p.drawEllipse(e.rect);
            if (sel) {
                QPen pen(QColor(t.onBrand), 2);
                pen.setCapStyle(Qt::RoundCap);
                pen.setJoinStyle(Qt::RoundJoin);
                p.setPen(pen);
                p.drawPolyline(QPolygonF({e.rect.topLeft() + QPointF(6, 11.5),
                                          e.rect.topLeft() + QPointF(9.5, 15),
                                          e.rect.topLeft() + QPointF(16, 8)}));
            }
            break;
        }
        case Element::avatar: {
            const QString initial = e.text.trimmed().left(1).toUpper();
            p.setPen(Qt::NoPen);
            p.setBrush(e.colour.isValid() ? e.colour : QColor(t.brand));
            p.drawEllipse(e.rect);
            QFont f = p.font();
            f.setPixelSize(int(e.rect.height() * 0.45));
            f.setWeight(QFont::DemiBold);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(e.rect, Qt::AlignCenter, e.index == 1 ? QStringLiteral("✦") : initial);
            break;
        }
        case Element::barre: {
            if (e.flags) {  // a poll bar: track, then the share
                QColor track = e.colour;
                track.setAlphaF(0.18);
                p.setPen(Qt::NoPen);
                p.setBrush(track);
                p.drawRoundedRect(e.rect, 2, 2);
                p.setBrush(e.colour);
                p.drawRoundedRect(
                    QRectF(e.rect.topLeft(), QSizeF(e.rect.width() * e.opacity, e.rect.height())),
                    2, 2);
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(e.colour);
                p.drawRoundedRect(e.rect, 1.5, 1.5);
            }
            break;
        }
        }
    }
    p.restore();
}

}  // namespace brivo::conversation
