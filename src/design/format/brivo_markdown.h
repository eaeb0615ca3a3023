#pragma once

#include "design/theme/brivo_type.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QTextBrowser>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>

namespace brivo {

// How a Markdown text is shown: base style (none: body at 0.95, line height 1.45), the names of
// mentioned members, hashtags, kept line breaks, selection.
struct BrivoMarkdownOptions {
    std::optional<BrivoTextStyle> style;
    std::function<std::optional<QString>(std::int64_t)> mentionName;
    bool hashtags = false;
    bool keepLineBreaks = false;
    bool selectable = false;
    bool titres = true;  // false: a "#" at the start of a line stays text (help articles)
};

// Message and document texts rendered as Markdown, inert: HTML and entities in the text stay
// text (neutralised first, then parsed with raw HTML disabled). Mentions "@[id]" show the
// member's name and, on request, hashtags stand out; neither is ever looked for inside code.
// Only http, https and mailto links open, in the external application. http and https images
// load through the image cache ("#<width>x<height>" after the address sets the shown size),
// rounded; the alternative text shows while they load, when they fail and for other schemes.
class BrivoMarkdown final : public QTextBrowser {
    Q_OBJECT
public:
    explicit BrivoMarkdown(const QString &markdown = {}, bool titres = true,
                           QWidget *parent = nullptr);
    BrivoMarkdown(const QString &markdown, BrivoMarkdownOptions options, QWidget *parent = nullptr);

    void setMarkdownText(const QString &markdown);

    // The HTML the widget shows for a text, with the tokens' colours.
    [[nodiscard]] static QString html(const QString &markdown, bool titres = true);
    // Gives the shown size of an image that is ready, by its written address; nullopt keeps
    // the alternative text.
    using ImagePrete = std::function<std::optional<QSize>(const QString &source)>;
    [[nodiscard]] static QString html(const QString &markdown, const BrivoMarkdownOptions &options,
                                      const BrivoTokens &tokens, const ImagePrete &images = {});
    // The address to load and the written size of an image source ("…#320x200").
    struct SourceImage {
        QString adresse;
        std::optional<QSize> taille;
    };
    [[nodiscard]] static SourceImage sourceImage(const QString &source);
    // The document's resource name of an image source (a digest: never a path or an address).
    [[nodiscard]] static QString ressourceImage(const QString &source);
    static constexpr double kRayonImage = 14;
    [[nodiscard]] static bool lienAutorise(const QString &target);

    // Opens an allowed link; replaceable in tests. Returns false when the opening failed.
    using Ouvreur = std::function<bool(const QUrl &)>;
    static void setOuvreur(Ouvreur ouvreur);
    static inline const QString kMentionInconnue = QStringLiteral("quelqu’un");
    static inline const QString kOuvertureImpossible =
        QStringLiteral("Impossible d’ouvrir ce lien.");

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void activer(const QUrl &url);
    void setup();
    std::optional<QSize> imagePrete(const QString &source);
    QHash<QString, QImage> images_;  // by resource name: rounded at the shown size
    QSet<QString> demandees_;
    bool rendreBientot_ = false;
    BrivoMarkdownOptions options_;
    QString source_;
    std::optional<BrivoTokens> rendu_;  // the tokens of the last rendering
};

}  // namespace brivo
