#include "app/routeur/coque_onglets.h"

#include "app/routeur/coque_navigation.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_page.h"
#include "design/mac/brivo_mac_chrome.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace brivo {

namespace {

constexpr int kLargeurBarre = 232;
constexpr int kHauteurEntree = 38;
const QStringList kIcones = {QStringLiteral("dashboard"), QStringLiteral("chat"), QString(),
                             QStringLiteral("app_store")};

// One tab of the sidebar: icon and label, highlighted when selected.
class EntreeOnglet final : public QWidget {
public:
    EntreeOnglet(QString libelle, QString icone, std::function<void()> onClic, QWidget *parent)
        : QWidget(parent),
          libelle_(std::move(libelle)),
          icone_(std::move(icone)),
          onClic_(std::move(onClic))
    {
        setFixedHeight(kHauteurEntree);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(libelle_);
    }
    void setChoisi(bool choisi)
    {
        choisi_ = choisi;
        update();
    }
    [[nodiscard]] bool choisi() const { return choisi_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0, 2, 0, -2);
        if (choisi_ || underMouse()) {
            QPainterPath path;
            path.addRoundedRect(box, 9, 9);
            p.fillPath(path, (choisi_ ? t.brandTint : t.fill).qcolor());
        }
        const BrivoColor encre = choisi_ ? t.brandText : t.text2;
        const QRectF icone(12, (height() - 18) / 2.0, 18, 18);
        if (icone_.isEmpty()) {
            // The magnifier of the search tab.
            QPen pen(encre.qcolor(), 1.9);
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            p.drawEllipse(QRectF(icone.left() + 2, icone.top() + 2, 11, 11));
            p.drawLine(QPointF(icone.left() + 11.6, icone.top() + 11.6),
                       QPointF(icone.right() - 1.5, icone.bottom() - 1.5));
        } else {
            BrivoIcon::paint(p, icone, icone_, encre);
        }
        BrivoTextStyle style = BrivoType(t).body(encre, 1.0, choisi_ ? 600 : 500);
        p.setFont(style.font());
        p.setPen(encre.qcolor());
        p.drawText(QRectF(40, 0, width() - 48, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   libelle_);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            onClic_();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return)
            onClic_();
        else
            QWidget::keyPressEvent(e);
    }

private:
    QString libelle_, icone_;
    std::function<void()> onClic_;
    bool choisi_ = false;
};

class BarreLaterale final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.fillRect(rect(), t.surface.qcolor());
        p.fillRect(QRectF(width() - t.hairline(), 0, t.hairline(), height()), t.line.qcolor());
        p.setRenderHint(QPainter::Antialiasing);
        // Brand mark and name at the top.
        const QRectF mark(20, 22, 22, 22);
        QRadialGradient g(mark.center() - QPointF(3, 3), 14);
        g.setColorAt(0, QColor::fromRgb(0xA9, 0xDC, 0xFF));
        g.setColorAt(0.5, QColor::fromRgb(0xCB, 0xB9, 0xFF));
        g.setColorAt(1, t.brand.qcolor());
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(mark);
        const BrivoTextStyle nom = BrivoTexte(t).headline();
        p.setFont(nom.font());
        p.setPen(t.text.qcolor());
        p.drawText(QRectF(52, 18, width() - 60, 30), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Brivo DAV"));
    }
};

}  // namespace

BarreOnglets creerBarreOnglets(const QStringList &libelles, std::function<void(int)> onChoisir)
{
    auto *barre = new BarreLaterale;
    barre->setObjectName(QStringLiteral("barre-onglets"));
    barre->setFixedWidth(kLargeurBarre);
    auto *col = new QVBoxLayout(barre);
    col->setContentsMargins(10, 64, 10, 16);
    col->setSpacing(2);
    auto entrees = std::make_shared<std::vector<EntreeOnglet *>>();
    for (qsizetype i = 0; i < libelles.size(); ++i) {
        const int index = int(i);
        auto *e = new EntreeOnglet(
            libelles[i], kIcones.value(i), [onChoisir, index]() { onChoisir(index); }, barre);
        e->setObjectName(QStringLiteral("onglet-%1").arg(index));
        entrees->push_back(e);
        col->addWidget(e);
    }
    col->addStretch(1);
    QPointer<QWidget> garde(barre);
    return BarreOnglets{barre, [garde, entrees](int index) {
                            if (!garde)
                                return;
                            for (std::size_t i = 0; i < entrees->size(); ++i)
                                (*entrees)[i]->setChoisi(int(i) == index);
                        }};
}

CoqueOnglets::CoqueOnglets(CoqueNavigation *coque, QWidget *parent) : QWidget(parent), coque_(coque)
{
    setObjectName(QStringLiteral("coque-onglets"));
    QPointer<CoqueNavigation> garde(coque);
    barre_ = creerBarreOnglets(kLibelles, [garde](int index) {
        if (garde)
            garde->allerBranche(index);
    });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(barre_.widget);
    // The pages of the tabs sit beside the sidebar, above no bottom chrome.
    row->addWidget(new MacSidebarEtat(new ShellChrome(coque->pile(), 0), true), 1);
    barre_.selectionner(coque->index());
    const auto selectionner = barre_.selectionner;
    connect(coque, &CoqueNavigation::indexChanged, this,
            [selectionner](int index) { selectionner(index); });
}

}  // namespace brivo
