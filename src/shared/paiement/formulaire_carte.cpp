#include "shared/paiement/formulaire_carte.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QValidator>

namespace brivo {

namespace {

const QString kIconeCarte = QStringLiteral("billing");
const QString kIconeCadenas = QStringLiteral("coffre_fort");
const QString kIconeRouvrir = QStringLiteral("website");

// A titled entry field.
QWidget *champ(const QString &titre, QLineEdit *edit)
{
    auto *boite = new QWidget;
    auto *colonne = new QVBoxLayout(boite);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(4);
    const BrivoTokens t = BrivoTokens::of(edit);
    colonne->addWidget(new BrivoTextLabel(titre, BrivoType(t).body(t.text2, 0.86, 600)));
    edit->setAccessibleName(titre);
    edit->setMinimumHeight(38);
    colonne->addWidget(edit);
    return boite;
}

// Reformats the field's text on every edit and puts the caret at its end.
class Formateur final : public QValidator {
public:
    Formateur(QString (*format)(const QString &), QObject *parent)
        : QValidator(parent), format_(format)
    {
    }
    State validate(QString &saisie, int &position) const override
    {
        saisie = format_(saisie);
        position = int(saisie.size());
        return Acceptable;
    }

private:
    QString (*format_)(const QString &);
};

void formater(QLineEdit *edit, QString (*format)(const QString &))
{
    edit->setValidator(new Formateur(format, edit));
}

QString motsCapitalises(const QString &texte)
{
    QString sortie = texte;
    for (qsizetype i = 0; i < sortie.size(); ++i)
        if ((i == 0 || sortie.at(i - 1).isSpace()) && sortie.at(i).isLower())
            sortie[i] = sortie.at(i).toUpper();
    return sortie;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

ChoixCarte::ChoixCarte(std::optional<QString> id, QString titre, QString sousTitre, bool icone,
                       QWidget *parent)
    : QRadioButton(titre, parent),
      id_(std::move(id)),
      sousTitre_(std::move(sousTitre)),
      icone_(icone)
{
    setAutoExclusive(false);  // the form checks the chosen one
    setCursor(Qt::PointingHandCursor);
    if (!sousTitre_.isEmpty())
        setAccessibleDescription(sousTitre_);
}

QSize ChoixCarte::sizeHint() const { return {240, sousTitre_.isEmpty() ? 48 : 56}; }

void ChoixCarte::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);
    const QRectF cadre = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(isChecked() ? t.brandLine : t.line), t.hairline()));
    p.setBrush(QColor(t.surface));
    p.drawRoundedRect(cadre, BrivoTokens::rMd(), BrivoTokens::rMd());
    if (hasFocus()) {
        p.setPen(QPen(QColor(t.brandLine), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(cadre.adjusted(1, 1, -1, -1), BrivoTokens::rMd(), BrivoTokens::rMd());
    }

    // The radio mark: an empty circle, or a filled ring in the accent colour.
    const QRectF marque(14, height() / 2.0 - 10, 20, 20);
    if (isChecked()) {
        p.setPen(QPen(QColor(t.brand), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(marque.adjusted(1, 1, -1, -1));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(t.brand));
        p.drawEllipse(marque.adjusted(5, 5, -5, -5));
    } else {
        p.setPen(QPen(QColor(t.line2), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(marque.adjusted(1, 1, -1, -1));
    }

    const double gauche = marque.right() + 12;
    const double droite = width() - (icone_ ? 48 : 14);
    const BrivoTextStyle titre = type.body(t.text, 1.0, 600);
    const BrivoTextStyle sous = type.body(t.text2, 0.86);
    p.setFont(titre.font());
    p.setPen(QColor(titre.color));
    const QFontMetricsF fm(titre.font());
    if (sousTitre_.isEmpty()) {
        p.drawText(QRectF(gauche, 0, droite - gauche, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(text(), Qt::ElideRight, droite - gauche));
    } else {
        p.drawText(QRectF(gauche, 8, droite - gauche, height() / 2.0 - 6),
                   Qt::AlignBottom | Qt::AlignLeft,
                   fm.elidedText(text(), Qt::ElideRight, droite - gauche));
        p.setFont(sous.font());
        p.setPen(QColor(sous.color));
        p.drawText(
            QRectF(gauche, height() / 2.0 + 2, droite - gauche, height() / 2.0 - 10),
            Qt::AlignTop | Qt::AlignLeft,
            QFontMetricsF(sous.font()).elidedText(sousTitre_, Qt::ElideRight, droite - gauche));
    }
    if (icone_)
        BrivoIcon::paint(p, QRectF(width() - 36, height() / 2.0 - 11, 22, 22), kIconeCarte,
                         t.text2);
}

// ---------------------------------------------------------------------------------------------

FormulaireCarte::FormulaireCarte(SaisieCarte *saisie, bool actif, QWidget *parent)
    : QWidget(parent), saisie_(saisie), actif_(actif)
{
    auto *colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);
    lignes_ = new QVBoxLayout;
    lignes_->setSpacing(6);
    colonne->addLayout(lignes_);
    champs_ = construireChamps();
    colonne->addWidget(champs_);
    connect(saisie, &SaisieCarte::changed, this, &FormulaireCarte::appliquer);
    appliquer();
}

void FormulaireCarte::setActif(bool actif)
{
    actif_ = actif;
    appliquer();
}

QWidget *FormulaireCarte::construireChamps()
{
    auto *boite = new QWidget(this);
    const BrivoTokens t = BrivoTokens::of(this);
    auto *colonne = new QVBoxLayout(boite);
    colonne->setContentsMargins(0, 8, 0, 0);
    colonne->setSpacing(0);

    numero_ = new QLineEdit;
    numero_->setPlaceholderText(QStringLiteral("1234 5678 9012 3456"));
    numero_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData
                                 | Qt::ImhNoPredictiveText);
    formater(numero_, &formatNumero);
    colonne->addWidget(champ(QStringLiteral("Numéro de carte"), numero_));
    colonne->addSpacing(10);

    expiration_ = new QLineEdit;
    expiration_->setPlaceholderText(QStringLiteral("MM/AA"));
    expiration_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData
                                     | Qt::ImhNoPredictiveText);
    formater(expiration_, &formatExpiration);
    cvc_ = new QLineEdit;
    cvc_->setPlaceholderText(QStringLiteral("123"));
    cvc_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    cvc_->setMaxLength(4);
    cvc_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), cvc_));
    auto *ligne = new QHBoxLayout;
    ligne->setSpacing(10);
    ligne->addWidget(champ(QStringLiteral("Expiration"), expiration_), 1);
    ligne->addWidget(champ(QStringLiteral("CVC"), cvc_), 1);
    colonne->addLayout(ligne);
    colonne->addSpacing(10);

    nom_ = new QLineEdit;
    nom_->setInputMethodHints(Qt::ImhNoPredictiveText);
    connect(nom_, &QLineEdit::textEdited, nom_, [this](const QString &texte) {
        const int curseur = nom_->cursorPosition();
        const QString forme = motsCapitalises(texte);
        if (forme != texte) {
            nom_->setText(forme);
            nom_->setCursorPosition(curseur);
        }
    });
    colonne->addWidget(champ(QStringLiteral("Nom sur la carte (facultatif)"), nom_));
    colonne->addSpacing(6);

    auto *note = new QHBoxLayout;
    note->setSpacing(6);
    note->addWidget(new BrivoIcon(kIconeCadenas, 14, t.text3), 0, Qt::AlignTop);
    note->addWidget(new BrivoTextLabel(kNoteStripe, BrivoType(t).body(t.text3, 0.86), 3), 1);
    colonne->addLayout(note);

    // The texts live only in the SaisieCarte.
    const std::pair<QLineEdit *, QString SaisieCarte::*> liens[] = {
        {numero_, &SaisieCarte::numero},
        {expiration_, &SaisieCarte::expiration},
        {cvc_, &SaisieCarte::cvc},
        {nom_, &SaisieCarte::nom}};
    for (const auto &lien : liens) {
        QLineEdit *edit = lien.first;
        QString SaisieCarte::*membre = lien.second;
        if (saisie_)
            edit->setText(saisie_.data()->*membre);
        connect(edit, &QLineEdit::textChanged, this, [this, membre](const QString &texte) {
            if (saisie_)
                saisie_.data()->*membre = texte;
        });
    }
    return boite;
}

void FormulaireCarte::appliquer()
{
    if (!saisie_)
        return;
    const QList<CarteEnregistree> &cartes = saisie_->cartes();
    if (cartes != cartesMontrees_) {
        // Rebuilt later than the click that may have led here.
        for (ChoixCarte *c : choix_) {
            lignes_->removeWidget(c);
            c->hide();
            c->deleteLater();
        }
        choix_.clear();
        cartesMontrees_ = cartes;
        for (const CarteEnregistree &carte : cartes) {
            const QString sous =
                carte.expire.isEmpty() ? QString() : QStringLiteral("expire ") + carte.expire;
            choix_.push_back(new ChoixCarte(carte.id, carte.libelle, sous, true, this));
        }
        if (!cartes.isEmpty())
            choix_.push_back(new ChoixCarte(std::nullopt, kNouvelleCarte, QString(), false, this));
        for (ChoixCarte *c : choix_) {
            lignes_->addWidget(c);
            QPointer<SaisieCarte> saisie = saisie_;
            QPointer<ChoixCarte> choix(c);
            connect(c, &QAbstractButton::clicked, this, [this, saisie, choix]() {
                if (!saisie || !choix)
                    return;
                if (saisie->choisie() != choix->id())
                    saisie->choisir(choix->id());
                else
                    appliquer();  // a click on the chosen card keeps it chosen
            });
        }
    }
    for (ChoixCarte *c : choix_) {
        c->setChecked(c->id() == saisie_->choisie());
        c->setEnabled(actif_);
    }
    champs_->setVisible(!saisie_->choisie().has_value());
    champs_->setEnabled(actif_);
}

// ---------------------------------------------------------------------------------------------

QCoro::Task<std::optional<bool>> attendre3DS(QWidget *contexte, QString adresse,
                                             Attente3DS::Verification verification)
{
    QPointer<QWidget> ecran(contexte);
    const bool ouverte = ouvrirAdresseBanque(adresse);
    if (!ecran)
        co_return std::nullopt;
    if (!ouverte) {
        BrivoToast::error(ecran, textes_3ds::kOuvertureImpossible);
        co_return std::nullopt;
    }

    std::function<QWidget *(BrivoSheet &)> constructeur =
        [adresse, verification](BrivoSheet &feuille) -> QWidget * {
        const BrivoTokens t = BrivoTokens::of(&feuille);
        auto *contenu = new QWidget;
        auto *colonne = new QVBoxLayout(contenu);
        colonne->setContentsMargins(0, 0, 0, 0);
        colonne->setSpacing(0);
        colonne->addWidget(
            new BrivoTextLabel(textes_3ds::kTexte, BrivoType(t).body(t.textSoft), 8));
        colonne->addSpacing(16);
        colonne->addWidget(new BrivoSpinner, 0, Qt::AlignHCenter);

        auto *attente = new Attente3DS(adresse, verification, contenu);
        QPointer<BrivoSheet> sheet(&feuille);
        QObject::connect(attente, &Attente3DS::termine, contenu,
                         [sheet](std::optional<bool> resultat) {
                             if (sheet)
                                 sheet->close(resultat ? QVariant(*resultat) : QVariant());
                         });
        QPointer<Attente3DS> garde(attente);
        BrivoButton::State rouvrir;
        rouvrir.label = textes_3ds::kRouvrir;
        rouvrir.variant = BrivoButtonVariant::Ghost;
        rouvrir.size = BrivoButtonSize::Md;
        rouvrir.brivoIcon = kIconeRouvrir;
        BrivoButton::State fermer;
        fermer.label = textes_3ds::kFermer;
        fermer.variant = BrivoButtonVariant::Secondary;
        fermer.size = BrivoButtonSize::Md;
        std::vector<BrivoButton *> pied{new BrivoButton(rouvrir,
                                                        [garde]() {
                                                            if (garde)
                                                                (void)garde->rouvrir();
                                                        }),
                                        new BrivoButton(fermer, [garde]() {
                                            if (garde)
                                                garde->fermer(std::nullopt);
                                        })};
        attente->demarrer();
        return new BrivoSheetBody(contenu, pied, false, QMargins(20, 16, 20, 12), &feuille);
    };
    BrivoSheetOptions options;
    options.title = textes_3ds::kTitre;
    options.bare = true;
    options.scrollable = false;
    options.dismissible = false;  // only "Fermer" or the bank's answer end the wait
    QCoro::Task<QVariant> feuille =
        showBrivoSheet(ecran, std::move(constructeur), std::move(options));
    const QVariant valeur = co_await std::move(feuille);
    if (!valeur.isValid())
        co_return std::nullopt;
    co_return valeur.toBool();
}

}  // namespace brivo
