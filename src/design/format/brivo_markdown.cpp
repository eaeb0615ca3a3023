#include "design/format/brivo_markdown.h"

#include "design/components/brivo_toast.h"
#include "design/kit/brivo_image_cache.h"
#include "design/kit/image_distante.h"

#include <QDesktopServices>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>

#include <cmath>

namespace brivo {

namespace {

BrivoMarkdown::Ouvreur &ouvreur()
{
    static BrivoMarkdown::Ouvreur fn = [](const QUrl &url) {
        return QDesktopServices::openUrl(url);
    };
    return fn;
}

}  // namespace

void BrivoMarkdown::setOuvreur(Ouvreur fn)
{
    ouvreur() = fn ? std::move(fn) : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

BrivoMarkdown::BrivoMarkdown(const QString &markdown, bool titres, QWidget *parent)
    : QTextBrowser(parent)
{
    options_.titres = titres;
    setup();
    setMarkdownText(markdown);
}

BrivoMarkdown::BrivoMarkdown(const QString &markdown, BrivoMarkdownOptions options, QWidget *parent)
    : QTextBrowser(parent), options_(std::move(options))
{
    setup();
    setMarkdownText(markdown);
}

void BrivoMarkdown::setup()
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setTextInteractionFlags(options_.selectable
                                ? Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                      | Qt::LinksAccessibleByKeyboard
                                : Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QTextBrowser::anchorClicked, this, &BrivoMarkdown::activer);
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this,
            [this]() { setMarkdownText(source_); });
}

void BrivoMarkdown::setMarkdownText(const QString &markdown)
{
    source_ = markdown;
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoTextStyle base = options_.style.value_or(BrivoType(t).body(t.text, 0.95, 400, 1.45));
    document()->setDefaultFont(base.font());
    QPalette pal = palette();  // list bullets and numbers take the palette's text colour
    pal.setColor(QPalette::Text, base.color.qcolor());
    pal.setColor(QPalette::Link, t.brandText.qcolor());
    setPalette(pal);
    const ImagePrete images = [this](const QString &source) { return imagePrete(source); };
    setHtml(html(markdown, options_, t, images));
    rendu_ = t;
    updateGeometry();
}

// Placed under other tokens than at construction (a dark panel): rendered again with them.
void BrivoMarkdown::showEvent(QShowEvent *event)
{
    QTextBrowser::showEvent(event);
    if (rendu_ != BrivoTokens::of(this))
        setMarkdownText(source_);
}

// Asks the cache for an http or https image the first time it is seen; once it arrives, the
// text is rendered again with the image, rounded at its written size (else its own).
std::optional<QSize> BrivoMarkdown::imagePrete(const QString &source)
{
    const QString nom = ressourceImage(source);
    if (auto it = images_.constFind(nom); it != images_.constEnd())
        return it->size() / it->devicePixelRatio();
    const SourceImage si = sourceImage(source);
    if (demandees_.contains(nom) || !BrivoImageCache::adresseAcceptee(si.adresse))
        return std::nullopt;
    demandees_.insert(nom);
    const double dpr = devicePixelRatioF();
    BrivoImageCache::instance().charger(
        si.adresse, this, [this, nom, si, dpr](const BrivoImageCache::Resultat &r) {
            if (!r.ok())
                return;  // the alternative text stays
            const QSize taille = si.taille.value_or(r.image.size());
            QImage arrondie((QSizeF(taille) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            arrondie.setDevicePixelRatio(dpr);
            arrondie.fill(Qt::transparent);
            QPainter p(&arrondie);
            QPainterPath forme;
            forme.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(taille)), kRayonImage, kRayonImage);
            peindreCouverture(p, forme, r.image);
            p.end();
            images_.insert(nom, arrondie);
            if (rendreBientot_)
                return;
            rendreBientot_ = true;  // several images arriving together give one rendering
            QTimer::singleShot(0, this, [this]() {
                rendreBientot_ = false;
                setMarkdownText(source_);
            });
        });
    if (auto it = images_.constFind(nom); it != images_.constEnd())
        return it->size() / it->devicePixelRatio();  // was already in memory
    return std::nullopt;
}

// Only the images loaded above: nothing is ever read from files or fetched by the document.
QVariant BrivoMarkdown::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::ImageResource) {
        const auto it = images_.constFind(name.toString());
        return it != images_.constEnd() ? QVariant(*it) : QVariant();
    }
    return {};
}

void BrivoMarkdown::activer(const QUrl &url)
{
    const QString target = url.toString();
    if (!lienAutorise(target))
        return;  // relative, ftp, javascript… do nothing
    if (!ouvreur()(url))
        BrivoToast::error(this, kOuvertureImpossible);
}

int BrivoMarkdown::heightForWidth(int width) const
{
    std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setTextWidth(std::max(1, width - 2 * frameWidth()));
    return int(std::ceil(copy->size().height())) + 2 * frameWidth();
}

QSize BrivoMarkdown::sizeHint() const
{
    const int w = std::max(200, width());
    return {w, heightForWidth(w)};
}

}  // namespace brivo
