#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>

#include <optional>

#include <qcoro/qcorotask.h>

namespace brivo {

class BinaryMessenger;

// The platform's accessibility display settings (high contrast, reduced transparency), read
// and followed over the "brivo/plateforme" channel, and a clipboard copy that wipes itself.
class BrivoPlateforme final : public QObject {
    Q_OBJECT
public:
    static BrivoPlateforme &instance();

    // The messenger towards the native shell, set once at start (nullptr in tests that
    // have no shell: every question is then answered false).
    static void setMessenger(BinaryMessenger *messenger);
    [[nodiscard]] static BinaryMessenger *messenger();

    // Both start listening to the platform on first read.
    [[nodiscard]] bool contrasteEleve();
    [[nodiscard]] bool transparenceReduite();
    // Asks the platform, stores and returns the answer (false when the shell cannot answer).
    QCoro::Task<bool> reduireTransparence();
    // A thumbnail of the first page of a PDF: never available on this platform.
    static QCoro::Task<std::optional<QImage>> vignettePdf(QByteArray bytes, int width);
    // Copies text and clears the clipboard 60 s later if it still holds that text.
    void copierLocal(const QString &text);

signals:
    void contrasteEleveChanged(bool value);
    void transparenceReduiteChanged(bool value);

private:
    BrivoPlateforme() = default;
    void ecouter();
    QCoro::Task<void> lireContraste();
    void setContraste(bool value);
    void setTransparence(bool value);

    bool contraste_ = false;
    bool transparence_ = false;
    bool listening_ = false;
    std::uint64_t wipeTimer_ = 0;
};

}  // namespace brivo
