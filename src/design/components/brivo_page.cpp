#include "design/components/brivo_page.h"

#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_tabs.h"
#include "design/kit/brivo_visite.h"
#include "design/kit/screen_task.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace brivo {

namespace {

// The page's frame: places the bar over the scrolling content, the bottom bar and the
// floating button.
class CadrePage final : public QWidget {
public:
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (onResize)
            onResize();
    }
};

}  // namespace

std::function<void(QWidget *, const QString &)> &BrivoPage::ouvrirAide()
{
    static std::function<void(QWidget *, const QString &)> hook;
    return hook;
}

std::function<QWidget *(QWidget *)> &BrivoPage::bandeauProjetGele()
{
    static std::function<QWidget *(QWidget *)> hook;
    return hook;
}

double BrivoPage::margeBas(const QWidget *widget)
{
    return ShellChrome::bottomOf(widget) > 0 ? 112 : 88;
}

double BrivoPage::centrage(double available, std::optional<double> maxWidth)
{
    if (!maxWidth || available <= *maxWidth + 40)
        return 0;
    return (available - *maxWidth) / 2;
}

BrivoPage::BrivoPage(Options options, QWidget *parent) : QWidget(parent), o_(std::move(options))
{
    // Bar buttons: the page's, the help button, the primary action.
    std::vector<QWidget *> buttons = o_.actions;
    if (!o_.helpKey.isEmpty() && ouvrirAide()) {
        const QString key = o_.helpKey;
        QPointer<BrivoPage> self(this);
        buttons.push_back(new BrivoBoutonBarre({glyphe::aide(),
                                                QStringLiteral("Aide sur cet écran"),
                                                [self, key]() {
                                                    if (self && ouvrirAide())
                                                        ouvrirAide()(self, key);
                                                },
                                                false,
                                                {},
                                                17,
                                                true}));
    }
    if (o_.primaryAction)
        buttons.push_back(brivoPageActionButton(*o_.primaryAction));

    const bool bodyForm = o_.body != nullptr;
    BrivoPageBarre::Options bar;
    bar.title = o_.title;
    bar.titleView = o_.titleView;
    bar.actions = buttons;
    bar.leading = o_.leading;
    bar.showBack = o_.showBack;
    // The compact form has no strip under its bar; the body form's tabs take the strip.
    bar.bottom = o_.compact && !bodyForm ? nullptr : o_.headerBottom;
    bar.bottomHeight = bar.bottom ? o_.headerBottomHeight : 0;
    if (bodyForm && o_.tabs) {
        bar.bottom = o_.tabs;
        bar.bottomHeight = BrivoSegmentsOnglets::kHauteur;
    }
    bar.background = bodyForm ? o_.backgroundColor : std::nullopt;
    bar.trailingGap = !bodyForm;
    bar.showCompany = o_.showCompany && !bodyForm && !o_.compact;

    auto *cadre = new CadrePage;
    bar_ = new BrivoPageBarre(bar, cadre);
    CommandesEcran commandes;
    if (o_.primaryAction) {
        commandes.nouveau = o_.primaryAction->onPressed;
        commandes.libelleNouveau = o_.primaryAction->label;
    }
    if (bodyForm && o_.onRefresh) {
        // Pull-to-refresh wraps the body; the refresh command runs through its indicator.
        refresh_ = new BrivoRafraichissement(o_.body, o_.onRefresh, 0, 40);
        QPointer<BrivoRafraichissement> r(refresh_);
        commandes.actualiser = [r]() {
            if (r)
                r->declencher();
        };
    } else if (o_.onRefresh) {
        const BrivoRappelActualiser refresh = o_.onRefresh;
        const QPointer<BrivoPage> self(this);
        commandes.actualiser = [self, refresh]() { launch(self, refresh()); };
    }
    commandes.rechercher = o_.onSearch;
    commandes.raccourcis = o_.shortcuts;
    raccourcis_ = new RaccourcisEcran(cadre, std::move(commandes));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(raccourcis_);

    if (bodyForm) {
        if (refresh_)
            o_.body = refresh_;
        o_.body->setParent(cadre);
        bar_->setGlassAlways(true);
    } else {
        scroll_ = new QScrollArea(cadre);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->viewport()->setAutoFillBackground(false);
        column_ = new QWidget;
        column_->setAutoFillBackground(false);
        auto *col = new QVBoxLayout(column_);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        col->addSpacing(bar_->preferredHeight());
        // Each centred block sits in a holder whose side margins do the centring.
        auto centre = [this, col](QWidget *w, QMargins base) {
            auto *holder = new QWidget;
            auto *l = new QVBoxLayout(holder);
            l->setContentsMargins(base);
            l->addWidget(w);
            col->addWidget(holder);
            centres_.push_back({holder, base});
        };
        if (bandeauProjetGele()) {
            banner_ = bandeauProjetGele()(this);
            if (banner_)
                centre(banner_, QMargins(16, 4, 16, 14));
        }
        for (QWidget *s : o_.sections)
            centre(s, QMargins());
        col->addStretch(1);
        if (!o_.fixed) {
            spacer_ = new QWidget;
            spacer_->setFixedHeight(static_cast<int>(margeBas(this)));
            col->addWidget(spacer_);
        }
        scroll_->setWidget(column_);
        column_->setAutoFillBackground(false);
        if (o_.fixed) {
            scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll_->verticalScrollBar()->setEnabled(false);
            bar_->setGlassAlways(true);
        } else {
            bar_->suivre(scroll_, o_.compact ? kCompactSeuil : 0);
        }
        bar_->setTitleAlways(!o_.compact || o_.compactTitleAlways);
    }
    if (o_.bottomBar)
        o_.bottomBar->setParent(cadre);
    if (o_.floatingButton)
        o_.floatingButton->setParent(cadre);
    bar_->raise();
    if (o_.floatingButton)
        o_.floatingButton->raise();

    cadre->onResize = [this, cadre]() {
        const int w = cadre->width(), h = cadre->height();
        const int bottomH = o_.bottomBar ? o_.bottomBar->sizeHint().height() : 0;
        bar_->setGeometry(0, 0, w, bar_->preferredHeight());
        if (o_.body)
            o_.body->setGeometry(0, bar_->preferredHeight(), w,
                                 h - bar_->preferredHeight() - bottomH);
        if (scroll_)
            scroll_->setGeometry(0, 0, w, h - bottomH);
        if (o_.bottomBar)
            o_.bottomBar->setGeometry(0, h - bottomH, w, bottomH);
        if (o_.floatingButton) {
            const QSize s = o_.floatingButton->sizeHint();
            o_.floatingButton->setGeometry(w - s.width() - 16, h - bottomH - s.height() - 16,
                                           s.width(), s.height());
        }
        centrer();
    };
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { update(); });
    VisiteGuidee::poser(this, o_.tourId);
}

void BrivoPage::centrer()
{
    if (!column_)
        return;
    // The scroll area's own width (its viewport may not be laid out yet), less its scroll bar.
    const QScrollBar *vbar = scroll_->verticalScrollBar();
    const int available = scroll_->width() - (vbar->isVisibleTo(scroll_) ? vbar->width() : 0);
    const double side = centrage(available, o_.maxWidth);
    const int inset = static_cast<int>(std::floor(side));
    // The bar and the bottom margin span the width; only the content is inset.
    for (const auto &[holder, base] : centres_)
        holder->layout()->setContentsMargins(base.left() + inset, base.top(), base.right() + inset,
                                             base.bottom());
    if (spacer_)
        spacer_->setFixedHeight(static_cast<int>(margeBas(this)));
}

int BrivoPage::retraitContenu() const
{
    if (centres_.empty())
        return 0;
    return centres_.back().first->layout()->contentsMargins().left()
           - centres_.back().second.left();
}

void BrivoPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    centrer();
}

void BrivoPage::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.fillRect(rect(), QColor(o_.body && o_.backgroundColor ? *o_.backgroundColor : t.bg));
}

}  // namespace brivo
