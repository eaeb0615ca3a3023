#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace brivo {
class BrivoField;
class BrivoTextLabel;
}  // namespace brivo

namespace brivo::setup {

class FonduEnchaine;

// The space address field: one line that refuses whitespace and lower-cases what is typed;
// while the text is a bare space name it shows the service's domain after the text, and its
// help line says what will be opened.
class ChampEspace final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString libelle;
        std::optional<QString> erreur;
        bool autofocus = false;
        bool actif = true;
        std::function<void(const QString &)> surValidation;  // the keyboard's "go"
        std::function<void(const QString &)> surChangement;
        QString texte;
    };
    static constexpr int kMargeSuffixe = 76;

    explicit ChampEspace(Options options, QWidget *parent = nullptr);

    [[nodiscard]] QString text() const;
    void setText(const QString &text);
    void setErreur(std::optional<QString> erreur);
    void setActif(bool actif);
    [[nodiscard]] QLineEdit *saisie() const;
    [[nodiscard]] BrivoField *champ() const { return champ_; }

    // The domain suffix (".brivo.fr") and whether it shows now.
    [[nodiscard]] static QString suffixe();
    [[nodiscard]] bool suffixeVisible() const;
    // The help line for the current text (shown when there is no error).
    [[nodiscard]] QString aide() const;
    [[nodiscard]] static QString libelleLu(const QString &texte);
    // The 180 ms cross-fade of the help line.
    [[nodiscard]] FonduEnchaine *fonduAide() const { return fonduAide_; }
    static constexpr int kFonduAideMs = 180;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void rafraichir();

    Options o_;
    BrivoField *champ_ = nullptr;
    BrivoTextLabel *suffixe_ = nullptr;
    bool focusPris_ = false;
    FonduEnchaine *fonduAide_ = nullptr;
    QString aideMontree_;
};

}  // namespace brivo::setup
