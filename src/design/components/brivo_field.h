#pragma once

// The text field of every form and sheet, the form scope that tells a form whether all its
// required inputs are satisfied, and the marker that lets any other input take part in it.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace brivo {

class BrivoTextLabel;
class BrivoBoutonEffacer;

// A text validator: the message for a trimmed text, or none when valid; the keyboard kind and
// autofill hints it brings.
struct BrivoValidation {
    std::function<std::optional<QString>(const QString &)> check;
    QString keyboard;
    QStringList autofill;
    bool strict = false;  // left false by both shared validators

    static const BrivoValidation &email();
    static const BrivoValidation &url();
};

// The scope of one form: registrants' checks, and `valid` recomputed at most once per frame.
class BrivoFormulaire final : public QObject {
    Q_OBJECT
public:
    // Attached to the widget that holds the form; found by every input below it.
    explicit BrivoFormulaire(QWidget *root);
    [[nodiscard]] static BrivoFormulaire *de(const QWidget *widget);

    void inscrire(const QObject *registrant, std::function<bool()> check);
    // Moves a registrant to the scope above `where` (registering `check` unless empty).
    static void rattacher(QPointer<BrivoFormulaire> &current, const QWidget *where,
                          const QObject *registrant, std::function<bool()> check);
    void retirer(const QObject *registrant);
    // Schedules one recomputation after the current frame.
    void maj();
    [[nodiscard]] bool valid() const { return valid_; }
    [[nodiscard]] int recomputations() const { return recomputations_; }

signals:
    void validChanged(bool valid);

private:
    std::map<const QObject *, std::function<bool()>> checks_;
    bool valid_ = true;
    bool scheduled_ = false;
    int recomputations_ = 0;
};

// Lets a non-text input take part in the scope above `input`: satisfied or not.
class BrivoChampRequis final : public QObject {
    Q_OBJECT
public:
    BrivoChampRequis(QWidget *input, bool satisfied);
    ~BrivoChampRequis() override;
    void setSatisfied(bool satisfied);
    [[nodiscard]] bool satisfied() const { return satisfied_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();
    QPointer<QWidget> input_;
    QPointer<BrivoFormulaire> scope_;
    bool satisfied_;
};

// The shared single- and multi-line text field: label, input, help or error.
class BrivoField final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString placeholder;
        QString help;
        std::optional<QString> error;  // given by the caller; hides help and validation
        QString initial;
        std::function<void(const QString &)> onChanged;
        std::function<void(const QString &)> onSubmitted;
        bool obscure = false;
        bool revealable = true;
        int minLines = 1;
        std::optional<int> maxLines = 1;  // none: grows without limit
        QWidget *prefix = nullptr;
        QWidget *suffix = nullptr;
        QString suffixText;  // a short unit after the text ("€")
        bool enabled = true;
        bool autofocus = false;
        const BrivoValidation *validation = nullptr;
        bool required = false;
        bool bare = false;
        bool numeric = false;  // digits keyboard
    };
    explicit BrivoField(Options options, QWidget *parent = nullptr);
    ~BrivoField() override;

    // The text read for a label: " *" dropped, ", obligatoire" added when required.
    [[nodiscard]] static QString libelleLu(const QString &label, bool required);

    [[nodiscard]] QString text() const;
    // Sets the text from code (the field's controller).
    void setText(const QString &text);
    void setError(std::optional<QString> error);
    // Replaces the help shown under the field when there is no error.
    void setHelp(const QString &help);
    [[nodiscard]] std::optional<QString> validationMessage() const { return message_; }
    // What is shown under the field: the error, else the validation message, else the help.
    [[nodiscard]] QString shownUnder() const;
    [[nodiscard]] bool grows() const;
    [[nodiscard]] bool valide() const;
    [[nodiscard]] QWidget *input() const;
    [[nodiscard]] BrivoBoutonEffacer *clearButton() const { return clear_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setupLayout();
    void surChangement(const QString &text);
    void prendreTexte(const QString &text);
    void valider();
    void refreshUnder();
    void attachScope();
    void attendreArrivee();
    void prendreFocus();
    void fitHeight();

    Options o_;
    QLineEdit *line_ = nullptr;
    QPlainTextEdit *area_ = nullptr;
    BrivoTextLabel *under_ = nullptr;
    BrivoBoutonEffacer *clear_ = nullptr;
    QString texte_;
    std::optional<QString> message_;
    QPointer<BrivoFormulaire> scope_;
    bool autofocusDone_ = false;
    bool settingText_ = false;
};

}  // namespace brivo
