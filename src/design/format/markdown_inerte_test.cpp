#include "design/format/markdown_inerte.h"

#include <gtest/gtest.h>

using namespace brivo;

TEST(MarkdownInerte, EscapesMarkupOutsideCode)
{
    struct Row {
        const char *in;
        bool titres;
        const char *want;
    };
    const Row rows[] = {
        {"a && b", true, "a \\&\\& b"},
        {"<script>alert(1)</script>", true, "\\<script\\>alert(1)\\</script\\>"},
        {"> citation\n  > aussi\nx > y", true, "> citation\n  > aussi\nx \\> y"},
        {"`<b>` et <i>", true, "`<b>` et \\<i\\>"},
        {"```\n<div>&</div>\n```\n<p>", true, "```\n<div>&</div>\n```\n\\<p\\>"},
        {"avant ```\n<non fermé> & tout", true, "avant ```\n<non fermé> & tout"},
        {"un ` seul <b>", true, "un ` seul \\<b\\>"},
        {"# Titre\n  \t# aussi\nun # milieu", false, "\\# Titre\n  \t\\# aussi\nun # milieu"},
        {"# Titre gardé", true, "# Titre gardé"},
        {"", true, ""},
    };
    for (const Row &r : rows)
        EXPECT_EQ(markdownInerte(QString::fromUtf8(r.in), r.titres), QString::fromUtf8(r.want))
            << r.in;
}
