#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <optional>

#include "core/channels/method_channel.h"

#include <QMessageBox>

namespace brivo::runner {

class FondDepot;

// The one main window: hosts App's root widget over the drop background, restores or centres
// its frame, hides instead of closing and opens the "brivo/mac" channel at start-up.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    static inline const QString kCleCadre = QStringLiteral("DadidIDI.FenetrePrincipale");
    static inline const QString kCanalMac = QStringLiteral("brivo/mac");
    static constexpr int kLargeurMax = 1320;
    static constexpr int kHauteurMax = 860;

    enum class Apparence { Systeme, Sombre, Clair };

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence: the frame, then Runner's services in their order, then
    // "brivo/mac".
    void demarrer(BinaryMessenger *messagerie);
    // Channel names in the order start-up registered them.
    [[nodiscard]] static const QStringList &canauxEnregistres();

    // Restores the saved frame, or centres a window of at most 1320 x 860 on its screen.
    void restaurerCadre();
    // The centred frame for a screen's available area (none: no screen at all).
    [[nodiscard]] static QRect cadreCentre(std::optional<QRect> zone);

    void setContenu(QWidget *racine);
    [[nodiscard]] FondDepot *fond() const { return fond_; }
    [[nodiscard]] const std::optional<MethodChannel> &canal() const { return canal_; }

    // Hides (leaving full screen first); the process keeps running.
    void masquer();
    // Shows, raises and activates the window, then sends "visible".
    void montrer();
    // Files opened with the application: kept for App, window shown, "fichiersDock" sent.
    void recevoirFichiersDock(const QStringList &chemins);
    // Paths opened with the application that App has not collected yet (whole process).
    [[nodiscard]] static QStringList &fichiersDock();

    // Shows a window-modal alert; fini receives the chosen index (or -1) exactly once.
    void montrerAlerte(const ChannelValue &arguments, std::function<void(qint64)> fini);
    [[nodiscard]] QMessageBox *alerteOuverte() const { return alerte_; }

    void setApparence(Apparence apparence);
    [[nodiscard]] Apparence apparence() const { return apparence_; }
    // The count shown on the launcher entry and in the title; 0 hides it.
    void setBadge(qint64 n);
    [[nodiscard]] qint64 badge() const { return badge_; }
    // The desktop's own title-bar double click.
    void doubleClicBarre();
    // Ends the application: the windows may then close.
    static void quitterApplication();
    [[nodiscard]] bool masquerApresPleinEcran() const { return masquerApresPleinEcran_; }

signals:
    void etatFenetreChange();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void sauverCadre();
    void envoyer(const QString &evenement) const;

    FondDepot *fond_ = nullptr;
    std::optional<MethodChannel> canal_;
    bool masquerApresPleinEcran_ = false;
    bool quitter_ = false;
    Apparence apparence_ = Apparence::Systeme;
    qint64 badge_ = 0;
    QPointer<QMessageBox> alerte_;
};

}  // namespace brivo::runner
