#pragma once

// The create-or-edit form of a REST resource, built from the server's field schema (OPTIONS):
// one control per field, and a create (POST) or update (PATCH) on save whose field errors
// appear beside their fields.

#include "core/api/brivo_api_error.h"
#include "design/components/brivo_form_source.h"
#include "design/components/brivo_glyphes_kit.h"
#include "design/components/brivo_ref_picker.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace brivo {

class BrivoButton;
class BrivoField;
class BrivoFormulaire;
class BrivoSelect;
class BrivoSheet;
class BrivoTextLabel;

// A caller's presentation hint for one field; every member optional.
struct BrivoFieldHint {
    std::optional<QString> label;
    std::optional<QString> help;
    bool longText = false;
    std::optional<BrivoRef> reference;
    bool euros = false;
    // Builds the field in place of the standard one (label, error, current text); the field
    // it returns holds the key's text.
    std::function<BrivoField *(const QString &label, std::optional<QString> error, QString text)>
        builder;
};

struct BrivoFormSheetOptions {
    QStringList fields;  // keys, in display order
    QString resource;    // e.g. "emails/contacts"
    // Where the schema is read and the record saved; none: the REST resource above.
    std::shared_ptr<BrivoFormSource> source;
    QString title;
    std::function<QWidget *()> entete;  // block above the fields
    Json fixed = Json::object();        // always sent; a visible field of the same key wins
    std::map<QString, BrivoFieldHint> hints;
    QString icon = QStringLiteral("pencil");
    std::optional<QString> id;  // editing when set
    Json initial = Json::object();
};

// The form inside the sheet (public for tests and for features that embed it).
class BrivoSchemaForm final : public QWidget {
    Q_OBJECT
public:
    BrivoSchemaForm(BrivoFormSheetOptions options, BrivoSheet *sheet, QWidget *parent = nullptr);
    ~BrivoSchemaForm() override;

    enum class Etat { Chargement, Echec, Pret };
    [[nodiscard]] Etat etat() const { return etat_; }
    [[nodiscard]] bool saving() const { return saving_; }
    // Whether anything differs from the initial values (trimmed).
    [[nodiscard]] bool modifie() const;
    // The body that saving would send now.
    [[nodiscard]] Json corps() const;
    [[nodiscard]] QStringList visibleKeys() const;
    [[nodiscard]] BrivoField *field(const QString &key) const;
    [[nodiscard]] BrivoSelect *select(const QString &key) const;
    [[nodiscard]] QWidget *control(const QString &key) const;
    // The text a date or reference box shows, and the message under any control.
    [[nodiscard]] QString shownText(const QString &key) const;
    [[nodiscard]] QString errorText(const QString &key) const;
    [[nodiscard]] BrivoButton *saveButton() const { return save_; }
    [[nodiscard]] QString loadErrorText() const;
    // Sets a non-text value as a control would (tests; pickers).
    void setValue(const QString &key, Json value);
    // Saves as the button does.
    QCoro::Task<> enregistrer();

    [[nodiscard]] static bool looksLong(const QString &key);
    // What a date field stores: "yyyy-MM-dd", or the local moment in UTC (ISO 8601).
    [[nodiscard]] static QString texteDate(QDate day, std::optional<QTime> time, bool withTime);
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

signals:
    void ready();
    void saved();

private:
    class PickBox;
    QCoro::Task<> load();
    void build();
    QWidget *makeControl(const BrivoFieldSpec &spec);
    QWidget *dateField(const BrivoFieldSpec &spec, const QString &label,
                       std::optional<QString> error, bool time);
    QWidget *refField(const BrivoFieldSpec &spec, const BrivoRef &ref, const QString &label,
                      std::optional<QString> error);
    QCoro::Task<> pickDate(QString key, bool time);
    QCoro::Task<> pickRef(QString key, BrivoRef ref, QString label);
    void showErrors();
    void reajuster();
    void updateButton();
    [[nodiscard]] const BrivoFieldSpec *spec(const QString &key) const;
    [[nodiscard]] QString refText(const QString &key) const;
    [[nodiscard]] QString dateText(const QString &key, bool time) const;

    BrivoFormSheetOptions o_;
    std::shared_ptr<BrivoFormSource> source_;
    QPointer<BrivoSheet> sheet_;
    Etat etat_ = Etat::Chargement;
    std::optional<FieldSchema> schema_;
    std::optional<BrivoApiError> loadError_;
    Json values_;
    std::map<QString, BrivoField *> texts_;  // the keys with a text controller
    std::map<QString, QWidget *> controls_;
    std::map<QString, PickBox *> boxes_;
    std::map<QString, QString> refLabels_;
    std::map<QString, QStringList> fieldErrors_;
    bool saving_ = false;
    BrivoFormulaire *scope_ = nullptr;
    BrivoButton *save_ = nullptr;
    QWidget *body_ = nullptr;
};

// Opens the form in a sheet; completes with the record the server sent back, or none when
// the user closed it.
QCoro::Task<std::optional<Json>> showBrivoFormSheet(QWidget *context,
                                                    BrivoFormSheetOptions options);

}  // namespace brivo
