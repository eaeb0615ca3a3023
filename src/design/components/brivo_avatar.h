#pragma once

#include "design/kit/image_distante.h"
#include "design/theme/brivo_color.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace brivo {

// A person, a mailbox or a company as a photo or coloured initials (disc, or rounded square),
// with an optional presence dot. The initials show while the photo loads and when it fails.
class BrivoAvatar final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString name;
        QString photoUrl;
        double size = 36;
        bool square = false;
        std::optional<bool> presence;
        std::optional<BrivoColor> color;
    };
    explicit BrivoAvatar(Options options, QWidget *parent = nullptr);

    // At most two letters, or "?".
    [[nodiscard]] static QString initials(const QString &name);
    // The first grapheme cluster in upper case, or the empty text.
    [[nodiscard]] static QString premiereLettre(const QString &text);
    // The given colour, else the palette's entry for the name.
    [[nodiscard]] static BrivoColor couleur(const QString &name, std::optional<BrivoColor> color);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options o_;
    ImageDistante photo_;
};

}  // namespace brivo
