#include "design/format/brivo_markdown.h"

#include "design/format/markdown_inerte.h"

#include <md4c-html.h>

namespace brivo {

namespace {

void collect(const MD_CHAR *text, MD_SIZE size, void *out)
{
    static_cast<QByteArray *>(out)->append(text, qsizetype(size));
}

}  // namespace

QString BrivoMarkdown::html(const QString &markdown, bool titres)
{
    const QByteArray input = markdownInerte(markdown, titres).toUtf8();
    QByteArray out;
    const unsigned flags = MD_FLAG_NOHTML | MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH |
                           MD_FLAG_PERMISSIVEURLAUTOLINKS | MD_FLAG_TASKLISTS;
    if (md_html(input.constData(), MD_SIZE(input.size()), collect, &out, flags, 0) != 0) {
        // Unrenderable: shown as plain text.
        return markdown.toHtmlEscaped();
    }
    return QString::fromUtf8(out);
}

BrivoMarkdown::BrivoMarkdown(const QString &markdown, bool titres, QWidget *parent)
    : QTextBrowser(parent), titres_(titres)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setMarkdownText(markdown);
}

void BrivoMarkdown::setMarkdownText(const QString &markdown)
{
    setHtml(html(markdown, titres_));
}

}  // namespace brivo
