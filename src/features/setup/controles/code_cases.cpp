#include "features/setup/controles/code_cases.h"

#include "core/liaison/lien_liaison.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace brivo::setup {

namespace {

// What a box lets in when typed or pasted: letters, digits, space and "-".
QString admis(const QString &texte)
{
    QString out;
    for (const QChar c : texte)
        if ((c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char(' ')
            || c == QLatin1Char('-'))
            out.append(c);
    return out;
}

}  // namespace

// --- controller ---

CodeCasesController::CodeCasesController(std::function<void(const QString &)> complet,
                                         QObject *parent)
    : QObject(parent), complet_(std::move(complet))
{
}

QString CodeCasesController::filtrer(const QString &texte)
{
    QString out;
    for (const QChar c : normaliserCode(texte))
        if (kAlphabet.contains(c))
            out.append(c);
    return out;
}

QString CodeCasesController::code() const
{
    QString c;
    for (const QString &t : textes_)
        c += t;
    return c.left(kCases);
}

void CodeCasesController::notifier()
{
    if (!libere_)
        emit change();
}

void CodeCasesController::focaliser(int index)
{
    focus_ = index;
    if (!libere_)
        emit focusDemande(index);
}

void CodeCasesController::caseModifiee(int index, const QString &nouveau)
{
    if (index < 0 || index >= kCases || libere_)
        return;
    QString t = filtrer(nouveau);
    if (t.size() >= 3) {
        remplir(t);
        return;
    }
    if (t.size() == 2)
        t = t.mid(1);
    textes_[std::size_t(index)] = t;
    if (!t.isEmpty() && index < kCases - 1)
        focaliser(index + 1);
    else if (t.isEmpty() && index > 0)
        focaliser(index - 1);
    erreur_ = false;
    notifier();
    if (code().size() == kCases && complet_)
        complet_(code());
}

void CodeCasesController::remplir(const QString &texte)
{
    const QString t = filtrer(texte);
    if (t.isEmpty() || libere_)
        return;
    for (int i = 0; i < kCases; ++i)
        textes_[std::size_t(i)] = i < t.size() ? QString(t.at(i)) : QString();
    focaliser(std::min<int>(int(t.size()), kCases - 1));
    erreur_ = false;
    notifier();
    if (t.size() >= kCases && complet_)
        complet_(code());
}

void CodeCasesController::retourArriere(int index)
{
    if (index < 1 || index >= kCases || !textes_[std::size_t(index)].isEmpty() || libere_)
        return;
    textes_[std::size_t(index - 1)].clear();
    focaliser(index - 1);
    notifier();
}

void CodeCasesController::vider()
{
    for (QString &t : textes_)
        t.clear();
    focaliser(0);
    notifier();
}

void CodeCasesController::setErreur(bool erreur)
{
    erreur_ = erreur;
    notifier();
}

void CodeCasesController::liberer()
{
    libere_ = true;
    complet_ = nullptr;
}

// --- layout ---

CodeCases::CodeCases(CodeCasesController *controleur, QWidget *parent)
    : QWidget(parent), controleur_(controleur)
{
    for (int i = 0; i < CodeCasesController::kCases; ++i)
        cases_[std::size_t(i)] = new CaseCode(i, controleur, this);
    setFocusProxy(cases_[0]);
    QSizePolicy p(QSizePolicy::Expanding, QSizePolicy::Fixed);
    p.setHeightForWidth(true);
    setSizePolicy(p);
    connect(controleur, &CodeCasesController::change, this, &CodeCases::synchroniser);
    connect(controleur, &CodeCasesController::focusDemande, this, [this](int index) {
        if (index >= 0 && index < CodeCasesController::kCases
            && cases_[std::size_t(index)]->isEnabled())
            cases_[std::size_t(index)]->setFocus(Qt::OtherFocusReason);
    });
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { update(); });
    synchroniser();
}

void CodeCases::setActif(bool actif)
{
    for (CaseCode *c : cases_)
        c->setEnabled(actif);
}

int CodeCases::rangs(int largeur) { return (largeur - 36 - 22) / 8 >= 34 ? 1 : 2; }

int CodeCases::largeurCase(int largeur)
{
    if (rangs(largeur) == 1)
        return std::clamp((largeur - 36 - 22) / 8, 34, 48);
    return std::clamp((largeur - 18) / 4, 34, 52);
}

int CodeCases::heightForWidth(int largeur) const
{
    return rangs(largeur) == 1 ? kHauteurCase : 2 * kHauteurCase + kEcartRangs;
}

QSize CodeCases::sizeHint() const { return {8 * 48 + 6 * kEcart + kSeparateur, kHauteurCase}; }
QSize CodeCases::minimumSizeHint() const { return {4 * 34 + 3 * kEcart, kHauteurCase}; }

void CodeCases::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    disposer();
}

void CodeCases::disposer()
{
    const int w = width();
    const int a = largeurCase(w);
    if (rangs(w) == 1) {
        const int total = 8 * a + 6 * kEcart + kSeparateur;
        int x = (w - total) / 2;
        for (int i = 0; i < 8; ++i) {
            if (i == 4) {
                separateur_ = QRect(x - kEcart, 0, kSeparateur, kHauteurCase);
                x += kSeparateur - kEcart;
            }
            cases_[std::size_t(i)]->setGeometry(x, 0, a, kHauteurCase);
            x += a + kEcart;
        }
    } else {
        separateur_ = QRect();
        const int total = 4 * a + 3 * kEcart;
        for (int i = 0; i < 8; ++i) {
            const int rang = i / 4;
            const int x = (w - total) / 2 + (i % 4) * (a + kEcart);
            cases_[std::size_t(i)]->setGeometry(x, rang * (kHauteurCase + kEcartRangs), a,
                                                kHauteurCase);
        }
    }
    updateGeometry();
}

void CodeCases::synchroniser()
{
    for (int i = 0; i < CodeCasesController::kCases; ++i) {
        cases_[std::size_t(i)]->setTexte(controleur_->texte(i));
        cases_[std::size_t(i)]->setErreur(controleur_->erreur());
    }
}

void CodeCases::paintEvent(QPaintEvent *)
{
    if (separateur_.isNull())
        return;
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    const BrivoTextStyle style = BrivoType(t).mono(t.text3, 1.1);
    p.setFont(style.font());
    p.setPen(QColor(style.color));
    p.drawText(separateur_, Qt::AlignCenter, QStringLiteral("–"));
}

// --- one box ---

CaseCode::CaseCode(int index, CodeCasesController *controleur, QWidget *parent)
    : QWidget(parent), index_(index), controleur_(controleur)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData
                        | Qt::ImhNoAutoUppercase);
    setAccessibleName(QStringLiteral("Caractère %1 sur 8").arg(index + 1));
    setCursor(Qt::IBeamCursor);
}

void CaseCode::setTexte(const QString &texte)
{
    if (texte_ != texte) {
        texte_ = texte;
        update();
    }
}

void CaseCode::setErreur(bool erreur)
{
    if (erreur_ != erreur) {
        erreur_ = erreur;
        update();
    }
}

void CaseCode::saisir(const QString &ajout)
{
    const QString filtre = admis(ajout);
    if (filtre.isEmpty())
        return;
    controleur_->caseModifiee(index_, texte_ + filtre);
}

void CaseCode::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        saisir(QApplication::clipboard()->text());
        return;
    }
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        if (texte_.isEmpty())
            controleur_->retourArriere(index_);
        else
            controleur_->caseModifiee(index_, QString());
        return;
    }
    if (event->key() == Qt::Key_Left && index_ > 0) {
        controleur_->focusDemande(index_ - 1);
        return;
    }
    if (event->key() == Qt::Key_Right && index_ < CodeCasesController::kCases - 1) {
        controleur_->focusDemande(index_ + 1);
        return;
    }
    const QString texte = event->text();
    if (!texte.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        && texte.at(0).isPrint()) {
        saisir(texte);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CaseCode::inputMethodEvent(QInputMethodEvent *event)
{
    saisir(event->commitString());
    event->accept();
}

void CaseCode::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void CaseCode::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void CaseCode::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focus = hasFocus();
    const bool plein = !texte_.isEmpty();
    QColor fond = plein ? QColor(t.dark() ? t.fill2 : t.brandWash) : QColor(t.fieldBg());
    QColor bord = plein ? QColor(t.line2) : QColor(t.fieldLine());
    double epaisseur = t.hairline();
    if (focus) {
        bord = t.brand;
        epaisseur = 1.8;
    }
    if (erreur_) {
        fond = t.dangerTint;
        bord = t.danger;
        epaisseur = 1.8;
    }
    if (!isEnabled())
        p.setOpacity(0.55);
    const QRectF boite = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (focus && !erreur_) {
        QColor anneau = t.brand;
        anneau.setAlphaF(0.22);
        p.setPen(QPen(anneau, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(boite.adjusted(-1, -1, 1, 1), 15, 15);
    }
    p.setPen(QPen(bord, epaisseur));
    p.setBrush(fond);
    p.drawRoundedRect(boite.adjusted(epaisseur / 2, epaisseur / 2, -epaisseur / 2, -epaisseur / 2),
                      14, 14);
    const BrivoTextStyle style = BrivoType(t).mono(erreur_ ? t.danger : t.text, 1.3, 700);
    QFont police = style.font();
    police.setBold(true);
    p.setFont(police);
    p.setPen(QColor(style.color));
    p.drawText(boite, Qt::AlignCenter, texte_);
    if (focus && isEnabled()) {
        const QFontMetricsF m(police);
        const double x = boite.center().x() + (plein ? m.horizontalAdvance(texte_) / 2 + 2 : 0);
        const double h = m.height() * 0.9;
        p.fillRect(QRectF(x - 1, boite.center().y() - h / 2, 2, h), QColor(t.brand));
    }
}

}  // namespace brivo::setup
