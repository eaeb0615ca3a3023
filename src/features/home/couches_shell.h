#pragma once

// The layers the shell lays over the current branch: the agents layer around the AI-activity
// layer. Each holds a transparent overlay that its subsystem fills, and hides it while the
// page shown is immersive.

#include <QProperty>
#include <QString>
#include <QWidget>

#include <optional>

namespace brivo::home {

class CoucheShell : public QWidget {
    Q_OBJECT
public:
    CoucheShell(QWidget *enfant, QString nom, QWidget *parent = nullptr);
    void setImmersif(bool immersif);
    [[nodiscard]] bool immersif() const { return immersif_; }
    // What the layer's subsystem draws over the branch (lets the pointer through where it
    // draws nothing).
    [[nodiscard]] QWidget *surcouche() const { return surcouche_; }
    [[nodiscard]] QWidget *enfant() const { return enfant_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *enfant_;
    QWidget *surcouche_;
    bool immersif_ = false;
};

// The agents layer; the current page may declare its agent (⇧⌘J opens it).
class CoucheAgents final : public CoucheShell {
    Q_OBJECT
public:
    explicit CoucheAgents(QWidget *enfant, QWidget *parent = nullptr);
    static QProperty<std::optional<QString>> &agentDeLaPage();
};

// The AI-activity layer.
class CoucheActiviteIA final : public CoucheShell {
    Q_OBJECT
public:
    explicit CoucheActiviteIA(QWidget *enfant, QWidget *parent = nullptr);
};

}  // namespace brivo::home
