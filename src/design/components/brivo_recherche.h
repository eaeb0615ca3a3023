#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace brivo {

// The clear button of text fields: a filled cross in the tertiary text colour, "Effacer".
class BrivoBoutonEffacer final : public QAbstractButton {
    Q_OBJECT
public:
    explicit BrivoBoutonEffacer(std::function<void()> onPressed, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The pill search input above lists. Every edit goes to onChanged; the clear button shows while
// there is text (also text set from code, which reports nothing).
class BrivoRecherche final : public QWidget {
    Q_OBJECT
public:
    explicit BrivoRecherche(QString placeholder,
                            std::function<void(const QString &)> onChanged = {},
                            QWidget *parent = nullptr);

    // The text input (the caller may set its text, focus it, or listen to it).
    [[nodiscard]] QLineEdit *champ() const { return edit_; }
    [[nodiscard]] QString text() const;
    void setText(const QString &text);
    void setOnChanged(std::function<void(const QString &)> onChanged);
    [[nodiscard]] BrivoBoutonEffacer *boutonEffacer() const { return clear_; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void effacer();
    void restyle();

    QString placeholder_;
    std::function<void(const QString &)> onChanged_;
    QLineEdit *edit_;
    BrivoBoutonEffacer *clear_;
};

}  // namespace brivo
