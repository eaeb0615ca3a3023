#include "features/setup/arrivee/activation_vues.h"

#include "core/crypto/recovery_phrase.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace brivo::setup {

FriseEtapes::FriseEtapes(int n, QWidget *parent) : QWidget(parent), n_(n)
{
    setFixedHeight(4);
    static const QString noms[] = {QStringLiteral("Mot de passe"),
                                   QStringLiteral("Protection des fichiers"),
                                   QStringLiteral("Code de secours")};
    setAccessibleName(QStringLiteral("Étape %1 sur 3 : ").arg(n) + noms[std::clamp(n, 1, 3) - 1]);
}

void FriseEtapes::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double w = (width() - 12) / 3.0;
    for (int i = 0; i < 3; ++i) {
        p.setBrush(QColor(i < n_ ? t.brand : t.line));
        p.drawRoundedRect(QRectF(i * (w + 6), 0, w, 4), 2, 2);
    }
}

LigneSecurite::LigneSecurite(const QString &icone, const QString &gras, const QString &suite,
                             QWidget *parent)
    : QWidget(parent)
{
    const BrivoTokens t = BrivoTokens::of(this);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    // The row's mark: a brand disc (the design system has no key, padlock or flag artwork).
    auto *marque = new BrivoSymbol(BrivoSymbole::CheckCercle, 20, t.brand);
    marque->setAccessibleName(icone);
    h->addWidget(marque, 0, Qt::AlignTop);
    auto *l = new QLabel(QStringLiteral("<b>") + gras.toHtmlEscaped() + QStringLiteral("</b> — ")
                         + suite.toHtmlEscaped());
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    l->setWordWrap(true);
    l->setTextFormat(Qt::RichText);
    l->setFont(BrivoType(t).body().font());
    h->addWidget(l, 1);
}

CarteChoix::CarteChoix(const QString &titre, const QString &texte, const QString &badge,
                       bool choisie, std::function<void()> choisir, QWidget *parent)
    : QWidget(parent), choisie_(choisie), choisir_(std::move(choisir))
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(titre);
    setAccessibleDescription(choisie ? QStringLiteral("choisi") : QStringLiteral("non choisi"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(48, 14, 14, 14);
    auto *col = new QVBoxLayout;
    col->setSpacing(4);
    auto *haut = new QHBoxLayout;
    haut->addWidget(new BrivoTextLabel(titre, type.body(t.text, 1.0, 700), 2), 1);
    if (!badge.isEmpty()) {
        auto *b = new BrivoTextLabel(badge, type.body(t.success, 0.78, 700), 1);
        haut->addWidget(b);
    }
    col->addLayout(haut);
    col->addWidget(new BrivoTextLabel(texte, type.body(t.text2, 0.9), 4));
    h->addLayout(col, 1);
}

void CarteChoix::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(QColor(choisie_ ? t.brand : t.line), choisie_ ? 1.6 : t.hairline()));
    p.setBrush(QColor(choisie_ ? t.brandWash : t.surface));
    p.drawRoundedRect(r, 14, 14);
    const QRectF marque(16, 16, 22, 22);
    if (choisie_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(t.brand));
        p.drawEllipse(marque);
        p.setBrush(QColor(t.onBrand));
        p.drawEllipse(marque.adjusted(7, 7, -7, -7));
    } else {
        p.setPen(QPen(QColor(t.text3), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(marque.adjusted(1, 1, -1, -1));
    }
}

void CarteChoix::mouseReleaseEvent(QMouseEvent *)
{
    if (choisir_)
        choisir_();
}

void CarteChoix::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && choisir_)
        choisir_();
    else
        QWidget::keyPressEvent(event);
}

EncartInfo::EncartInfo(const QString &titre, const QStringList &paragraphes, QWidget *parent)
    : QWidget(parent)
{
    const BrivoTokens t = BrivoTokens::of(this);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 14);
    // One wrapped label: its height follows its width in any layout.
    QString html = QStringLiteral("<p style=\"margin-bottom:6px\"><b>") + titre.toHtmlEscaped()
                   + QStringLiteral("</b></p>");
    for (const QString &p : paragraphes)
        html += QStringLiteral("<p style=\"margin-top:4px\">") + p.toHtmlEscaped()
                + QStringLiteral("</p>");
    auto *l = new QLabel(html);
    l->setTextFormat(Qt::RichText);
    l->setWordWrap(true);
    l->setFont(BrivoType(t).body(t.text2, 0.88).font());
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, t.text2);
    l->setPalette(pal);
    col->addWidget(l);
}

void EncartInfo::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(t.brandWash));
    p.drawRoundedRect(QRectF(rect()), 14, 14);
}

GrilleSecours::GrilleSecours(const QStringList &code, QWidget *parent) : QWidget(parent)
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    setAccessibleName(QStringLiteral("Code de secours : ") + sequenceLisible(code));
    auto *g = new QGridLayout(this);
    g->setContentsMargins(14, 14, 14, 14);
    g->setSpacing(8);
    for (int i = 0; i < code.size(); ++i) {
        auto *tuile = new QWidget;
        tuile->setObjectName(QStringLiteral("TuileSecours"));
        auto *col = new QVBoxLayout(tuile);
        col->setContentsMargins(4, 6, 4, 6);
        col->setSpacing(2);
        BrivoTextStyle grand = type.body(t.text);
        grand.size = 26;
        auto *e = new BrivoTextLabel(code[i], grand, 1);
        e->setAlignment(Qt::AlignHCenter);
        auto *n = new BrivoTextLabel(QString::number(i + 1), type.body(t.text3, 0.72, 600), 1);
        n->setAlignment(Qt::AlignHCenter);
        col->addWidget(e);
        col->addWidget(n);
        g->addWidget(tuile, i / 5, i % 5);
    }
}

void GrilleSecours::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(t.line), t.hairline()));
    p.setBrush(QColor(t.surface));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(t.fill));
    for (const QWidget *tuile : findChildren<QWidget *>(QStringLiteral("TuileSecours")))
        p.drawRoundedRect(QRectF(tuile->geometry()), 10, 10);
}

void enregistrerCodeSecours(QWidget *contexte, const QString &email, const QStringList &code)
{
    const QString texte = QStringLiteral("Code de secours Brivo DAV (") + email
                          + QStringLiteral(") :\n") + sequenceLisible(code) + QLatin1Char('\n');
    const QString dossier = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString chemin =
        QFileDialog::getSaveFileName(contexte, QStringLiteral("Code de secours Brivo DAV"),
                                     dossier + QStringLiteral("/Code de secours Brivo DAV.txt"),
                                     QStringLiteral("Texte (*.txt)"));
    if (chemin.isEmpty())
        return;
    QSaveFile f(chemin);
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly) || f.write(texte.toUtf8()) < 0 || !f.commit()) {
        BrivoToast::error(contexte, QStringLiteral("Le code n’a pas pu être enregistré."));
        return;
    }
    QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace brivo::setup
