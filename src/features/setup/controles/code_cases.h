#pragma once

// The eight boxes in which the 8-character pairing code is typed: two groups of four that
// accept only the code's characters, move the focus from box to box, spread a pasted code,
// show an error state and call back once the eighth character is in.

#include <QObject>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

namespace brivo::setup {

// The boxes' texts, the box that should hold the focus, and the error flag.
class CodeCasesController final : public QObject {
    Q_OBJECT
public:
    static constexpr int kCases = 8;
    static inline const QString kAlphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");

    explicit CodeCasesController(std::function<void(const QString &code)> complet,
                                 QObject *parent = nullptr);

    [[nodiscard]] QString code() const;
    [[nodiscard]] const QString &texte(int index) const { return textes_.at(std::size_t(index)); }
    [[nodiscard]] int focus() const { return focus_; }
    [[nodiscard]] bool erreur() const { return erreur_; }

    // A box's text changed (typed, pasted, erased).
    void caseModifiee(int index, const QString &nouveau);
    // Spreads a code over the boxes.
    void remplir(const QString &texte);
    // Backspace in an empty box.
    void retourArriere(int index);
    // Empties every box, focus in the first.
    void vider();
    void setErreur(bool erreur);
    // After it, nobody is notified.
    void liberer();

    // Upper case, then only the code's alphabet.
    [[nodiscard]] static QString filtrer(const QString &texte);

signals:
    void change();
    // The box that should take the focus.
    void focusDemande(int index);

private:
    void notifier();
    void focaliser(int index);

    std::array<QString, kCases> textes_;
    std::function<void(const QString &)> complet_;
    int focus_ = 0;
    bool erreur_ = false;
    bool libere_ = false;
};

class CaseCode;

// The layout of the boxes for the available width W: one row of two groups separated by a
// dash while (W − 58) / 8 is at least 34, two rows of four below.
class CodeCases final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHauteurCase = 56;
    static constexpr int kEcart = 6;
    static constexpr int kSeparateur = 22;
    static constexpr int kEcartRangs = 10;

    explicit CodeCases(CodeCasesController *controleur, QWidget *parent = nullptr);

    void setActif(bool actif);
    [[nodiscard]] CaseCode *caseA(int index) const { return cases_.at(std::size_t(index)); }
    // The width of one box and the number of rows for a width.
    [[nodiscard]] static int largeurCase(int largeur);
    [[nodiscard]] static int rangs(int largeur);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int largeur) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void disposer();
    void synchroniser();

    CodeCasesController *controleur_;
    std::array<CaseCode *, CodeCasesController::kCases> cases_{};
    QRect separateur_;
};

// One box: painted, one character, its own key handling.
class CaseCode final : public QWidget {
    Q_OBJECT
public:
    CaseCode(int index, CodeCasesController *controleur, QWidget *parent = nullptr);
    void setTexte(const QString &texte);
    void setErreur(bool erreur);
    [[nodiscard]] const QString &texte() const { return texte_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void saisir(const QString &ajout);

    int index_;
    CodeCasesController *controleur_;
    QString texte_;
    bool erreur_ = false;
};

}  // namespace brivo::setup
