#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace brivo {

// The frame of a routed page: a title bar (with a back button when the page can be closed)
// over the content. The one seam between the app's route pages and the page scaffold.
[[nodiscard]] QWidget *cadrePage(const QString &titre, QWidget *contenu);

// The page a route shows when it cannot show its screen: a titled page holding an
// information state with the title, a text and an optional action.
class PageMessage final : public QWidget {
    Q_OBJECT
public:
    PageMessage(QString titre, QString texte, QString libelleAction = {},
                std::function<void()> onAction = {}, QWidget *parent = nullptr);

    [[nodiscard]] const QString &titre() const { return titre_; }
    [[nodiscard]] const QString &texte() const { return texte_; }
    [[nodiscard]] const QString &libelleAction() const { return libelleAction_; }
    // Runs the action as its button does (nothing without one).
    void declencher();

private:
    QString titre_, texte_, libelleAction_;
    std::function<void()> onAction_;
};

// The loading page: an empty title over a centred activity indicator.
class PageChargement final : public QWidget {
    Q_OBJECT
public:
    explicit PageChargement(QWidget *parent = nullptr);
};

}  // namespace brivo
