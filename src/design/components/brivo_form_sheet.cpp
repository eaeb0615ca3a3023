#include "design/components/brivo_form_sheet.h"

#include "core/services/clock.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_date_picker.h"
#include "design/components/brivo_field.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_select.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/kit/overlay_sheet.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace brivo {

namespace {

// The text a value is edited as: texts as they are, numbers in their JSON form, else empty.
QString textOf(const Json *value)
{
    if (!value || value->is_null())
        return QString();
    return asText(*value);
}

QString trimmedTextOf(const Json *value) { return textOf(value).trimmed(); }

bool isNumberKind(const QString &kind)
{
    return kind == QLatin1String("integer") || kind == QLatin1String("decimal")
           || kind == QLatin1String("float");
}

// "yyyy-MM-dd" reads as local midnight; other texts as ISO 8601 moments, shown in local time.
std::optional<QDateTime> readDate(const Json *value)
{
    const QString text = textOf(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid() && text.size() == 10)
        return QDateTime(day, QTime(0, 0), Qt::LocalTime);
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    return t.toLocalTime();
}

}  // namespace

// A heading over a tappable box with a glyph and a text (or "Choisir…"), an optional clear
// glyph, and the error line: the date and reference fields.
class BrivoSchemaForm::PickBox final : public QWidget {
public:
    PickBox(const QString &label, BrivoGlyph glyph, std::function<void()> onTap,
            std::function<void()> onClear)
        : glyph_(std::move(glyph)), onTap_(std::move(onTap)), onClear_(std::move(onClear))
    {
        const BrivoTokens t = BrivoTokens::of(this);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(BrivoField::libelleLu(label, false));
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        heading_ = new BrivoTextLabel(label, BrivoType(t).body(t.text, 0.85, 600));
        v->addWidget(heading_);
        v->addSpacing(6 + kBox);
        error_ =
            new BrivoTextLabel(QString(), BrivoType(t).body(t.danger, 12.0 / BrivoType::unit()), 3);
        error_->hide();
        v->addSpacing(4);
        v->addWidget(error_);
    }
    static constexpr int kBox = 46;
    void set(const QString &text, bool clearable)
    {
        text_ = text;
        clearable_ = clearable;
        update();
    }
    void setError(const std::optional<QString> &error)
    {
        error_->setText(error.value_or(QString()));
        error_->setVisible(error.has_value());
        update();
    }
    [[nodiscard]] QString text() const { return text_; }
    [[nodiscard]] QString error() const { return error_->isVisible() ? error_->text() : QString(); }

protected:
    [[nodiscard]] QRectF box() const
    {
        return QRectF(0.5, heading_->sizeHint().height() + 6 + 0.5, width() - 1, kBox - 1);
    }
    [[nodiscard]] QRectF clearRect() const
    {
        const QRectF b = box();
        return QRectF(b.right() - 34, b.center().y() - 10, 20, 20);
    }
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF b = box();
        const bool error = error_->isVisible();
        p.setPen(QPen((error ? t.danger : (hasFocus() ? t.brandLine : t.fieldLine())).qcolor(),
                      error || hasFocus() ? 1.5 : t.hairline()));
        p.setBrush(t.fieldBg().qcolor());
        p.drawRoundedRect(b, BrivoTokens::rMd(), BrivoTokens::rMd());
        paintGlyph(p, QRectF(b.left() + 14, b.center().y() - 9, 18, 18), glyph_, t.text2);
        const bool empty = text_.isEmpty();
        const BrivoTextStyle s = BrivoType(t).body(empty ? t.text2 : t.text, 0.98);
        p.setFont(s.font());
        p.setPen(s.color.qcolor());
        const QRectF textRect = b.adjusted(42, 0, clearable_ ? -44 : -14, 0);
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(s.font()).elidedText(empty ? QStringLiteral("Choisir…") : text_,
                                                      Qt::ElideRight, textRect.width()));
        if (clearable_)
            glyphe::dessiner(p, clearRect(), glyphe::effacer(), t.text3);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (!box().contains(e->position()))
            return;
        if (clearable_ && clearRect().adjusted(-4, -4, 4, 4).contains(e->position()))
            onClear_();
        else
            onTap_();
    }

private:
    BrivoTextLabel *heading_ = nullptr;
    BrivoTextLabel *error_ = nullptr;
    BrivoGlyph glyph_;
    std::function<void()> onTap_;
    std::function<void()> onClear_;
    QString text_;
    bool clearable_ = false;
};

BrivoSchemaForm::BrivoSchemaForm(BrivoFormSheetOptions options, BrivoSheet *sheet, QWidget *parent)
    : QWidget(parent), o_(std::move(options)), sheet_(sheet)
{
    source_ = o_.source ? o_.source : BrivoFormSource::ressource(o_.resource);
    values_ = o_.initial.is_object() ? o_.initial : Json::object();
    scope_ = new BrivoFormulaire(this);
    connect(scope_, &BrivoFormulaire::validChanged, this, [this]() { updateButton(); });
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    build();
    launch(this, load());
}

BrivoSchemaForm::~BrivoSchemaForm() = default;

bool BrivoSchemaForm::looksLong(const QString &key)
{
    static const char *const parts[] = {"description", "notes", "note",        "contenu", "content",
                                        "message",     "body",  "commentaire", "texte"};
    for (const char *part : parts)
        if (key.contains(QLatin1String(part)))
            return true;
    return false;
}

QCoro::Task<> BrivoSchemaForm::load()
{
    ScreenGuard guard(this);
    const std::shared_ptr<BrivoFormSource> source = source_;
    try {
        FieldSchema schema = co_await guard(source->describe(o_.id.has_value()));
        schema_ = std::move(schema);
        etat_ = Etat::Pret;
    } catch (const BrivoApiError &e) {
        loadError_ = e;
        etat_ = Etat::Echec;
    } catch (const std::exception &e) {
        loadError_ = BrivoApiError::from(e);
        etat_ = Etat::Echec;
    }
    build();
    emit ready();
}

const BrivoFieldSpec *BrivoSchemaForm::spec(const QString &key) const
{
    if (!schema_)
        return nullptr;
    for (const auto &entry : *schema_)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

QStringList BrivoSchemaForm::visibleKeys() const
{
    QStringList keys;
    for (const QString &key : o_.fields)
        if (const BrivoFieldSpec *s = spec(key); s && !s->readOnly)
            keys << key;
    return keys;
}

void BrivoSchemaForm::build()
{
    const BrivoTokens t = BrivoTokens::of(this);
    delete body_;
    body_ = nullptr;
    texts_.clear();
    controls_.clear();
    boxes_.clear();
    save_ = nullptr;
    QWidget *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 16);
    column->setSpacing(14);
    std::vector<BrivoButton *> footer;
    bool scrollable = false;
    if (etat_ == Etat::Chargement) {
        column->addWidget(new BrivoSpinner, 0, Qt::AlignCenter);
    } else if (etat_ == Etat::Echec) {
        auto *label = new BrivoTextLabel(loadError_->display(), BrivoType(t).body(t.danger), 6);
        label->setObjectName(QStringLiteral("erreur-schema"));
        column->addWidget(label);
    } else {
        scrollable = true;
        if (o_.entete)
            if (QWidget *head = o_.entete())
                column->addWidget(head);
        for (const QString &key : visibleKeys())
            if (QWidget *control = makeControl(*spec(key))) {
                controls_[key] = control;
                column->addWidget(control);
            }
        column->addStretch(1);
        BrivoButton::State s;
        s.label = o_.id ? QStringLiteral("Enregistrer") : QStringLiteral("Créer");
        s.variant = BrivoButtonVariant::Primary;
        s.size = BrivoButtonSize::Md;
        s.expand = true;
        save_ = new BrivoButton(s, [this]() { launch(this, enregistrer()); });
        footer.push_back(save_);
    }
    body_ = new BrivoSheetBody(content, footer, scrollable, QMargins(), sheet_);
    layout()->addWidget(body_);
    updateButton();
    scope_->maj();
    reajuster();
}

int BrivoSchemaForm::heightForWidth(int width) const
{
    return body_ && body_->hasHeightForWidth() ? body_->heightForWidth(width)
                                               : QWidget::heightForWidth(width);
}

void BrivoSchemaForm::reajuster()
{
    // The sheet's panel takes its height from its content when its overlay lays it out.
    updateGeometry();
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *overlay = qobject_cast<OverlaySheet *>(w)) {
            QResizeEvent again(overlay->size(), overlay->size());
            QCoreApplication::sendEvent(overlay, &again);
            return;
        }
}

QWidget *BrivoSchemaForm::makeControl(const BrivoFieldSpec &s)
{
    const QString key = s.key;
    const auto hintIt = o_.hints.find(key);
    const BrivoFieldHint hint = hintIt != o_.hints.end() ? hintIt->second : BrivoFieldHint{};
    const QString label =
        hint.label.value_or(s.label) + (s.required ? QStringLiteral(" *") : QString());
    const QString help = hint.help ? *hint.help : s.helpText.value_or(QString());
    const auto errIt = fieldErrors_.find(key);
    std::optional<QString> error;
    if (errIt != fieldErrors_.end() && !errIt->second.isEmpty())
        error = errIt->second.join(QLatin1Char(' '));
    const Json *value = member(values_, key.toStdString());

    if (hint.reference) {
        QWidget *w = refField(s, *hint.reference, label, error);
        if (s.required)
            new BrivoChampRequis(w, value && !value->is_null());
        return w;
    }
    if (hint.builder) {
        BrivoField *f = hint.builder(label, error, textOf(value));
        if (f)
            texts_[key] = f;
        return f;
    }
    const QString &kind = s.kind;
    if (kind == QLatin1String("boolean")) {
        BrivoLigne::Options o;
        o.title = label;
        o.subtitle = help;
        o.value = value && value->is_boolean() && value->get<bool>();
        o.onChanged = [this, key](bool on) { values_[key.toStdString()] = on; };
        return new BrivoLigne(o);
    }
    if (kind == QLatin1String("choice") || kind == QLatin1String("multiple choice")) {
        BrivoSelect::Options o;
        o.label = label;
        if (value)
            o.value = *value;
        if (!s.required)
            o.options.push_back({Json(nullptr), QStringLiteral("—")});
        for (const BrivoChoice &c : s.choices)
            o.options.push_back({c.value, c.displayName});
        o.onChanged = [this, key](const Json &chosen) { setValue(key, chosen); };
        o.help = help;
        o.error = error;
        o.required = s.required;
        return new BrivoSelect(o);
    }
    if (kind == QLatin1String("date") || kind == QLatin1String("datetime")) {
        QWidget *w = dateField(s, label, error, kind == QLatin1String("datetime"));
        if (s.required)
            new BrivoChampRequis(w, readDate(value).has_value());
        return w;
    }
    BrivoField::Options f;
    f.label = label;
    f.help = help;
    f.error = error;
    f.initial = textOf(value);
    f.required = s.required;
    f.onChanged = [this](const QString &) { updateButton(); };
    if (isNumberKind(kind)) {
        f.numeric = true;
        if (hint.euros)
            f.suffixText = QStringLiteral("€");
    } else {
        const bool multi =
            hint.longText || (!s.maxLength && kind == QLatin1String("string") && looksLong(key));
        if (multi) {
            f.minLines = 3;
            f.maxLines = std::nullopt;
        }
        if (kind == QLatin1String("email"))
            f.validation = &BrivoValidation::email();
        else if (kind == QLatin1String("url"))
            f.validation = &BrivoValidation::url();
    }
    auto *field = new BrivoField(f);
    texts_[key] = field;
    return field;
}

QString BrivoSchemaForm::dateText(const QString &key, bool time) const
{
    const std::optional<QDateTime> when = readDate(member(values_, key.toStdString()));
    if (!when)
        return QString();
    const QLocale fr(QLocale::French, QLocale::France);
    return fr.toString(*when,
                       time ? QStringLiteral("d MMM yyyy · HH:mm") : QStringLiteral("d MMM yyyy"));
}

QWidget *BrivoSchemaForm::dateField(const BrivoFieldSpec &s, const QString &label,
                                    std::optional<QString> error, bool time)
{
    const QString key = s.key;
    const bool required = s.required;
    auto *box = new PickBox(
        label, GlypheKit::Calendrier, [this, key, time]() { launch(this, pickDate(key, time)); },
        [this, key]() { setValue(key, Json(nullptr)); });
    box->set(dateText(key, time), !required && !dateText(key, time).isEmpty());
    box->setError(error);
    boxes_[key] = box;
    return box;
}

QCoro::Task<> BrivoSchemaForm::pickDate(QString key, bool time)
{
    ScreenGuard guard(this);
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    const std::optional<QDateTime> current = readDate(member(values_, key.toStdString()));
    const QDateTime now = Clock::instance().now().toLocalTime();
    const QDate first(now.date().year() - 10, 1, 1);
    const QDate last(now.date().year() + 10, 1, 1);
    const QDate initial = current ? current->date() : now.date();
    const std::optional<QDate> day = co_await guard(brivoChoisirDate(this, first, initial, last));
    if (!day)
        co_return;
    if (!time) {
        setValue(key, Json(ss(texteDate(*day, std::nullopt, false))));
        co_return;
    }
    const QTime at = current ? current->time() : now.time();
    const std::optional<QTime> chosen =
        co_await guard(brivoChoisirHeure(this, QTime(at.hour(), at.minute())));
    setValue(key, Json(ss(texteDate(*day, chosen, true))));
}

QString BrivoSchemaForm::texteDate(QDate day, std::optional<QTime> time, bool withTime)
{
    if (!withTime)
        return day.toString(QStringLiteral("yyyy-MM-dd"));
    // The chosen local moment (midnight when no time was chosen), sent in UTC.
    const QDateTime local(day, time.value_or(QTime(0, 0)), Qt::LocalTime);
    return local.toUTC().toString(Qt::ISODate);
}

QString BrivoSchemaForm::refText(const QString &key) const
{
    if (const auto it = refLabels_.find(key); it != refLabels_.end())
        return it->second;
    const Json *detail = member(o_.initial, (key + QStringLiteral("_detail")).toStdString());
    if (detail && detail->is_object())
        if (const Json *label = member(*detail, "label"); label && !label->is_null())
            return asText(*label);
    const Json *value = member(values_, key.toStdString());
    if (value && !value->is_null())
        return QStringLiteral("#") + asText(*value);
    return QString();
}

QWidget *BrivoSchemaForm::refField(const BrivoFieldSpec &s, const BrivoRef &ref,
                                   const QString &label, std::optional<QString> error)
{
    const QString key = s.key;
    auto *box = new PickBox(
        label, GlyphePath{glyphe::loupe()},
        [this, key, ref, label]() { launch(this, pickRef(key, ref, label)); }, []() {});
    box->set(refText(key), false);
    box->setError(error);
    boxes_[key] = box;
    return box;
}

QCoro::Task<> BrivoSchemaForm::pickRef(QString key, BrivoRef ref, QString label)
{
    ScreenGuard guard(this);
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    BrivoRef r = ref;
    QString title = label;
    const std::optional<Json> record =
        co_await guard(pickBrivoRef(this, std::move(r), std::move(title)));
    if (!record)
        co_return;
    refLabels_[key] = ref.label ? ref.label(*record) : asText((*record)["id"]);
    const Json *id = member(*record, "id");
    setValue(key, id ? *id : Json(nullptr));
}

void BrivoSchemaForm::setValue(const QString &key, Json value)
{
    values_[key.toStdString()] = std::move(value);
    const Json *v = member(values_, key.toStdString());
    if (auto it = boxes_.find(key); it != boxes_.end()) {
        const BrivoFieldSpec *s = spec(key);
        const bool time = s && s->kind == QLatin1String("datetime");
        const bool isDate = s && (s->kind == QLatin1String("date") || time);
        const QString shown =
            isDate && o_.hints.count(key) == 0 ? dateText(key, time) : refText(key);
        it->second->set(shown, isDate && s && !s->required && !shown.isEmpty());
        if (auto *requis = it->second->findChild<BrivoChampRequis *>())
            requis->setSatisfied(v && !v->is_null());
    }
    if (auto *sel = select(key))
        sel->setValue(v ? std::optional<Json>(*v) : std::nullopt);
}

BrivoField *BrivoSchemaForm::field(const QString &key) const
{
    const auto it = texts_.find(key);
    return it == texts_.end() ? nullptr : it->second;
}

BrivoSelect *BrivoSchemaForm::select(const QString &key) const
{
    return qobject_cast<BrivoSelect *>(control(key));
}

QWidget *BrivoSchemaForm::control(const QString &key) const
{
    const auto it = controls_.find(key);
    return it == controls_.end() ? nullptr : it->second;
}

QString BrivoSchemaForm::shownText(const QString &key) const
{
    if (const auto it = boxes_.find(key); it != boxes_.end())
        return it->second->text();
    if (BrivoSelect *s = select(key))
        return s->shownText();
    if (BrivoField *f = field(key))
        return f->text();
    return QString();
}

QString BrivoSchemaForm::errorText(const QString &key) const
{
    if (const auto it = boxes_.find(key); it != boxes_.end())
        return it->second->error();
    if (BrivoSelect *s = select(key))
        return s->shownUnder();
    if (BrivoField *f = field(key))
        return f->validationMessage() || fieldErrors_.count(key) ? f->shownUnder() : QString();
    return QString();
}

QString BrivoSchemaForm::loadErrorText() const
{
    return loadError_ ? loadError_->display() : QString();
}

bool BrivoSchemaForm::modifie() const
{
    for (const auto &[key, f] : texts_)
        if (f->text().trimmed() != trimmedTextOf(member(o_.initial, key.toStdString())))
            return true;
    for (auto it = values_.begin(); it != values_.end(); ++it) {
        if (texts_.count(qs(it.key())))
            continue;
        if (trimmedTextOf(&it.value()) != trimmedTextOf(member(o_.initial, it.key())))
            return true;
    }
    return false;
}

Json BrivoSchemaForm::corps() const
{
    Json body = o_.fixed.is_object() ? o_.fixed : Json::object();
    for (const QString &key : o_.fields) {
        const BrivoFieldSpec *s = spec(key);
        if (!s || s->readOnly)
            continue;
        const std::string k = key.toStdString();
        const auto text = texts_.find(key);
        if (text == texts_.end()) {
            const Json *value = member(values_, k);
            const Json sent = value ? *value : Json(nullptr);
            // Unchanged non-text values stay out of an edit.
            if (o_.id) {
                const Json *initial = member(o_.initial, k);
                if ((initial ? *initial : Json(nullptr)) == sent)
                    continue;
            }
            body[k] = sent;
            continue;
        }
        const QString typed = text->second->text().trimmed();
        const QString &kind = s->kind;
        if (kind == QLatin1String("integer")) {
            bool ok = false;
            const qlonglong n = typed.toLongLong(&ok);
            body[k] = ok ? Json(std::int64_t(n)) : Json(nullptr);
        } else if (kind == QLatin1String("decimal") || kind == QLatin1String("float")) {
            if (typed.isEmpty()) {
                body[k] = nullptr;
            } else {
                // French writing: decimal comma, spaces (also no-break ones) between thousands.
                QString number = typed;
                number.replace(QLatin1Char(','), QLatin1Char('.'));
                number.removeIf([](QChar c) { return c.isSpace(); });
                body[k] = ss(number);
            }
        } else if (typed.isEmpty() && !s->required && kind != QLatin1String("string")
                   && kind != QLatin1String("email") && kind != QLatin1String("url")) {
            body[k] = nullptr;
        } else {
            body[k] = ss(typed);
        }
    }
    return body;
}

QCoro::Task<> BrivoSchemaForm::enregistrer()
{
    if (saving_ || etat_ != Etat::Pret)
        co_return;
    ScreenGuard guard(this);
    Json body = corps();
    fieldErrors_.clear();
    showErrors();
    saving_ = true;
    updateButton();
    const std::shared_ptr<BrivoFormSource> source = source_;
    try {
        Json record = co_await guard(source->save(o_.id, std::move(body)));
        saving_ = false;
        emit saved();
        if (sheet_)
            sheet_->close(QVariant(QString::fromStdString(record.dump())));
    } catch (const BrivoApiError &e) {
        saving_ = false;
        for (const auto &[key, messages] : e.fieldErrors())
            fieldErrors_[key] = messages;
        showErrors();
        updateButton();
        BrivoToast::error(this, e.display());
    }
}

void BrivoSchemaForm::showErrors()
{
    for (const auto &[key, control] : controls_) {
        const auto it = fieldErrors_.find(key);
        std::optional<QString> error;
        if (it != fieldErrors_.end() && !it->second.isEmpty())
            error = it->second.join(QLatin1Char(' '));
        if (auto box = boxes_.find(key); box != boxes_.end())
            box->second->setError(error);
        else if (BrivoSelect *s = select(key))
            s->setError(error);
        else if (BrivoField *f = field(key))
            f->setError(error);
    }
}

void BrivoSchemaForm::updateButton()
{
    if (!save_)
        return;
    BrivoButton::State s = save_->state();
    s.loading = saving_;
    save_->setState(s);
    const bool enabled = !saving_ && scope_->valid();
    save_->setOnPressed(enabled ? std::function<void()>([this]() { launch(this, enregistrer()); })
                                : std::function<void()>());
}

QCoro::Task<std::optional<Json>> showBrivoFormSheet(QWidget *context, BrivoFormSheetOptions options)
{
    auto form = std::make_shared<QPointer<BrivoSchemaForm>>();
    BrivoSheetOptions sheet;
    sheet.title = options.title;
    sheet.icon = options.icon;
    sheet.bare = true;
    sheet.estModifie = [form]() { return *form && (*form)->modifie(); };
    auto builder = [form, options](BrivoSheet &s) -> QWidget * {
        auto *w = new BrivoSchemaForm(options, &s);
        *form = w;
        return w;
    };
    const QVariant saved = co_await showBrivoSheet(context, std::move(builder), std::move(sheet));
    if (!saved.isValid())
        co_return std::nullopt;
    std::optional<Json> record = parseJson(saved.toString().toUtf8());
    co_return record;
}

}  // namespace brivo
