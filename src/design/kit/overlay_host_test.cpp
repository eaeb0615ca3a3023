#include "design/kit/overlay_host.h"

#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"

#include "testing/brivo_test.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace brivo;

namespace {

// Delivers a click the way a window does: to the widget found under pos.
QWidget *clickAt(QWidget *root, QPoint pos)
{
    QWidget *target = root->childAt(pos);
    if (!target)
        target = root;
    test::click(target, target->mapFrom(root, pos));
    return target;
}

QRect bottomBand(const QSize &host, const QWidget *)
{
    return QRect(16, host.height() - 60, host.width() - 32, 48);
}

// A window whose page is one big button counting the clicks that reach it.
class OverlayHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedReduced_ = BrivoMotion::reduced();
        BrivoMotion::setReduced(true);
        root = std::make_unique<WindowRoot>();
        root->resize(400, 300);
        launch(nullptr,
               root->navigator()->push(Route{QStringLiteral("accueil"), [this](const QVariant &) {
                                                 auto *button =
                                                     new QPushButton(QStringLiteral("Page"));
                                                 QObject::connect(button, &QPushButton::clicked,
                                                                  [this]() { ++pageClicks; });
                                                 return button;
                                             }}));
        root->show();
        host = root->overlay();
    }
    void TearDown() override
    {
        root.reset();
        test::pumpEvents();
        BrivoMotion::setReduced(savedReduced_);
    }

    // A toast-like entry: a card with one button.
    QWidget *makeToast(int *clicks)
    {
        auto *card = new QWidget;
        auto *button = new QPushButton(QStringLiteral("Annuler"), card);
        button->setGeometry(0, 0, 368, 48);
        QObject::connect(button, &QPushButton::clicked, [clicks]() { ++*clicks; });
        return card;
    }

    std::unique_ptr<WindowRoot> root;
    OverlayHost *host = nullptr;
    int pageClicks = 0;
    bool savedReduced_ = false;
};

}  // namespace

TEST_F(OverlayHostTest, EntriesStackByLayerThenByInsertion)
{
    auto *toast = new QLabel(QStringLiteral("toast"));
    auto *menu = new QLabel(QStringLiteral("menu"));
    auto *sheet = new QLabel(QStringLiteral("sheet"));
    auto *sheet2 = new QLabel(QStringLiteral("sheet2"));
    const OverlayOptions block{OverlayHits::Block, {}};
    host->insert(toast, OverlayLayer::Toasts, block);
    host->insert(menu, OverlayLayer::Menus, block);
    host->insert(sheet, OverlayLayer::Sheets, block);
    host->insert(sheet2, OverlayLayer::Sheets, block);
    EXPECT_EQ(host->entries(), (std::vector<QWidget *>{sheet, sheet2, menu, toast}));
    EXPECT_EQ(root->childAt(200, 150), toast);  // the toast is drawn and hit on top

    host->remove(toast);
    EXPECT_EQ(root->childAt(200, 150), menu);
    host->remove(menu);
    EXPECT_EQ(root->childAt(200, 150), sheet2);
}

TEST_F(OverlayHostTest, PassThroughEntriesLeaveThePageClickableAndVeilsBlockIt)
{
    int toastClicks = 0;
    OverlayHandle toast =
        host->insert(makeToast(&toastClicks), OverlayLayer::Toasts, {{}, &bottomBand});
    EXPECT_EQ(toast.widget()->geometry(), QRect(16, 240, 368, 48));

    clickAt(root.get(), {200, 100});  // beside the toast
    EXPECT_EQ(pageClicks, 1);
    clickAt(root.get(), {200, 260});  // on the toast's button
    EXPECT_EQ(toastClicks, 1);
    EXPECT_EQ(pageClicks, 1);

    // A covering entry that lets clicks through takes them only on its content.
    auto *layer = new QWidget;
    auto *chip = new QLabel(QStringLiteral("chip"), layer);
    chip->setGeometry(10, 10, 80, 30);
    host->insert(layer, OverlayLayer::Menus, {OverlayHits::PassThrough, {}});
    EXPECT_EQ(clickAt(root.get(), {20, 20}), chip);
    clickAt(root.get(), {200, 100});
    EXPECT_EQ(pageClicks, 2);
    chip->move(150, 90);  // the hit region follows the content
    EXPECT_EQ(clickAt(root.get(), {160, 100}), chip);
    EXPECT_EQ(pageClicks, 2);

    // A veil takes every click under it; the toast above it still works.
    auto *veil = new QWidget;
    OverlayHandle veilHandle = host->insert(veil, OverlayLayer::Sheets);
    EXPECT_EQ(clickAt(root.get(), {200, 50}), veil);
    EXPECT_EQ(pageClicks, 2);
    clickAt(root.get(), {200, 260});
    EXPECT_EQ(toastClicks, 2);

    // Removing the veil gives the page its clicks back.
    QPointer<QWidget> veilWidget = veil;
    veilHandle.remove();
    EXPECT_FALSE(veilHandle.isInserted());
    veilHandle.remove();  // harmless twice
    clickAt(root.get(), {200, 50});
    EXPECT_EQ(pageClicks, 3);
    test::pumpEvents();
    EXPECT_TRUE(veilWidget.isNull());
}

TEST_F(OverlayHostTest, DestroyingAnEntryWidgetCleansUpAndAnEmptyOverlayBlocksNothing)
{
    auto *veil = new QWidget;
    OverlayHandle handle = host->insert(veil, OverlayLayer::Sheets);
    EXPECT_TRUE(host->isVisible());
    delete veil;
    EXPECT_FALSE(handle.isInserted());
    EXPECT_TRUE(host->entries().empty());
    EXPECT_FALSE(host->isVisible());
    clickAt(root.get(), {200, 150});
    EXPECT_EQ(pageClicks, 1);
}

TEST_F(OverlayHostTest, OneToastAtATime)
{
    int clicks = 0;
    QPointer<QWidget> first = makeToast(&clicks);
    QPointer<QWidget> second = makeToast(&clicks);
    OverlayHandle h1 = host->insert(first, OverlayLayer::Toasts, {{}, &bottomBand});
    host->insert(new QLabel(QStringLiteral("menu")), OverlayLayer::Menus);
    OverlayHandle h2 = host->insert(second, OverlayLayer::Toasts, {{}, &bottomBand});
    EXPECT_FALSE(h1.isInserted());
    EXPECT_TRUE(h2.isInserted());
    EXPECT_EQ(host->count(OverlayLayer::Toasts), 1);
    EXPECT_EQ(host->count(OverlayLayer::Menus), 1);
    EXPECT_FALSE(first->isVisible());  // gone at once, deleted with the next pass
    test::pumpEvents();
    EXPECT_TRUE(first.isNull());
}

TEST_F(OverlayHostTest, EntriesFollowTheHostSize)
{
    int clicks = 0;
    auto *veil = new QWidget;
    host->insert(veil, OverlayLayer::Sheets);
    OverlayHandle toast = host->insert(makeToast(&clicks), OverlayLayer::Toasts, {{}, &bottomBand});
    root->resize(640, 480);
    EXPECT_EQ(veil->geometry(), QRect(0, 0, 640, 480));
    EXPECT_EQ(toast.widget()->geometry(), QRect(16, 420, 608, 48));
    EXPECT_EQ(OverlayHost::of(toast.widget()), host);
    EXPECT_EQ(OverlayHost::of(root->navigator()->currentWidget()), host);
}
