#pragma once

#include "design/theme/brivo_type.h"

#include <QDate>
#include <QTime>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace brivo {

// A month calendar: picking an enabled day reports it at once.
class BrivoCalendrier final : public QWidget {
    Q_OBJECT
public:
    BrivoCalendrier(QDate first, QDate selected, QDate last, QWidget *parent = nullptr);
    [[nodiscard]] QDate mois() const { return month_; }  // first day of the month shown
    [[nodiscard]] QDate selection() const { return selected_; }
    [[nodiscard]] bool canGoBack() const;
    [[nodiscard]] bool canGoForward() const;
    void moisPrecedent();
    void moisSuivant();
    // The cell of a day of the month shown, in widget coordinates.
    [[nodiscard]] QRect cellule(QDate day) const;
    [[nodiscard]] QSize sizeHint() const override { return {316, 300}; }

signals:
    void choisi(QDate day);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    [[nodiscard]] QDate gridStart() const;
    [[nodiscard]] QRect navRect(bool forward) const;
    QDate first_, last_, selected_, month_;
};

// A wheel of numbers (hours or minutes): scroll, arrow keys or click a row.
class BrivoRoue final : public QWidget {
    Q_OBJECT
public:
    BrivoRoue(int count, int value, QWidget *parent = nullptr);
    [[nodiscard]] int value() const { return value_; }
    void setValue(int value);
    [[nodiscard]] QSize sizeHint() const override { return {80, 216}; }

signals:
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int count_;
    int value_;
};

// Asks for a date between first and last; nothing when the bubble is closed without a pick.
QCoro::Task<std::optional<QDate>> brivoChoisirDate(QWidget *context, QDate first, QDate initial,
                                                   QDate last);
// Asks for a time of day; nothing unless confirmed with "OK".
QCoro::Task<std::optional<QTime>> brivoChoisirHeure(QWidget *context, QTime initial);

// A one-line French relative date that refreshes itself every minute; the exact date goes to
// the tooltip and to assistive technologies. Takes no space without a readable date.
class BrivoDateRelative final : public QWidget {
    Q_OBJECT
public:
    BrivoDateRelative(QVariant date, BrivoTextStyle style, QString prefix = {},
                      QWidget *parent = nullptr);
    ~BrivoDateRelative() override;
    [[nodiscard]] QString texte() const { return texte_; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    QVariant date_;
    BrivoTextStyle style_;
    QString prefix_;
    QString texte_;
    std::uint64_t timer_ = 0;
};

}  // namespace brivo
