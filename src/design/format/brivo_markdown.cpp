#include "design/format/brivo_markdown.h"

#include "design/components/brivo_toast.h"

#include <QDesktopServices>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>

#include <cmath>

namespace brivo {

namespace {

BrivoMarkdown::Ouvreur &ouvreur()
{
    static BrivoMarkdown::Ouvreur fn = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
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
                                ? Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                      Qt::LinksAccessibleByKeyboard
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
    setHtml(html(markdown, options_, t));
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
