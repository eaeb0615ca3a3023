#pragma once

#include "core/session/user_model.h"
#include "features/vault/coffre_modele.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLineEdit;

namespace brivo {
class BrivoApiError;
class BrivoButton;
}  // namespace brivo

namespace brivo::vault {

class LignesCoffre;

// One field of an entry: label above the value; a secret value stays masked until the eye
// reveals it; the copy button copies the real value and clears the clipboard a minute later.
class RevealField final : public QWidget {
    Q_OBJECT
public:
    RevealField(QString label, QString value, bool secret = false, QWidget *parent = nullptr);
    [[nodiscard]] QString shown() const;
    [[nodiscard]] bool revealed() const { return revealed_; }
    void toggle();
    void copy();

private:
    void refresh();
    QString label_, value_;
    bool secret_;
    bool revealed_ = false;
    QWidget *valueLabel_ = nullptr;
    BrivoButton *eye_ = nullptr;
};

// The body of an entry's sheet: its filled fields, the open button of a file, its notes.
class EntryBody final : public QWidget {
    Q_OBJECT
public:
    EntryBody(const VaultEntry &entry, const Json &content, std::function<void()> openFile,
              QWidget *parent = nullptr);
};

// The fields of an entry form; `valeurs` reads them as typed.
class EntryForm final : public QWidget {
    Q_OBJECT
public:
    EntryForm(QString type, std::optional<Json> content, QWidget *parent = nullptr);
    [[nodiscard]] std::map<QString, QString> valeurs() const;
    [[nodiscard]] QWidget *champ(const QString &cle) const;
    // The content "Enregistrer" gives.
    [[nodiscard]] Json contenu() const;

private:
    QString type_;
    std::map<QString, QWidget *> champs_;
};

// One folder of the vault: its entries, decrypted here; the owner adds, edits, deletes and
// shares (read-only) with colleagues.
class VaultDetailScreen final : public QWidget {
    Q_OBJECT
public:
    enum class Corps { chargement, erreur, illisible, entrees, vide };

    VaultDetailScreen(VaultSummary summary, UserModel user, QWidget *parent = nullptr);
    ~VaultDetailScreen() override;

    QCoro::Task<void> _load();
    // Shows an opened folder (what a load ends with).
    void prendre(CoffreOuvert opened);
    QCoro::Task<void> _openEntry(std::int64_t id);
    QCoro::Task<void> _addEntry();
    QCoro::Task<std::optional<Json>> _entryForm(QString type, std::optional<Json> content);
    QCoro::Task<void> _saveEntry(QString type, Json content, std::optional<std::int64_t> id);
    QCoro::Task<void> _deleteEntry(std::int64_t id);
    // The deletion itself, once confirmed.
    QCoro::Task<void> supprimer(std::int64_t id);
    QCoro::Task<void> _downloadFile(VaultEntry entry, Json content);
    QCoro::Task<void> _openShare();
    // Seals the folder for a colleague and shares it.
    QCoro::Task<void> partagerAvec(VaultUser colleague);
    // The colleagues that may receive the folder (with keys, not the user).
    QCoro::Task<std::vector<VaultUser>> destinataires();
    void _erreur(const BrivoApiError &error);

    [[nodiscard]] Corps corps() const;
    [[nodiscard]] const QString &titre() const { return titre_; }
    [[nodiscard]] bool proprietaire() const { return proprietaire_; }
    [[nodiscard]] bool cleOuverte() const { return cle_.has_value(); }
    [[nodiscard]] const std::vector<VaultEntry> &entries() const { return entries_; }
    [[nodiscard]] const std::map<std::int64_t, Json> &contents() const { return contents_; }
    [[nodiscard]] bool chargement() const { return chargement_; }
    // Rows shown: title and subtitle, after the filter.
    [[nodiscard]] std::vector<std::pair<QString, QString>> lignes() const;
    [[nodiscard]] QString ligneEntete() const;
    // The page's actions as offered now.
    [[nodiscard]] bool partageOffert() const { return proprietaire_; }
    [[nodiscard]] bool ajoutOffert() const { return proprietaire_ && cle_.has_value(); }
    void filtrer(const QString &query);

    // Opens a decrypted file for a preview, deleted after it (replaceable in tests).
    using Apercu = std::function<QCoro::Task<bool>(QString chemin, QString mime)>;
    static Apercu &apercu();

private:
    void reconstruire();
    QWidget *construireCorps();
    void remplirLignes();

    VaultSummary summary_;
    UserModel user_;
    std::optional<SecretBytes> cle_;
    QString titre_;
    bool proprietaire_;
    bool chargement_ = true;
    bool echec_ = false;
    bool premiereVue_ = false;
    std::vector<VaultEntry> entries_;
    std::map<std::int64_t, Json> contents_;
    QString filtre_;
    std::vector<int> visibles_;
    LignesCoffre *modele_ = nullptr;
    QWidget *page_ = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

}  // namespace brivo::vault
