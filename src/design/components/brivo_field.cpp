#include "design/components/brivo_field.h"

#include "design/components/brivo_glyphes_kit.h"
#include "design/components/brivo_recherche.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/frame_scheduler.h"
#include "design/kit/overlay_sheet.h"
#include "design/theme/brivo_type.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QUrl>
#include <QVBoxLayout>

namespace brivo {

// ---- validators ---------------------------------------------------------------------------

const BrivoValidation &BrivoValidation::email()
{
    static const BrivoValidation v{
        [](const QString &text) -> std::optional<QString> {
            static const QRegularExpression re(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]{2,}$"));
            if (re.match(text).hasMatch())
                return std::nullopt;
            return QStringLiteral("Écris une adresse complète, par exemple camille@exemple.fr.");
        },
        QStringLiteral("email"),
        {QStringLiteral("email")}};
    return v;
}

const BrivoValidation &BrivoValidation::url()
{
    static const BrivoValidation v{
        [](const QString &text) -> std::optional<QString> {
            const QString full =
                text.contains(QStringLiteral("://")) ? text : QStringLiteral("https://") + text;
            const QUrl u(full, QUrl::StrictMode);
            const QString host = u.host();
            if (u.isValid() && host.contains(QLatin1Char('.')) && !host.startsWith(QLatin1Char('.'))
                && !host.endsWith(QLatin1Char('.')))
                return std::nullopt;
            return QStringLiteral("Écris une adresse web complète, par exemple exemple.fr.");
        },
        QStringLiteral("url"),
        {QStringLiteral("url")}};
    return v;
}

// ---- form scope ---------------------------------------------------------------------------

BrivoFormulaire::BrivoFormulaire(QWidget *root) : QObject(root)
{
    setObjectName(QStringLiteral("brivo-formulaire"));
}

BrivoFormulaire *BrivoFormulaire::de(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *scope = w->findChild<BrivoFormulaire *>(QStringLiteral("brivo-formulaire"),
                                                          Qt::FindDirectChildrenOnly))
            return scope;
    return nullptr;
}

void BrivoFormulaire::inscrire(const QObject *registrant, std::function<bool()> check)
{
    checks_[registrant] = std::move(check);
    maj();
}

void BrivoFormulaire::retirer(const QObject *registrant)
{
    if (checks_.erase(registrant) > 0)
        maj();
}

void BrivoFormulaire::maj()
{
    if (scheduled_)
        return;
    scheduled_ = true;
    FrameScheduler::instance().afterFrame(this, [this]() {
        scheduled_ = false;
        ++recomputations_;
        bool all = true;
        for (const auto &entry : checks_)
            all = all && entry.second();
        if (all != valid_) {
            valid_ = all;
            emit validChanged(all);
        }
    });
}

BrivoChampRequis::BrivoChampRequis(QWidget *input, bool satisfied)
    : QObject(input), input_(input), satisfied_(satisfied)
{
    input->installEventFilter(this);
    attach();
}

BrivoChampRequis::~BrivoChampRequis()
{
    if (scope_)
        scope_->retirer(this);
}

void BrivoFormulaire::rattacher(QPointer<BrivoFormulaire> &current, const QWidget *where,
                                const QObject *registrant, std::function<bool()> check)
{
    BrivoFormulaire *scope = de(where);
    if (scope == current)
        return;
    if (current)
        current->retirer(registrant);
    current = scope;
    if (current && check)
        current->inscrire(registrant, std::move(check));
}

void BrivoChampRequis::attach()
{
    BrivoFormulaire::rattacher(scope_, input_, this, [this]() { return satisfied_; });
}

void BrivoChampRequis::setSatisfied(bool satisfied)
{
    if (satisfied == satisfied_)
        return;
    satisfied_ = satisfied;
    if (scope_)
        scope_->maj();
}

bool BrivoChampRequis::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == input_
        && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        attach();
    return false;
}

// ---- the field ----------------------------------------------------------------------------

namespace {

// The field's box: fill, border by state, the input and its companions inside.
class FieldBox final : public QWidget {
public:
    FieldBox(bool capsule, bool bare) : capsule_(capsule), bare_(bare) {}
    bool error = false;
    bool focused = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (bare_)
            return;
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrivoColor border = error ? t.danger : (focused ? t.brandLine : t.fieldLine());
        const double w = focused || error ? 1.5 : t.hairline();
        const QRectF r = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
        const double radius = capsule_ ? r.height() / 2 : BrivoTokens::rMd();
        p.setPen(QPen(border.qcolor(), w));
        p.setBrush(t.fieldBg().qcolor());
        p.drawRoundedRect(r, radius, radius);
    }

private:
    bool capsule_;
    bool bare_;
};

// The eye that shows or hides a password.
class RevealButton final : public QAbstractButton {
public:
    RevealButton()
    {
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        setRevealed(false);
    }
    void setRevealed(bool revealed)
    {
        revealed_ = revealed;
        setToolTip(revealed ? QStringLiteral("Masquer le mot de passe")
                            : QStringLiteral("Afficher le mot de passe"));
        setAccessibleName(toolTip());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintGlyph(p, QRectF(2, 2, 20, 20), revealed_ ? GlypheKit::Oeil : GlypheKit::OeilBarre,
                   BrivoTokens::of(this).text3);
    }

private:
    bool revealed_ = false;
};

// The box draws the decoration; the editor inside stays bare whatever the application's
// style sheet gives text inputs.
void makeTransparent(QWidget *w)
{
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w))
        w->setStyleSheet(QStringLiteral("%1 { background: transparent; border: none; padding: 0; }")
                             .arg(QString::fromLatin1(w->metaObject()->className())));
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    w->setPalette(pal);
    w->setAutoFillBackground(false);
}

}  // namespace

BrivoField::BrivoField(Options options, QWidget *parent) : QWidget(parent), o_(std::move(options))
{
    texte_ = o_.initial;
    setupLayout();
}

BrivoField::~BrivoField()
{
    if (scope_)
        scope_->retirer(this);
}

QString BrivoField::libelleLu(const QString &label, bool required)
{
    QString read = label;
    const bool starred = read.endsWith(QStringLiteral(" *"));
    if (starred)
        read.chop(2);
    if (!required && !starred)
        return read;
    return read + QStringLiteral(", obligatoire");
}

bool BrivoField::grows() const
{
    if (o_.obscure)
        return false;
    return !(o_.minLines < 2 && o_.maxLines == 1);
}

void BrivoField::setupLayout()
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!o_.label.isEmpty()) {
        column->addWidget(new BrivoTextLabel(o_.label, type.body(t.text, 0.85, 600)));
        column->addSpacing(6);
    }
    const bool capsule = o_.prefix && o_.maxLines == 1 && o_.label.isEmpty() && !o_.bare;
    auto *box = new FieldBox(capsule, o_.bare);
    auto *row = new QHBoxLayout(box);
    if (o_.bare)
        row->setContentsMargins(0, 6, 0, 6);
    else if (capsule)
        row->setContentsMargins(18, 9, 18, 9);
    else
        row->setContentsMargins(14, 8, 10, 8);
    row->setSpacing(8);
    if (o_.prefix)
        row->addWidget(o_.prefix, 0, Qt::AlignVCenter);

    const QFont font = type.body(t.text, 0.98).font();
    QWidget *input = nullptr;
    if (grows()) {
        area_ = new QPlainTextEdit;
        area_->setFrameShape(QFrame::NoFrame);
        area_->setPlainText(texte_);
        area_->setPlaceholderText(o_.placeholder);
        area_->setTabChangesFocus(true);
        area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area_->document()->setDocumentMargin(2);
        makeTransparent(area_);
        makeTransparent(area_->viewport());
        connect(area_, &QPlainTextEdit::textChanged, this, [this]() {
            fitHeight();
            if (!settingText_)
                surChangement(area_->toPlainText());
        });
        input = area_;
    } else {
        line_ = new QLineEdit(texte_);
        line_->setFrame(false);
        line_->setPlaceholderText(o_.placeholder);
        if (o_.obscure)
            line_->setEchoMode(QLineEdit::Password);
        makeTransparent(line_);
        connect(line_, &QLineEdit::textEdited, this,
                [this](const QString &text) { surChangement(text); });
        connect(line_, &QLineEdit::returnPressed, this, [this]() {
            if (o_.onSubmitted)
                o_.onSubmitted(line_->text());
        });
        if (o_.numeric)
            line_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        else if (o_.validation && o_.validation->keyboard == QLatin1String("email"))
            line_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        else if (o_.validation && o_.validation->keyboard == QLatin1String("url"))
            line_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
        input = line_;
    }
    input->setFont(font);
    input->setEnabled(o_.enabled);
    input->installEventFilter(this);
    input->setAccessibleName(o_.label.isEmpty() ? o_.placeholder
                                                : libelleLu(o_.label, o_.required));
    input->setAccessibleDescription(o_.help);
    row->addWidget(input, 1);
    if (!o_.suffixText.isEmpty())
        row->addWidget(new BrivoTextLabel(o_.suffixText, type.body(t.text2, 0.98, 500)), 0,
                       Qt::AlignVCenter);

    if (o_.suffix) {
        row->addWidget(o_.suffix, 0, Qt::AlignVCenter);
    } else if (o_.obscure && o_.revealable && line_) {
        auto *toggle = new RevealButton;
        connect(toggle, &QAbstractButton::clicked, this, [this, toggle]() {
            if (!o_.enabled)
                return;
            const bool reveal = line_->echoMode() == QLineEdit::Password;
            line_->setEchoMode(reveal ? QLineEdit::Normal : QLineEdit::Password);
            toggle->setRevealed(reveal);
        });
        row->addWidget(toggle, 0, Qt::AlignVCenter);
    } else if (o_.prefix && o_.label.isEmpty() && o_.maxLines == 1 && !o_.obscure && line_) {
        clear_ = new BrivoBoutonEffacer([this]() {
            line_->clear();
            surChangement(QString());
        });
        clear_->setVisible(!texte_.isEmpty() && o_.enabled);
        row->addWidget(clear_, 0, Qt::AlignVCenter);
    }
    column->addWidget(box);
    under_ = new BrivoTextLabel(QString(), type.body(t.text3, 0.8), 3);
    column->addSpacing(5);
    column->addWidget(under_);
    refreshUnder();
    fitHeight();
}

QWidget *BrivoField::input() const { return line_ ? static_cast<QWidget *>(line_) : area_; }

QString BrivoField::text() const { return line_ ? line_->text() : area_->toPlainText(); }

void BrivoField::setText(const QString &text)
{
    if (text == texte_ && text == this->text())
        return;
    settingText_ = true;
    if (line_)
        line_->setText(text);
    else
        area_->setPlainText(text);
    settingText_ = false;
    prendreTexte(text);
}

void BrivoField::prendreTexte(const QString &text)
{
    texte_ = text;
    // A shown message follows the text; a new one waits for the field to be left.
    if (message_)
        valider();
    if (scope_)
        scope_->maj();
    if (clear_)
        clear_->setVisible(!texte_.isEmpty() && o_.enabled);
}

void BrivoField::setError(std::optional<QString> error)
{
    o_.error = std::move(error);
    refreshUnder();
}

void BrivoField::setHelp(const QString &help)
{
    if (help == o_.help)
        return;
    o_.help = help;
    input()->setAccessibleDescription(help);
    refreshUnder();
}

void BrivoField::surChangement(const QString &text)
{
    prendreTexte(text);
    if (o_.onChanged)
        o_.onChanged(text);
}

void BrivoField::valider()
{
    if (!o_.validation)
        return;
    const QString trimmed = texte_.trimmed();
    const std::optional<QString> message =
        trimmed.isEmpty() ? std::nullopt : o_.validation->check(trimmed);
    if (message != message_) {
        message_ = message;
        refreshUnder();
    }
}

bool BrivoField::valide() const
{
    const QString trimmed = texte_.trimmed();
    return !trimmed.isEmpty() && (!o_.validation || !o_.validation->check(trimmed));
}

QString BrivoField::shownUnder() const { return under_->isVisible() ? under_->text() : QString(); }

void BrivoField::refreshUnder()
{
    const BrivoTokens t = BrivoTokens::of(this);
    const std::optional<QString> error = o_.error ? o_.error : message_;
    auto *box = static_cast<FieldBox *>(input()->parentWidget());
    box->error = error.has_value();
    box->update();
    if (error) {
        under_->setStyle(BrivoType(t).body(t.danger, 0.8, 500));
        under_->setText(*error);
    } else {
        under_->setStyle(BrivoType(t).body(t.text3, 0.8));
        under_->setText(o_.help);
    }
    under_->setVisible(!under_->text().isEmpty());
    updateGeometry();
}

void BrivoField::fitHeight()
{
    if (!area_)
        return;
    const QFontMetricsF fm(area_->font());
    const int lines = std::max(o_.minLines, int(area_->document()->blockCount()));
    int wrapped = 0;
    for (QTextBlock b = area_->document()->begin(); b.isValid(); b = b.next())
        wrapped += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    const int shown = std::max(lines, wrapped);
    const QScreen *screen = QApplication::primaryScreen();
    const int cap = screen ? int(screen->availableGeometry().height() * 0.6) : 600;
    area_->setFixedHeight(std::min(cap, int(shown * fm.lineSpacing() + 8)));
}

void BrivoField::attachScope()
{
    // Fields that are not required never count, but still ask the scope to refresh.
    BrivoFormulaire::rattacher(
        scope_, this, this,
        o_.required ? std::function<bool()>([this]() { return valide(); }) : nullptr);
}

void BrivoField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    attachScope();
    if (o_.autofocus && !autofocusDone_) {
        autofocusDone_ = true;
        QPointer<BrivoField> self(this);
        FrameScheduler::instance().afterFrame(this, [self]() {
            if (self)
                self->attendreArrivee();
        });
    }
}

void BrivoField::attendreArrivee()
{
    // In a sheet still dropping into place, the focus waits for the end of its entrance.
    OverlaySheet *sheet = nullptr;
    for (QWidget *w = parentWidget(); w && !sheet; w = w->parentWidget())
        sheet = qobject_cast<OverlaySheet *>(w);
    if (!sheet || !sheet->isEntering()) {
        prendreFocus();
        return;
    }
    connect(sheet, &OverlaySheet::entered, this, &BrivoField::prendreFocus,
            Qt::SingleShotConnection);
}

void BrivoField::prendreFocus()
{
    // A field never takes the focus from another text field.
    QWidget *holder = QApplication::focusWidget();
    if (holder && holder != input()
        && (qobject_cast<QLineEdit *>(holder) || qobject_cast<QPlainTextEdit *>(holder)))
        return;
    input()->setFocus(Qt::OtherFocusReason);
}

bool BrivoField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == input()) {
        if (event->type() == QEvent::FocusOut) {
            valider();
            static_cast<FieldBox *>(input()->parentWidget())->focused = false;
            input()->parentWidget()->update();
        } else if (event->type() == QEvent::FocusIn) {
            static_cast<FieldBox *>(input()->parentWidget())->focused = true;
            input()->parentWidget()->update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace brivo
