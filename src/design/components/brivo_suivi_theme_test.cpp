// Screens left open while the theme changes take the new palette's colours.

#include "design/components/brivo_states.h"
#include "design/components/brivo_text_label.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"
#include "testing/brivo_test.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brivo {
namespace {

BrivoTextLabel *labelOf(QWidget *root, const QString &text)
{
    for (auto *l : root->findChildren<BrivoTextLabel *>())
        if (l->text() == text)
            return l;
    return nullptr;
}

// Whether the label's painted pixels include its style colour (anti-aliasing aside).
bool paintsIn(BrivoTextLabel *label, const BrivoColor &color)
{
    const QImage image = label->grab().toImage();
    const QColor want = color.qcolor();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                    std::abs(c.blue() - want.blue()) <= 6)
                return true;
        }
    return false;
}

TEST(SuiviTheme, OpenScreensTakeTheNewPalette)
{
    const BrivoTokens saved = BrivoTheme::instance().tokens();
    const BrivoTokens clair = BrivoTokens::fallback(Brightness::Light);
    const BrivoTokens sombre = BrivoTokens::fallback(Brightness::Dark);
    ASSERT_NE(clair.text, sombre.text);
    BrivoTheme::instance().setTokens(clair);

    QWidget page;
    page.resize(480, 420);
    auto *column = new QVBoxLayout(&page);
    BrivoEmptyState::Options o;
    o.title = QStringLiteral("Aucun devis");
    o.message = QStringLiteral("Crée ton premier devis.");
    column->addWidget(new BrivoEmptyState(o));
    const BrivoColor propre{1.0, 0.2, 0.4, 0.6};  // a colour of the widget's own, not a role
    column->addWidget(new BrivoTextLabel(QStringLiteral("Propre"), BrivoType(clair).body(propre)));
    page.show();
    test::pumpEvents();

    // Light, then dark, then light again: each switch repaints in the palette now in force.
    for (const BrivoTokens *t : {&sombre, &clair}) {
        BrivoTheme::instance().setTokens(*t);
        test::pumpEvents();
        BrivoTextLabel *titre = labelOf(&page, o.title);
        BrivoTextLabel *message = labelOf(&page, *o.message);
        ASSERT_TRUE(titre && message);
        EXPECT_EQ(titre->textStyle().color, t->text);
        EXPECT_EQ(message->textStyle().color, t->text2);
        EXPECT_TRUE(paintsIn(titre, t->text));
        EXPECT_EQ(labelOf(&page, QStringLiteral("Propre"))->textStyle().color, propre);
    }
    BrivoTheme::instance().setTokens(saved);
}

}  // namespace
}  // namespace brivo
