#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace brivo::runner {

// The desktop's own settings that Runner follows (accessibility, title-bar double click).
// The process-wide instance reads GSettings; tests install their own.
class ReglagesBureau : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Reduce transparency, increase contrast: nothing when the desktop has no readable setting.
    [[nodiscard]] virtual std::optional<bool> reduireTransparence() const = 0;
    [[nodiscard]] virtual std::optional<bool> contrasteEleve() const = 0;
    // The title-bar double-click action in the words of the desktop ("Minimize", "None",
    // "Maximize"), or nothing.
    [[nodiscard]] virtual std::optional<QString> actionDoubleClic() const = 0;

    static ReglagesBureau &instance();
    // Replaces the process-wide instance (not owned); nullptr restores the desktop's.
    static void setInstance(ReglagesBureau *reglages);

signals:
    // The accessibility display options may have changed.
    void accessibiliteChangee();
};

// The GNOME settings, read with the gsettings tool, watched with "gsettings monitor".
class ReglagesGSettings final : public ReglagesBureau {
    Q_OBJECT
public:
    explicit ReglagesGSettings(QObject *parent = nullptr);
    ~ReglagesGSettings() override;

    std::optional<bool> reduireTransparence() const override;
    std::optional<bool> contrasteEleve() const override;
    std::optional<QString> actionDoubleClic() const override;

private:
    class Moniteur;
    Moniteur *moniteur_ = nullptr;
};

}  // namespace brivo::runner
