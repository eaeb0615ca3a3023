#pragma once

// Small views of the activation screen: the three-step strip, the security rows of the
// greeting, the choice cards, the information box, the rescue-code grid, and saving the code.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace brivo::setup {

// Three pill bars, the first n in the brand colour.
class FriseEtapes final : public QWidget {
public:
    explicit FriseEtapes(int n, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {300, 4}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int n_;
};

// A brand-coloured icon and a sentence whose first words are bold.
class LigneSecurite final : public QWidget {
public:
    LigneSecurite(const QString &icone, const QString &gras, const QString &suite,
                  QWidget *parent = nullptr);
};

// A choice card with its radio mark; a click chooses it.
class CarteChoix final : public QWidget {
public:
    CarteChoix(const QString &titre, const QString &texte, const QString &badge, bool choisie,
               std::function<void()> choisir, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool choisie_;
    std::function<void()> choisir_;
};

// A tinted box with a bold title and paragraphs.
class EncartInfo final : public QWidget {
public:
    EncartInfo(const QString &titre, const QStringList &paragraphes, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The 20 emojis in 5 columns, each above its position; read as one label.
class GrilleSecours final : public QWidget {
public:
    explicit GrilleSecours(const QStringList &code, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Saves the rescue code in a text file the person picks (the system has no share sheet here).
void enregistrerCodeSecours(QWidget *contexte, const QString &email, const QStringList &code);

}  // namespace brivo::setup
