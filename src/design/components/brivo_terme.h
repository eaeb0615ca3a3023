#pragma once

#include "design/generated/termes_table.h"
#include "design/theme/brivo_type.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace brivo {

[[nodiscard]] const DonneesTerme *terme(const QString &cle);

// A word shown with a dotted underline and a tooltip; a click explains it in a sheet. A key
// missing from the table gives the plain text.
class BrivoTerme final : public QWidget {
    Q_OBJECT
public:
    BrivoTerme(QString cle, QString texte, QWidget *parent = nullptr);
    // The term takes the style of the text around it (a heading stays a heading).
    BrivoTerme(QString cle, QString texte, BrivoTextStyle ambiant, QWidget *parent = nullptr);

    // Opens the explanation sheet; completes when it is closed (at once for an unknown key).
    static QCoro::Task<void> expliquer(QWidget *context, QString cle);
    [[nodiscard]] bool estConnu() const { return terme_ != nullptr; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString cle_;
    [[nodiscard]] BrivoTextStyle style() const;
    QString texte_;
    std::optional<BrivoTextStyle> ambiant_;
    const DonneesTerme *terme_;
    bool down_ = false;
};

}  // namespace brivo
