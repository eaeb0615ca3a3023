#include "design/format/brivo_markdown.h"

#include <gtest/gtest.h>

using namespace brivo;

// Markup from outside never becomes markup: tags and entities reach the page as text.
TEST(BrivoMarkdown, OutsideMarkupStaysText)
{
    struct Row {
        const char *in;
        const char *contains;
        const char *absent;
    };
    const Row rows[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;", "<script>"},
        {"<img src=x onerror=alert(1)>", "&lt;img", "<img"},
        {"a &amp; b", "&amp;amp;", nullptr},
        {"**gras** et `<b>code</b>`", "<b>gras</b>", "<b>code"},
        {"# Titre", "<h1 ", nullptr},
    };
    for (const Row &r : rows) {
        const QString html = BrivoMarkdown::html(QString::fromUtf8(r.in));
        EXPECT_TRUE(html.contains(QString::fromUtf8(r.contains)))
            << r.in << " -> " << html.toStdString();
        if (r.absent) {
            EXPECT_FALSE(html.contains(QString::fromUtf8(r.absent)))
                << r.in << " -> " << html.toStdString();
        }
    }
    // Help articles keep their "#" as text.
    EXPECT_FALSE(
        BrivoMarkdown::html(QStringLiteral("# Titre"), false).contains(QStringLiteral("<h1")));
    BrivoMarkdown view(QStringLiteral("<b>non</b>"));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("<b>non</b>")));
}
