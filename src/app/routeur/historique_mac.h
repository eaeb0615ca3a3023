#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace brivo {

// Back and forward over the router, as a browser does: back pops the router once, forward
// goes to the location that back left. Any other navigation discards the forward history.
class HistoriqueMac final : public QObject {
    Q_OBJECT
public:
    static HistoriqueMac &instance();

    [[nodiscard]] bool peutReculer() const;
    [[nodiscard]] bool peutAvancer() const { return !suivants_.isEmpty(); }
    void reculer();
    void avancer();

    [[nodiscard]] const QStringList &suivants() const { return suivants_; }
    [[nodiscard]] bool enArriere() const { return enArriere_; }

    // Back to a fresh history following the current location (tests).
    void reinitialiser();

private:
    HistoriqueMac();
    void suivre();

    QStringList suivants_;
    QString actuel_;
    bool enArriere_ = false;
    bool enAvant_ = false;
};

// The sections of the home shell, for the menu bar's "Aller" menu.
class EspacesMenus final : public QObject {
    Q_OBJECT
public:
    static EspacesMenus &instance();

    [[nodiscard]] const QStringList &noms() const { return noms_; }
    [[nodiscard]] int revision() const { return revision_; }
    [[nodiscard]] const std::function<void(int)> &choisir() const { return choisir_; }
    // The selector always changes; the names (and the revision) only when they differ.
    void poser(const QStringList &noms, std::function<void(int)> choisir);

signals:
    void revisionChanged(int revision);

private:
    EspacesMenus() = default;
    QStringList noms_;
    std::function<void(int)> choisir_;
    int revision_ = 0;
};

}  // namespace brivo
