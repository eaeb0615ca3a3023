#pragma once

// One row of the onboarding lists: a leading mark (a step's disc, or a given widget such as a
// module tile), a title, a subtitle and, when it leads somewhere, a chevron.

#include <QString>
#include <QWidget>

#include <functional>

namespace brivo::onboarding {

class RangeeEtape final : public QWidget {
public:
    enum class Marque { faite, courante, autre, apparence, widget };
    RangeeEtape(Marque marque, QString rang, const QString &titre, const QString &sousTitre,
                bool chevron, std::function<void()> ouvrir, QWidget *tete = nullptr,
                QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Marque marque_;
    QString rang_;
    bool chevron_;
    std::function<void()> ouvrir_;
};

}  // namespace brivo::onboarding
