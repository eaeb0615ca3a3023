#pragma once

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

namespace brivo {

// One explained term: a plain paraphrase, its proper name and one or two sentences.
struct DonneesTerme {
    QString cle;
    QString libelleCourt;
    QString titre;
    QString texte;
};

// The table of terms, in stored order.
[[nodiscard]] const std::vector<DonneesTerme> &termes();
[[nodiscard]] const DonneesTerme *terme(const QString &cle);

// A word shown with a dotted underline and a tooltip; a click explains it in a sheet. A key
// missing from the table gives the plain text.
class BrivoTerme final : public QWidget {
    Q_OBJECT
public:
    BrivoTerme(QString cle, QString texte, QWidget *parent = nullptr);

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
    QString texte_;
    const DonneesTerme *terme_;
    bool down_ = false;
};

}  // namespace brivo
