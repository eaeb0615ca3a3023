// Markdown to the rich-text HTML of the design system, through md4c's parser: the tokens'
// styles, mentions and hashtags in plain text runs only, images once loaded (their
// alternative text until then).
#include "design/format/brivo_markdown.h"

#include "design/format/markdown_inerte.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <md4c.h>

#include <vector>

namespace brivo {

namespace {

QString css(const BrivoColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(int(std::lround(c.r * 255)))
        .arg(int(std::lround(c.g * 255)))
        .arg(int(std::lround(c.b * 255)))
        .arg(c.a, 0, 'f', 3);
}

QString attr(const MD_ATTRIBUTE &a)
{
    return a.text ? QString::fromUtf8(a.text, qsizetype(a.size)) : QString();
}

bool lettreHashtag(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')
           || u == u'_' || (u >= 0xC0 && u <= 0xD6) || (u >= 0xD8 && u <= 0xF6)
           || (u >= 0xF8 && u <= 0xFF);
}

// The class before a "#" that makes it part of a word, a path or an entity.
bool lettreAvant(QChar c) { return lettreHashtag(c) || c == u'/' || c == u'&'; }

class Rendu final {
public:
    Rendu(const BrivoMarkdownOptions &o, const BrivoTokens &t,
          const BrivoMarkdown::ImagePrete &images)
        : o_(o), t_(t), images_(images)
    {
        base_ = o.style.value_or(BrivoType(t).body(t.text, 0.95, 400, 1.45));
        mono_ = BrivoType(t).mono().families.value(0);
        if (base_.size <= 0)
            base_.size = 15;
    }

    QString run(const QString &markdown)
    {
        const QByteArray input = markdownInerte(markdown, o_.titres).toUtf8();
        MD_PARSER parser{};
        parser.abi_version = 0;
        parser.flags = MD_FLAG_NOHTML | MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS
                       | MD_FLAG_PERMISSIVEAUTOLINKS;
        parser.enter_block = [](MD_BLOCKTYPE t, void *d, void *u) {
            return self(u)->enterBlock(t, d);
        };
        parser.leave_block = [](MD_BLOCKTYPE t, void *d, void *u) {
            return self(u)->leaveBlock(t, d);
        };
        parser.enter_span = [](MD_SPANTYPE t, void *d, void *u) {
            return self(u)->enterSpan(t, d);
        };
        parser.leave_span = [](MD_SPANTYPE t, void *d, void *u) {
            return self(u)->leaveSpan(t, d);
        };
        parser.text = [](MD_TEXTTYPE t, const MD_CHAR *s, MD_SIZE n, void *u) {
            return self(u)->text(t, QString::fromUtf8(s, qsizetype(n)));
        };
        if (md_parse(input.constData(), MD_SIZE(input.size()), &parser, this) != 0)
            return QStringLiteral("<p>%1</p>").arg(markdown.toHtmlEscaped());
        flush();
        return out_;
    }

private:
    static Rendu *self(void *u) { return static_cast<Rendu *>(u); }

    [[nodiscard]] QString size(double factor) const
    {
        return QStringLiteral("font-size:%1px;").arg(base_.size * factor, 0, 'f', 2);
    }

    int enterBlock(MD_BLOCKTYPE type, void *detail)
    {
        flush();
        switch (type) {
        case MD_BLOCK_DOC:
            out_ += QStringLiteral("<div style=\"%1color:%2;\">").arg(size(1.0), css(base_.color));
            break;
        case MD_BLOCK_QUOTE:
            // A table draws the bar on the left: rich text has no side borders.
            out_ += QStringLiteral(
                        "<table cellspacing=\"0\" cellpadding=\"0\" style=\"margin-top:2px;"
                        "margin-bottom:2px;\"><tr><td width=\"3\" bgcolor=\"%2\"></td>"
                        "<td style=\"padding-left:12px;color:%1;\">")
                        .arg(css(t_.text2), t_.brandLine.qcolor().name());
            break;
        case MD_BLOCK_UL: out_ += QStringLiteral("<ul>"); break;
        case MD_BLOCK_OL:
            out_ += QStringLiteral("<ol start=\"%1\">")
                        .arg(static_cast<MD_BLOCK_OL_DETAIL *>(detail)->start);
            break;
        case MD_BLOCK_LI: {
            out_ += QStringLiteral("<li>");
            const auto *li = static_cast<MD_BLOCK_LI_DETAIL *>(detail);
            if (li->is_task) {
                const bool done = li->task_mark == 'x' || li->task_mark == 'X';
                out_ += QStringLiteral("<span style=\"color:%1;\">%2 </span>")
                            .arg(css(t_.brandText),
                                 done ? QStringLiteral("☑\uFE0E") : QStringLiteral("☐\uFE0E"));
            }
            break;
        }
        case MD_BLOCK_HR:
            out_ += QStringLiteral("<hr style=\"color:%1;\"/>").arg(css(t_.line));
            break;
        case MD_BLOCK_H: {
            const unsigned level = static_cast<MD_BLOCK_H_DETAIL *>(detail)->level;
            const double factor = level == 1 ? 1.35 : level == 2 ? 1.2 : level == 3 ? 1.1 : 1.0;
            out_ += QStringLiteral("<h%1 style=\"%2font-weight:700;line-height:125%;\">")
                        .arg(level)
                        .arg(size(factor));
            break;
        }
        case MD_BLOCK_CODE:
            // In a one-cell table, for the padding and the hairline border.
            out_ +=
                QStringLiteral(
                    "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"12\" border=\"1\" "
                    "style=\"border-color:%2;border-style:solid;\"><tr><td bgcolor=\"%1\">"
                    "<pre style=\"color:%3;font-family:'%4';%5\">")
                    .arg(t_.fill.qcolor().name(), css(t_.line), css(t_.text), mono_, size(0.84));
            inCodeBlock_ = true;
            break;
        case MD_BLOCK_HTML: out_ += QStringLiteral("<p>"); break;
        case MD_BLOCK_P:
            debutParagraphe_ = out_.size();
            imageDansParagraphe_ = false;
            out_ += QStringLiteral("<p style=\"line-height:%1%;\">")
                        .arg(int(std::lround(base_.height * 100)));
            break;
        case MD_BLOCK_TABLE:
            out_ += QStringLiteral(
                        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
                        "style=\"border-color:%1;border-style:solid;\">")
                        .arg(css(t_.line));
            break;
        case MD_BLOCK_THEAD: out_ += QStringLiteral("<thead>"); break;
        case MD_BLOCK_TBODY: out_ += QStringLiteral("<tbody>"); break;
        case MD_BLOCK_TR: out_ += QStringLiteral("<tr>"); break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD: {
            const auto align = static_cast<MD_BLOCK_TD_DETAIL *>(detail)->align;
            const QString a = align == MD_ALIGN_CENTER  ? QStringLiteral(" align=\"center\"")
                              : align == MD_ALIGN_RIGHT ? QStringLiteral(" align=\"right\"")
                                                        : QString();
            const bool head = type == MD_BLOCK_TH;
            out_ += QStringLiteral("<%1%2 style=\"padding:4px 8px;%3\">")
                        .arg(head ? QStringLiteral("th") : QStringLiteral("td"), a,
                             head ? QStringLiteral("font-weight:700;") : size(0.92));
            break;
        }
        }
        return 0;
    }

    int leaveBlock(MD_BLOCKTYPE type, void *detail)
    {
        flush();
        switch (type) {
        case MD_BLOCK_DOC: out_ += QStringLiteral("</div>"); break;
        case MD_BLOCK_QUOTE: out_ += QStringLiteral("</td></tr></table>"); break;
        case MD_BLOCK_UL: out_ += QStringLiteral("</ul>"); break;
        case MD_BLOCK_OL: out_ += QStringLiteral("</ol>"); break;
        case MD_BLOCK_LI: out_ += QStringLiteral("</li>"); break;
        case MD_BLOCK_HR: break;
        case MD_BLOCK_H:
            out_ += QStringLiteral("</h%1>").arg(static_cast<MD_BLOCK_H_DETAIL *>(detail)->level);
            break;
        case MD_BLOCK_CODE:
            out_ += QStringLiteral("</pre></td></tr></table>");
            inCodeBlock_ = false;
            break;
        case MD_BLOCK_HTML:
        case MD_BLOCK_P:
            out_ += QStringLiteral("</p>");
            if (imageDansParagraphe_) {
                // The line height multiplies the image's line too: plain spacing around it.
                const qsizetype fin = out_.indexOf(QLatin1Char('>'), debutParagraphe_);
                out_.replace(debutParagraphe_, fin + 1 - debutParagraphe_, QStringLiteral("<p>"));
                imageDansParagraphe_ = false;
            }
            break;
        case MD_BLOCK_TABLE: out_ += QStringLiteral("</table>"); break;
        case MD_BLOCK_THEAD: out_ += QStringLiteral("</thead>"); break;
        case MD_BLOCK_TBODY: out_ += QStringLiteral("</tbody>"); break;
        case MD_BLOCK_TR: out_ += QStringLiteral("</tr>"); break;
        case MD_BLOCK_TH: out_ += QStringLiteral("</th>"); break;
        case MD_BLOCK_TD: out_ += QStringLiteral("</td>"); break;
        }
        return 0;
    }

    int enterSpan(MD_SPANTYPE type, void *detail)
    {
        flush();
        if (image_ > 0) {
            if (type == MD_SPAN_IMG)
                ++image_;
            return 0;  // inside an image only the alternative text counts
        }
        switch (type) {
        case MD_SPAN_EM: out_ += QStringLiteral("<i>"); break;
        case MD_SPAN_STRONG: out_ += QStringLiteral("<b>"); break;
        case MD_SPAN_U: out_ += QStringLiteral("<u>"); break;
        case MD_SPAN_DEL: out_ += QStringLiteral("<s>"); break;
        case MD_SPAN_A: {
            const QString href = attr(static_cast<MD_SPAN_A_DETAIL *>(detail)->href);
            out_ += QStringLiteral("<a href=\"%1\" style=\"color:%2;text-decoration:underline;\">")
                        .arg(href.toHtmlEscaped(), css(t_.brandText));
            break;
        }
        case MD_SPAN_IMG: {
            image_ = 1;
            const QString src = attr(static_cast<MD_SPAN_IMG_DETAIL *>(detail)->src);
            const std::optional<QSize> taille = images_ ? images_(src) : std::nullopt;
            if (taille) {
                altMasque_ = true;
                imageDansParagraphe_ = true;
                out_ += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\"/>")
                            .arg(BrivoMarkdown::ressourceImage(src))
                            .arg(taille->width())
                            .arg(taille->height());
            } else {
                out_ += QStringLiteral("<span style=\"color:%1;\">").arg(css(t_.text3));
            }
            break;
        }
        case MD_SPAN_CODE:
            out_ +=
                QStringLiteral("<code style=\"font-family:'%1';%2color:%3;background-color:%4;\">")
                    .arg(mono_, size(0.84), css(t_.text), css(t_.fill));
            break;
        case MD_SPAN_LATEXMATH:
        case MD_SPAN_LATEXMATH_DISPLAY:
        case MD_SPAN_WIKILINK: break;
        }
        return 0;
    }

    int leaveSpan(MD_SPANTYPE type, void *)
    {
        flush();
        if (image_ > 0) {
            if (type == MD_SPAN_IMG && --image_ == 0) {
                if (!altMasque_)
                    out_ += QStringLiteral("</span>");
                altMasque_ = false;
            }
            return 0;
        }
        switch (type) {
        case MD_SPAN_EM: out_ += QStringLiteral("</i>"); break;
        case MD_SPAN_STRONG: out_ += QStringLiteral("</b>"); break;
        case MD_SPAN_U: out_ += QStringLiteral("</u>"); break;
        case MD_SPAN_DEL: out_ += QStringLiteral("</s>"); break;
        case MD_SPAN_A: out_ += QStringLiteral("</a>"); break;
        case MD_SPAN_CODE: out_ += QStringLiteral("</code>"); break;
        default: break;
        }
        return 0;
    }

    int text(MD_TEXTTYPE type, const QString &s)
    {
        switch (type) {
        case MD_TEXT_NORMAL:
            pending_ += s;  // runs are joined so a mention split by the parser is still seen
            return 0;
        case MD_TEXT_NULLCHAR: pending_ += QChar(0xFFFD); return 0;
        default: break;
        }
        flush();
        switch (type) {
        case MD_TEXT_BR:
            out_ += inCodeBlock_ ? QStringLiteral("\n") : QStringLiteral("<br/>");
            break;
        case MD_TEXT_SOFTBR:
            out_ += o_.keepLineBreaks ? QStringLiteral("<br/>") : QStringLiteral(" ");
            break;
        default:  // code, entities and anything else: shown as written
            out_ += s.toHtmlEscaped();
            break;
        }
        return 0;
    }

    // Writes the pending plain text with its mentions and hashtags.
    void flush()
    {
        if (pending_.isEmpty())
            return;
        const QString s = pending_;
        pending_.clear();
        if (altMasque_)
            return;  // the image stands in for its alternative text
        static const QRegularExpression mention(QStringLiteral("^@\\[(\\d+)\\]"));
        QString plain;
        auto emitPlain = [this, &plain]() {
            out_ += plain.toHtmlEscaped();
            plain.clear();
        };
        for (qsizetype i = 0; i < s.size();) {
            const QChar c = s[i];
            if (c == u'@' && image_ == 0) {
                const auto m = mention.match(QStringView(s).mid(i));
                if (m.hasMatch()) {
                    emitPlain();
                    bool ok = false;
                    const std::int64_t id = m.captured(1).toLongLong(&ok);
                    std::optional<QString> name;
                    if (ok && o_.mentionName)
                        name = o_.mentionName(id);
                    const QString shown =
                        QStringLiteral("@")
                        + (name && !name->isEmpty() ? *name : BrivoMarkdown::kMentionInconnue);
                    out_ += QStringLiteral(
                                "<span class=\"brivo-mention\" style=\"color:%1;font-weight:700;"
                                "background-color:%2;\">%3</span>")
                                .arg(css(t_.brandText), css(t_.brandSoft), shown.toHtmlEscaped());
                    i += m.capturedLength(0);
                    continue;
                }
            }
            if (c == u'#' && o_.hashtags && image_ == 0 && !(i > 0 && lettreAvant(s[i - 1]))) {
                qsizetype end = i + 1;
                while (end < s.size() && lettreHashtag(s[end]))
                    ++end;
                if (end > i + 1) {
                    emitPlain();
                    out_ += QStringLiteral(
                                "<span class=\"brivo-hashtag\" style=\"color:%1;font-weight:600;\">"
                                "%2</span>")
                                .arg(css(t_.brand), s.mid(i, end - i).toHtmlEscaped());
                    i = end;
                    continue;
                }
            }
            plain += c;
            ++i;
        }
        emitPlain();
    }

    const BrivoMarkdownOptions &o_;
    const BrivoTokens &t_;
    const BrivoMarkdown::ImagePrete &images_;
    BrivoTextStyle base_;
    QString mono_;
    QString out_;
    QString pending_;
    int image_ = 0;
    bool altMasque_ = false;
    bool imageDansParagraphe_ = false;
    qsizetype debutParagraphe_ = 0;
    bool inCodeBlock_ = false;
};

}  // namespace

QString BrivoMarkdown::html(const QString &markdown, const BrivoMarkdownOptions &options,
                            const BrivoTokens &tokens, const ImagePrete &images)
{
    return Rendu(options, tokens, images).run(markdown);
}

QString BrivoMarkdown::ressourceImage(const QString &source)
{
    return QStringLiteral("brivo-image:")
           + QString::fromLatin1(
               QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha1).toHex());
}

BrivoMarkdown::SourceImage BrivoMarkdown::sourceImage(const QString &source)
{
    static const QRegularExpression taille(QStringLiteral("#(\\d{1,4})x(\\d{1,4})$"));
    const QRegularExpressionMatch m = taille.match(source);
    if (!m.hasMatch())
        return {source, std::nullopt};
    const QSize ecrite(m.captured(1).toInt(), m.captured(2).toInt());
    const QString adresse = source.left(m.capturedStart(0));
    return {adresse, ecrite.isEmpty() ? std::nullopt : std::optional<QSize>(ecrite)};
}

QString BrivoMarkdown::html(const QString &markdown, bool titres)
{
    BrivoMarkdownOptions options;
    options.titres = titres;
    return html(markdown, options, BrivoTheme::instance().tokens());
}

bool BrivoMarkdown::lienAutorise(const QString &target)
{
    return target.startsWith(QStringLiteral("https://"))
           || target.startsWith(QStringLiteral("http://"))
           || target.startsWith(QStringLiteral("mailto:"));
}

}  // namespace brivo
