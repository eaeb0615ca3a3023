#include "design/components/brivo_workspace_switcher.h"

#include "design/components/brivo_glyph_view.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_pressable.h"
#include "design/components/brivo_select.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace brivo {

namespace {

// An office building with its windows cut out.
const QString kImmeuble = QStringLiteral(
    "M4 21V4.5A1.5 1.5 0 0 1 5.5 3h8A1.5 1.5 0 0 1 15 4.5V9h3.5A1.5 1.5 0 0 1 20 10.5V21h1v1.8H3"
    "V21zM6.8 6v1.8h2V6zM10.8 6v1.8h2V6zM6.8 10v1.8h2V10zM10.8 10v1.8h2V10zM16 12v1.8h2V12zM6.8 "
    "14v1.8h2V14zM10.8 14v1.8h2V14zM16 16v1.8h2V16zM9 21h3v-3H9z");

BrivoWorkspaceSwitcher::Selecteur &selecteur()
{
    static BrivoWorkspaceSwitcher::Selecteur hook;
    return hook;
}

BrivoWorkspaceModel &modele() { return BrivoWorkspaceModel::instance(); }

const BrivoProjets &projets() { return modele().projets(); }

// Calls fn whenever the workspaces, the active server or the saved servers change.
void suivre(QWidget *owner, std::function<void()> fn)
{
    QObject::connect(&modele(), &BrivoWorkspaceModel::changed, owner, fn);
}

// The space shown beside the project: the active server, only with two servers or more.
std::optional<SavedServer> espaceAffiche()
{
    const EspacesAppareilVue v = BrivoWorkspaceSwitcher::espaces();
    if (v.serveurs.size() < 2)
        return std::nullopt;
    return v.actif;
}

// The initials square, or the logo covering it once loaded.
void peindrePastille(QPainter &p, const QRectF &r, const QString &letters, const BrivoColor &fill,
                     double radiusFactor, double sizeFactor, const BrivoTokens &t,
                     const QImage &logo)
{
    p.setRenderHint(QPainter::Antialiasing);
    if (!logo.isNull()) {
        QPainterPath forme;
        forme.addRoundedRect(r, r.width() * radiusFactor, r.width() * radiusFactor);
        peindreCouverture(p, forme, logo);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill.qcolor());
    const double radius = r.width() * radiusFactor;
    p.drawRoundedRect(r, radius, radius);
    BrivoTextStyle s = BrivoType(t).body(inkOn(fill), sizeFactor, 800, 1.0);
    p.setFont(s.font());
    p.setPen(s.color.qcolor());
    p.drawText(r, Qt::AlignCenter, letters.isEmpty() ? QStringLiteral("•") : letters);
}

QWidget *marqueProjet(double glyphSize, double badgeSize, bool filledBox)
{
    const BrivoProjets &p = projets();
    const std::optional<BrivoProjet> &current = p.courant;
    if (p.racine || !current) {
        auto *glyph = new BrivoGlyphView(GlyphePath{kImmeuble}, glyphSize,
                                         [](const BrivoTokens &t) { return t.brandText; });
        if (filledBox)
            glyph->setBox(badgeSize);
        return glyph;
    }
    return new BrivoWorkspacePastille(current->initials, current->color, current->logoUrl,
                                      badgeSize);
}

// Drops the previous content of a switcher or pill; false when nothing is to be shown (the
// widget then takes no space).
bool vider(QWidget *owner, BrivoPressable *&pressable)
{
    delete pressable;
    pressable = nullptr;
    if (!BrivoWorkspaceSwitcher::visible()) {
        owner->setFixedSize(0, 0);
        return false;
    }
    owner->setMinimumSize(0, 0);
    owner->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return true;
}

class Coque final : public QWidget {
public:
    Coque(double radius, bool filled) : radius_(radius), filled_(filled) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!filled_)
            return;
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.line.qcolor(), t.hairline()));
        p.setBrush(t.fill.qcolor());
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = std::min(radius_, r.height() / 2);
        p.drawRoundedRect(r, radius, radius);
    }

private:
    double radius_;
    bool filled_;
};

}  // namespace

BrivoWorkspacePastille::BrivoWorkspacePastille(QString letters, std::optional<QString> color,
                                               std::optional<QString> logo, double size,
                                               QWidget *parent)
    : QWidget(parent), letters_(std::move(letters)), color_(std::move(color)), size_(size)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    logo_.demander(this, modele().adresseLogo(logo));
}

BrivoColor BrivoWorkspacePastille::couleur() const
{
    return parseHex(color_).value_or(BrivoTokens::of(this).brand);
}

QString BrivoWorkspacePastille::lettres() const
{
    return letters_.isEmpty() ? QStringLiteral("•") : letters_;
}

QSize BrivoWorkspacePastille::sizeHint() const
{
    const int side = int(std::ceil(size_));
    return {side, side};
}

void BrivoWorkspacePastille::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    peindrePastille(p, QRectF(0, 0, size_, size_), letters_, couleur(), 0.3, size_ / 26 * 0.68,
                    BrivoTokens::of(this), logo_.image());
}

BrivoEspaceLogo::BrivoEspaceLogo(QString name, std::optional<QString> logo,
                                 std::optional<QString> color, double size, QWidget *parent)
    : QWidget(parent), name_(std::move(name)), color_(std::move(color)), size_(size)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    logo_.demander(this, logo.value_or(QString()));  // used as given, never joined to the server
}

QString BrivoEspaceLogo::initiales(const QString &name)
{
    const QStringList words =
        name.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("•");
    QString out = words[0].left(1);
    if (words.size() > 1)
        out += words[1].left(1);
    return out.toUpper();
}

QSize BrivoEspaceLogo::sizeHint() const
{
    const int side = int(std::ceil(size_));
    return {side, side};
}

void BrivoEspaceLogo::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    peindrePastille(p, QRectF(0, 0, size_, size_), initiales(name_),
                    parseHex(color_).value_or(t.brand), 0.28, size_ / 26 * 0.62, t, logo_.image());
}

QString PastilleProjet::initiales(const ProjetObjet &badge)
{
    if (!badge.initials.isEmpty())
        return badge.initials;
    const QStringList words =
        badge.name.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QString out;
    for (int i = 0; i < std::min<qsizetype>(2, words.size()); ++i)
        out += words[i].left(1);
    return out.toUpper();
}

PastilleProjet::PastilleProjet(ProjetObjet badge, bool showName, double size, QWidget *parent)
    : QWidget(parent)
{
    const BrivoTokens t = BrivoTokens::of(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    // The object's colour counts only when it belongs to a project.
    std::optional<QString> color;
    if (badge.id && !badge.color.isEmpty())
        color = badge.color;
    std::optional<QString> logo;
    if (!badge.logo_url.isEmpty())
        logo = badge.logo_url;
    row->addWidget(new BrivoWorkspacePastille(initiales(badge), color, logo, size));
    if (showName)
        row->addWidget(new BrivoTextLabel(badge.name, BrivoType(t).body(t.text2, 0.74, 600)), 1);
    setAccessibleName(badge.id ? QStringLiteral("Projet ") + badge.name : badge.name);
}

BrivoWorkspaceSwitcher::BrivoWorkspaceSwitcher(bool large, QWidget *parent)
    : QWidget(parent), large_(large)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    suivre(this, [this]() { rebuild(); });
    rebuild();
}

// Shown under other tokens than at construction (a dark panel): drawn again with them.
void BrivoWorkspaceSwitcher::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    rebuild();
}

void BrivoSocietePastille::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    rebuild();
}

bool BrivoWorkspaceSwitcher::visible()
{
    return !projets().liste.isEmpty() || espaces().serveurs.size() >= 2;
}

QString BrivoWorkspaceSwitcher::libelle()
{
    const BrivoProjets &p = projets();
    const EspacesAppareilVue v = espaces();
    if (p.liste.isEmpty() && v.actif)
        return v.actif->name;
    return p.libelle;
}

QString BrivoWorkspaceSwitcher::libelleAccessible(bool large)
{
    const BrivoProjets &p = projets();
    const std::optional<SavedServer> espace = espaceAffiche();
    if (!espace) {
        return large ? QStringLiteral("Projet ") + p.libelle + QStringLiteral(". Changer de projet")
                     : QStringLiteral("Changer de projet");
    }
    QString text = QStringLiteral("Espace ") + espace->name;
    if (!p.liste.isEmpty())
        text += QStringLiteral(", projet ") + p.libelle;
    return text + QStringLiteral(". Changer d’espace ou de projet");
}

void BrivoWorkspaceSwitcher::rebuild()
{
    if (!vider(this, pressable_))
        return;
    const BrivoTokens t = BrivoTokens::of(this);
    const bool workspaces = !projets().liste.isEmpty();
    const std::optional<SavedServer> espace = espaceAffiche();
    auto *coque = new Coque(14, !large_);
    auto *row = new QHBoxLayout(coque);
    row->setSpacing(0);
    if (large_) {
        coque->setMinimumHeight(44);
        row->setContentsMargins(0, 0, 0, 0);
        if (workspaces)
            row->addWidget(marqueProjet(28, 32, false));
        else if (espace)
            row->addWidget(
                new BrivoEspaceLogo(espace->name, espace->logoUrl, espace->primaryColor, 32));
        row->addSpacing(10);
        BrivoTextStyle s = BrivoTexte(t).headline();
        s.weight = 600;
        s.color = t.text;
        row->addWidget(new BrivoTextLabel(libelle(), s), 1);
        row->addSpacing(4);
        row->addWidget(new BrivoGlyphView(GlyphePath{glyphe::chevronBas()}, 16,
                                          [](const BrivoTokens &k) { return k.text; }));
    } else {
        coque->setFixedHeight(36);
        row->setContentsMargins(5, 0, 10, 0);
        if (espace) {
            row->addWidget(
                new BrivoEspaceLogo(espace->name, espace->logoUrl, espace->primaryColor, 26));
            if (workspaces)
                row->addSpacing(4);
        }
        if (workspaces)
            row->addWidget(marqueProjet(20, 26, false));
        row->addSpacing(7);
        auto *label = new BrivoTextLabel(libelle(), BrivoType(t).body(t.text, 0.82, 600));
        label->setMaximumWidth(140);
        row->addWidget(label);
        row->addWidget(new BrivoGlyphView(GlyphePath{glyphe::chevronBas()}, 18,
                                          [](const BrivoTokens &k) { return k.text3; }));
    }
    BrivoPressable::Options o;
    o.label = libelleAccessible(large_);
    o.radius = 10;
    o.pressedScale = 0.97;
    QPointer<BrivoWorkspaceSwitcher> self(this);
    o.onTap = [self]() {
        if (self)
            launch(self, ouvrir(self));
    };
    pressable_ = new BrivoPressable(coque, o);
    layout()->addWidget(pressable_);
}

void BrivoWorkspaceSwitcher::setSelecteur(Selecteur s) { selecteur() = std::move(s); }

void BrivoWorkspaceSwitcher::setEspaces(std::function<EspacesAppareilVue()> source)
{
    modele().setEspaces(std::move(source));
}

EspacesAppareilVue BrivoWorkspaceSwitcher::espaces() { return modele().espaces(); }

void BrivoWorkspaceSwitcher::espacesModifies() { modele().espacesModifies(); }

QCoro::Task<void> BrivoWorkspaceSwitcher::ouvrir(QWidget *context)
{
    if (selecteur()) {
        Selecteur hook = selecteur();
        co_await hook(context);
        co_return;
    }
    QPointer<QWidget> ctx(context);
    std::function<QWidget *(BrivoSheet &)> builder = [](BrivoSheet &sheet) -> QWidget * {
        const BrivoProjets &c = projets();
        auto *list = new QWidget;
        auto *column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        QPointer<BrivoSheet> s(&sheet);
        auto check = []() {
            return new BrivoGlyphView(GlyphePath{glyphe::coche()}, 18,
                                      [](const BrivoTokens &t) { return t.brand; });
        };
        if (c.peutRacine) {
            BrivoListRow::Options row;
            row.leading = new BrivoGlyphView(GlyphePath{kImmeuble}, 22,
                                             [](const BrivoTokens &t) { return t.brandText; });
            row.title = c.nomGroupe;
            row.subtitle = QStringLiteral("Vue consolidée de tous les projets");
            row.selected = c.racine;
            if (row.selected)
                row.trailing = check();
            row.onTap = [s]() {
                if (s)
                    s->close(QStringLiteral("root"));
            };
            column->addWidget(new BrivoListRow(row));
        }
        for (const BrivoProjet &w : c.liste) {
            BrivoListRow::Options row;
            row.leading = new BrivoWorkspacePastille(w.initials, w.color, w.logoUrl, 32);
            row.title = w.name;
            row.selected = !c.racine && c.courantId == w.id;
            if (row.selected)
                row.trailing = check();
            const qlonglong id = w.id;
            row.onTap = [s, id]() {
                if (s)
                    s->close(id);
            };
            column->addWidget(new BrivoListRow(row));
        }
        return list;
    };
    BrivoSheetOptions options;
    options.title = QStringLiteral("Projet");
    options.subtitle = QStringLiteral("Ce que tu vois et crées suit le projet choisi.");
    options.icon = QStringLiteral("saas_tenant");
    const QVariant chosen =
        co_await showBrivoSheet(context, std::move(builder), std::move(options));
    if (!chosen.isValid())
        co_return;
    std::optional<std::int64_t> target;
    if (chosen.toString() != QStringLiteral("root"))
        target = chosen.toLongLong();
    // Already there: the selected workspace, or the company level while at it.
    const BrivoProjets &p = projets();
    const bool deja = target ? (!p.racine && p.courantId == target) : p.racine;
    if (deja)
        co_return;
    co_await modele().choisir(target);
    if (ctx)
        BrivoToast::success(ctx, QStringLiteral("Tu travailles maintenant dans ")
                                     + projets().libelle + QStringLiteral("."));
}

BrivoSocietePastille::BrivoSocietePastille(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignLeft);
    suivre(this, [this]() { rebuild(); });
    rebuild();
}

QString BrivoSocietePastille::libelleAccessible()
{
    const BrivoProjets &p = projets();
    const std::optional<SavedServer> espace = espaceAffiche();
    if (!espace) {
        return (p.racine ? QStringLiteral("Entreprise") : QStringLiteral("Projet"))
               + QStringLiteral(" : ") + p.libelle
               + QStringLiteral(". Toucher pour changer de projet.");
    }
    QString text = QStringLiteral("Espace ") + espace->name;
    if (!p.liste.isEmpty())
        text += QStringLiteral(", ")
                + (p.racine ? QStringLiteral("entreprise") : QStringLiteral("projet"))
                + QStringLiteral(" ") + p.libelle;
    return text + QStringLiteral(". Toucher pour changer d’espace ou de projet.");
}

void BrivoSocietePastille::rebuild()
{
    if (!vider(this, pressable_))
        return;
    const BrivoTokens t = BrivoTokens::of(this);
    const bool workspaces = !projets().liste.isEmpty();
    const std::optional<SavedServer> espace = espaceAffiche();
    auto *coque = new Coque(99, true);
    auto *row = new QHBoxLayout(coque);
    row->setContentsMargins(4, 3, 10, 3);
    row->setSpacing(0);
    if (espace) {
        row->addWidget(
            new BrivoEspaceLogo(espace->name, espace->logoUrl, espace->primaryColor, 22));
        if (workspaces)
            row->addSpacing(3);
    }
    if (workspaces)
        row->addWidget(marqueProjet(15, 22, true));
    row->addSpacing(6);
    auto *label =
        new BrivoTextLabel(BrivoWorkspaceSwitcher::libelle(), BrivoType(t).body(t.text, 0.78, 600));
    label->setMaximumWidth(espace && workspaces ? 64 : 88);
    row->addWidget(label);
    row->addSpacing(4);
    row->addWidget(new BrivoGlyphView(GlyphePath{glyphe::chevronBas()}, 12,
                                      [](const BrivoTokens &k) { return k.text3; }));
    auto *hit = new QWidget;
    auto *centre = new QVBoxLayout(hit);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(coque, 0, Qt::AlignVCenter | Qt::AlignLeft);
    hit->setMinimumHeight(44);
    BrivoPressable::Options o;
    o.label = libelleAccessible();
    o.radius = 10;
    QPointer<BrivoSocietePastille> self(this);
    o.onTap = [self]() {
        if (self)
            launch(self, BrivoWorkspaceSwitcher::ouvrir(self));
    };
    pressable_ = new BrivoPressable(hit, o);
    layout()->addWidget(pressable_);
}

bool ChoixProjetChamp::aPoser()
{
    const BrivoProjets &p = projets();
    return !p.liste.isEmpty() && p.racine;
}

std::optional<Json> ChoixProjetChamp::poste(std::optional<std::int64_t> value)
{
    if (!aPoser())
        return std::nullopt;
    if (value)
        return Json(*value);
    return Json("entreprise");
}

ChoixProjetChamp::ChoixProjetChamp(std::optional<std::int64_t> value,
                                   std::function<void(std::optional<std::int64_t>)> onChanged,
                                   QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!aPoser()) {
        setFixedSize(0, 0);
        return;
    }
    BrivoSelect::Options o;
    o.label = QStringLiteral("Pour quel projet ?");
    o.value = Json(value.value_or(0));
    o.options.push_back({Json(0), QStringLiteral("L’Entreprise"), {}, {}});
    for (const BrivoProjet &w : projets().liste) {
        BrivoOption option;
        option.value = Json(w.id);
        option.label = w.name;
        option.leading = [w]() -> QWidget * {
            return new BrivoWorkspacePastille(w.initials, w.color, w.logoUrl, 22);
        };
        o.options.push_back(std::move(option));
    }
    o.onChanged = [onChanged](const Json &v) {
        const std::int64_t id = v.is_number_integer() ? v.get<std::int64_t>() : 0;
        if (onChanged)
            onChanged(id == 0 ? std::nullopt : std::optional<std::int64_t>(id));
    };
    layout->addWidget(new BrivoSelect(o));
}

}  // namespace brivo
