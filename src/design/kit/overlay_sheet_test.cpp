#include "design/kit/overlay_sheet.h"

#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"
#include "design/theme/brivo_theme.h"

#include "testing/brivo_test.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace brivo;

namespace {

// A plain card drawn with the tokens, standing in for the design system's panels.
class Card final : public QWidget {
public:
    Card(const QString &title, const QString &body, int height) : height_(height)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 16, 20, 16);
        auto *titleLabel = new QLabel(title);
        QFont font = titleLabel->font();
        font.setBold(true);
        titleLabel->setFont(font);
        layout->addWidget(titleLabel);
        if (!body.isEmpty()) {
            auto *bodyLabel = new QLabel(body);
            bodyLabel->setWordWrap(true);
            layout->addWidget(bodyLabel);
        }
        layout->addStretch();
        setMinimumHeight(height);
    }
    QSize sizeHint() const override { return {520, height_}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
        p.fillPath(path, t.surface.qcolor());
        p.setPen(QPen(t.line.qcolor(), t.hairline()));
        p.drawPath(path);
    }

private:
    int height_;
};

class OverlaySheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedReduced_ = BrivoMotion::reduced();
        BrivoMotion::setReduced(false);
        root = std::make_unique<WindowRoot>();
        root->resize(720, 480);
        launch(nullptr,
               root->navigator()->push(Route{QStringLiteral("accueil"), [](const QVariant &) {
                                                 return new QLabel(QStringLiteral("Accueil"));
                                             }}));
        root->show();
    }
    void TearDown() override
    {
        root.reset();
        test::pumpEvents();
        BrivoMotion::setReduced(savedReduced_);
    }

    // Opens a sheet and watches its result without awaiting it.
    OverlaySheet *open(OverlaySheet::Options options = {})
    {
        result = std::make_shared<std::optional<QVariant>>();
        OverlaySheet *sheet = OverlaySheet::open(
            root->overlay(), new Card(QStringLiteral("Nouveau client"), QString(), 200), options);
        watcher = [](QCoro::Task<QVariant> t,
                     std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<> {
            out->emplace(co_await std::move(t));
        }(sheet->result(), result);
        return sheet;
    }

    std::unique_ptr<WindowRoot> root;
    std::shared_ptr<std::optional<QVariant>> result;
    QCoro::Task<> watcher;
    bool savedReduced_ = false;
};

}  // namespace

TEST_F(OverlaySheetTest, PanelDropsIntoTheTopCentre)
{
    OverlaySheet *sheet = open();
    EXPECT_EQ(sheet->panelRect(), QRect(80, 46, 560, 200));
    EXPECT_LT(sheet->panel()->y(), 46);  // starts above its place
    sheet->finishTransition();
    EXPECT_EQ(sheet->panel()->geometry(), QRect(80, 46, 560, 200));

    root->resize(400, 200);  // narrow and short: insets kept, height capped
    EXPECT_EQ(sheet->panelRect(), QRect(24, 46, 352, 118));
}

TEST_F(OverlaySheetTest, WaysToCloseASheet)
{
    struct Row {
        const char *name;
        bool dismissible;
        std::function<void(OverlaySheet *)> act;
        bool closes;
        QVariant value;
    };
    auto escape = [](OverlaySheet *s) { test::pressKey(s->panel(), Qt::Key_Escape); };
    auto veilClick = [](OverlaySheet *s) { test::click(s, QPoint(10, 400)); };
    auto panelClick = [](OverlaySheet *s) { test::click(s, s->panelRect().center()); };
    const Row rows[] = {
        {"Escape dismisses", true, escape, true, QVariant()},
        {"a veil click dismisses", true, veilClick, true, QVariant()},
        {"a click on the panel does not", true, panelClick, false, QVariant()},
        {"Escape ignored when not dismissible", false, escape, false, QVariant()},
        {"veil ignored when not dismissible", false, veilClick, false, QVariant()},
        {"close with a value", false, [](OverlaySheet *s) { s->close(QStringLiteral("ok")); }, true,
         QVariant(QStringLiteral("ok"))},
    };
    for (const Row &row : rows) {
        OverlaySheet *sheet = open({row.dismissible, 560, false});
        sheet->finishTransition();
        QPointer<OverlaySheet> guard = sheet;
        row.act(sheet);
        EXPECT_EQ(sheet->isClosing(), row.closes) << row.name;
        if (!row.closes) {
            sheet->close();
            sheet->finishTransition();
            test::waitUntil([this]() { return result->has_value(); });
            continue;
        }
        sheet->finishTransition();
        ASSERT_TRUE(test::waitUntil([this]() { return result->has_value(); })) << row.name;
        EXPECT_EQ(result->value(), row.value) << row.name;
        test::pumpEvents();
        EXPECT_TRUE(guard.isNull()) << row.name;
    }
    EXPECT_EQ(root->overlay()->count(OverlayLayer::Sheets), 0);
}

TEST_F(OverlaySheetTest, TheResultArrivesAfterTheClosingTransition)
{
    OverlaySheet *sheet = open();
    sheet->close(7);
    EXPECT_TRUE(sheet->isClosing());
    test::pumpEvents();
    EXPECT_FALSE(result->has_value());  // still leaving
    sheet->finishTransition();
    ASSERT_TRUE(test::waitUntil([this]() { return result->has_value(); }));
    EXPECT_EQ(result->value(), QVariant(7));
}

TEST_F(OverlaySheetTest, ADestroyedSheetCompletesWithNoValue)
{
    open();
    root.reset();
    ASSERT_TRUE(test::waitUntil([this]() { return result->has_value(); }));
    EXPECT_FALSE(result->value().isValid());
}

TEST_F(OverlaySheetTest, ScreenshotOfANavigatorWithASheetAndAToast)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 28, 32, 28);
    layout->addWidget(new Card(QStringLiteral("Clients"),
                               QStringLiteral("Atelier Dumas · Boulangerie Lefèvre · Studio Nord"),
                               120));
    layout->addStretch();
    launch(nullptr, root->navigator()->push(Route{QStringLiteral("clients"),
                                                  [page](const QVariant &) { return page; }}));
    root->navigator()->finishTransition();

    OverlaySheet *sheet = OverlaySheet::open(
        root->overlay(), new Card(QStringLiteral("Nouveau client"),
                                  QStringLiteral("Renseigne le nom et l’adresse e-mail."), 180));
    sheet->finishTransition();
    root->overlay()->insert(new Card(QStringLiteral("Client enregistré."), QString(), 52),
                            OverlayLayer::Toasts,
                            {{}, [](const QSize &s, const QWidget *) {
                                 const int w = std::min(480, s.width() - 32);
                                 return QRect((s.width() - w) / 2, s.height() - 12 - 52, w, 52);
                             }});
    test::pumpEvents();

    const QString path = test::saveScreenshot(root.get(), QStringLiteral("navigator_overlay"));
    const QImage shot(path);
    ASSERT_FALSE(shot.isNull());
    // The veil darkens the page around the panel; the panel is drawn in the surface colour.
    const BrivoTokens t = BrivoTokens::of(root.get());
    const QColor outside = shot.pixelColor(10, 300);
    EXPECT_LT(outside.lightness(), t.bg.qcolor().lightness());
    EXPECT_EQ(shot.pixelColor(360, 150), t.surface);
}
