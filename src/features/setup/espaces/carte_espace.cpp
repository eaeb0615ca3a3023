#include "features/setup/espaces/carte_espace.h"

#include "core/workspaces/workspace_controller.h"
#include "design/components/brivo_avatar.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_list_row.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace brivo::setup {

namespace {

// The three-line handle: dragging it vertically moves the card.
class Poignee final : public QWidget {
public:
    Poignee(const QString &nom, std::function<void(int dy)> lacher, QWidget *parent = nullptr)
        : QWidget(parent), lacher_(std::move(lacher))
    {
        setFixedSize(36, 44);
        setCursor(Qt::OpenHandCursor);
        setAccessibleName(QStringLiteral("Déplacer ") + nom);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        for (int i = 0; i < 3; ++i)
            p.fillRect(QRectF(11, 16 + 6 * i, 14, 1.5), t.text3.qcolor());
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        depart_ = e->globalPosition().y();
        setCursor(Qt::ClosedHandCursor);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        setCursor(Qt::OpenHandCursor);
        if (lacher_)
            lacher_(int(e->globalPosition().y() - depart_));
    }

private:
    std::function<void(int)> lacher_;
    double depart_ = 0;
};

}  // namespace

QString CarteEspace::sousTitre(const SavedServer &serveur, const std::optional<QDateTime> &utilise)
{
    const QString h = QUrl(serveur.url).host();
    QString s = h.isEmpty() ? serveur.url : h;
    if (utilise)
        s += QStringLiteral(" · ") + utilise->toString(QStringLiteral("dd/MM/yyyy"));
    return s;
}

QList<ChoixProjet> CarteEspace::projetsDe(const ResumeEspace &resume)
{
    QList<ChoixProjet> l;
    if (!resume.aDesProjets())
        return l;
    if (resume.canRoot)
        l.append({std::nullopt, WorkspaceController::nomGroupeOuDefaut(resume.nomGroupe)});
    for (const Workspace &w : resume.projets)
        l.append({w.id, w.name});
    return l;
}

CarteEspace::CarteEspace(Options options, QWidget *parent) : QWidget(parent), o_(std::move(options))
{
    setObjectName(QStringLiteral("carte-") + o_.serveur.id);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(o_.serveur.name);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(4, 4, 4, 4);
    col->setSpacing(0);
    if (o_.poignee)
        poignee_ = new Poignee(o_.serveur.name, o_.glisser);
    QString trailing;
    if (o_.resume && o_.resume->nonLus > 0)
        trailing = QString::number(o_.resume->nonLus);
    const SavedServer s = o_.serveur;
    ligne_ = new BrivoListRow(
        {.leading = new BrivoAvatar({.name = s.name,
                                     .photoUrl = s.logoUrl.value_or(QString()),
                                     .size = 40,
                                     .square = true,
                                     .color = BrivoTokens::moduleColor(s.primaryColor)}),
         .title = s.name,
         .subtitle = sousTitre(s, o_.utilise),
         .trailingText = trailing,
         .trailing = poignee_,
         .onTap =
             [this]() {
                 if (o_.ouvrir)
                     o_.ouvrir(std::nullopt);
             },
         .onLongPress = o_.menu,
         .bold = o_.courant});
    col->addWidget(ligne_);
    if (o_.resume) {
        choix_ = projetsDe(*o_.resume);
        if (!choix_.isEmpty()) {
            auto *rangee = new QWidget;
            auto *h = new QHBoxLayout(rangee);
            h->setContentsMargins(64, 0, 12, 10);
            h->setSpacing(6);
            for (const ChoixProjet &c : std::as_const(choix_)) {
                auto *puce = new BrivoButton({.label = c.nom,
                                              .variant = BrivoButtonVariant::Secondary,
                                              .size = BrivoButtonSize::Sm},
                                             [this, c]() {
                                                 if (o_.ouvrir)
                                                     o_.ouvrir(c);
                                             });
                puces_.append(puce);
                h->addWidget(puce);
            }
            h->addStretch(1);
            col->addWidget(rangee);
        }
    }
}

void CarteEspace::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focus = hasFocus();
    p.setPen(QPen(focus ? t.brand.qcolor() : t.line.qcolor(), focus ? 2.0 : t.hairline()));
    p.setBrush(t.surface.qcolor());
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
}

void CarteEspace::keyPressEvent(QKeyEvent *event)
{
    const bool alt = event->modifiers() & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (alt && o_.poignee && o_.deplacer) {
            o_.deplacer(event->key() == Qt::Key_Up ? -1 : 1);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (o_.ouvrir) {
            o_.ouvrir(std::nullopt);
            return;
        }
        break;
    case Qt::Key_Menu:
        if (o_.menu) {
            o_.menu();
            return;
        }
        break;
    case Qt::Key_F10:
        if ((event->modifiers() & Qt::ShiftModifier) && o_.menu) {
            o_.menu();
            return;
        }
        break;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

void CarteEspace::contextMenuEvent(QContextMenuEvent *event)
{
    if (o_.menu)
        o_.menu();
    event->accept();
}

void CarteEspace::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void CarteEspace::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace brivo::setup
