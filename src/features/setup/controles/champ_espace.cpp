#include "features/setup/controles/champ_espace.h"

#include "features/setup/controles/fondu_enchaine.h"

#include "core/adresses/server_address.h"
#include "design/components/brivo_field.h"
#include "design/components/brivo_text_label.h"
#include "design/theme/brivo_type.h"
#include "features/setup/saisie_espace.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

namespace brivo::setup {

namespace {

const QString kPlaceholder = QStringLiteral("masociete");
const QString kAideNom = QStringLiteral("Le début de ton adresse Brivo DAV.");

// Drops every whitespace character and lower-cases letters as they are typed or pasted.
class FiltreEspace final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        QString out;
        out.reserve(input.size());
        int avant = 0;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c.isSpace())
                continue;
            out.append(c.toLower());
            if (i < pos)
                ++avant;
        }
        input = out;
        pos = avant;
        return Acceptable;
    }
};

}  // namespace

ChampEspace::ChampEspace(Options options, QWidget *parent) : QWidget(parent), o_(std::move(options))
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    BrivoField::Options f;
    f.label = o_.libelle;
    f.placeholder = kPlaceholder;
    f.error = o_.erreur;
    f.enabled = o_.actif;
    f.initial = o_.texte;
    f.onChanged = [this](const QString &text) {
        rafraichir();
        if (o_.surChangement)
            o_.surChangement(text);
    };
    f.onSubmitted = [this](const QString &text) {
        if (o_.surValidation)
            o_.surValidation(text);
    };
    champ_ = new BrivoField(f, this);
    col->addWidget(champ_);
    QLineEdit *edit = saisie();
    edit->setValidator(new FiltreEspace(edit));
    edit->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase
                              | Qt::ImhNoPredictiveText);
    edit->installEventFilter(this);

    const BrivoTokens t = BrivoTokens::of(this);
    suffixe_ = new BrivoTextLabel(suffixe(), BrivoType(t).body(t.text3), 1, edit);
    suffixe_->setAttribute(Qt::WA_TransparentForMouseEvents);
    suffixe_->setAccessibleName(QString());
    suffixe_->setFont(edit->font());
    rafraichir();
}

QString ChampEspace::suffixe() { return QLatin1Char('.') + serviceDomain(); }

QLineEdit *ChampEspace::saisie() const { return qobject_cast<QLineEdit *>(champ_->input()); }

QString ChampEspace::text() const { return champ_->text(); }

void ChampEspace::setText(const QString &text)
{
    QString propre;
    for (const QChar c : text)
        if (!c.isSpace())
            propre.append(c.toLower());
    champ_->setText(propre);
    rafraichir();
}

void ChampEspace::setErreur(std::optional<QString> erreur)
{
    o_.erreur = std::move(erreur);
    champ_->setError(o_.erreur);
    rafraichir();
}

void ChampEspace::setActif(bool actif)
{
    o_.actif = actif;
    saisie()->setEnabled(actif);
}

bool ChampEspace::suffixeVisible() const
{
    const QString texte = text();
    if (!texte.isEmpty() && !SaisieEspace::estNom(texte))
        return false;
    const QLineEdit *edit = saisie();
    const int largeurSuffixe = edit->fontMetrics().horizontalAdvance(suffixe());
    return edit->width() >= largeurSuffixe + kMargeSuffixe;
}

QString ChampEspace::aide() const
{
    const QString texte = text();
    const bool nom = texte.isEmpty() || SaisieEspace::estNom(texte);
    if (!nom)
        return QStringLiteral("Adresse personnalisée : ") + SaisieEspace::hote(texte);
    if (texte.isEmpty() || suffixeVisible())
        return kAideNom;
    return QStringLiteral("Ton espace : ") + SaisieEspace::hote(texte);
}

QString ChampEspace::libelleLu(const QString &texte)
{
    if (!texte.isEmpty() && !SaisieEspace::estNom(texte))
        return QStringLiteral("Adresse de ton espace");
    QString lu = suffixe();
    lu.replace(QLatin1Char('.'), QStringLiteral(" point "));
    return QStringLiteral("Nom de ton espace (") + lu.simplified() + QLatin1Char(')');
}

void ChampEspace::rafraichir()
{
    QLineEdit *edit = saisie();
    const bool visible = suffixeVisible();
    suffixe_->setVisible(visible);
    if (visible) {
        // Right after the text, or after the placeholder's start when empty.
        const QString texte = edit->text();
        const QRect zone = edit->contentsRect();
        const QMargins m = edit->textMargins();
        const QString devant = texte.isEmpty() ? edit->placeholderText() : texte;
        const int x = zone.left() + m.left() + 2 + edit->fontMetrics().horizontalAdvance(devant);
        const QSize s = suffixe_->sizeHint();
        suffixe_->setGeometry(x, (edit->height() - s.height()) / 2, s.width(), s.height());
    }
    edit->setAccessibleName(libelleLu(edit->text()));
    const QString nouvelle = aide();
    const QString montree = champ_->shownUnder();
    // Only a help line shown (no error in its place) fades into the next one.
    BrivoTextLabel *ligne = nullptr;
    if (!montree.isEmpty() && montree == aideMontree_ && nouvelle != montree)
        for (auto *l : champ_->findChildren<BrivoTextLabel *>())
            if (l->isVisible() && l->text() == montree)
                ligne = l;
    aideMontree_ = nouvelle;
    if (ligne) {
        if (!fonduAide_)
            fonduAide_ = new FonduEnchaine(ligne, kFonduAideMs, this);
        fonduAide_->setCible(ligne);
        fonduAide_->changer([this, &nouvelle]() { champ_->setHelp(nouvelle); });
    } else {
        champ_->setHelp(nouvelle);
    }
}

bool ChampEspace::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == saisie() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        rafraichir();
    return QWidget::eventFilter(watched, event);
}

void ChampEspace::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (o_.autofocus && !focusPris_) {
        focusPris_ = true;
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && saisie()->isEnabled())
                saisie()->setFocus(Qt::OtherFocusReason);
        });
    }
}

void ChampEspace::mousePressEvent(QMouseEvent *event)
{
    if (saisie()->isEnabled())
        saisie()->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

}  // namespace brivo::setup
