#pragma once

// One choice among options in a modal sheet, and the drop-down field built on it. Values are
// JSON scalars, so that server choices keep their kind.

#include "core/json/brivo_json.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace brivo {

class BrivoChampRequis;
class BrivoTextLabel;

struct BrivoOption {
    Json value;
    QString label;
    QString description;
    std::function<QWidget *()> leading;  // built for each row that shows the option
};

// Opens a sheet with one row per option, the current value checked; completes with the
// chosen value, or none when dismissed.
QCoro::Task<std::optional<Json>> showBrivoChoice(QWidget *context, std::vector<BrivoOption> options,
                                                 QString title, std::optional<Json> value = {});

class BrivoSelect final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString placeholder;
        std::optional<Json> value;
        std::vector<BrivoOption> options;
        std::function<void(const Json &)> onChanged;  // none: disabled
        QString help;
        std::optional<QString> error;  // shown in place of the help
        bool required = false;
    };
    explicit BrivoSelect(Options options, QWidget *parent = nullptr);

    void setValue(std::optional<Json> value);
    void setError(std::optional<QString> error);
    [[nodiscard]] const std::optional<Json> &value() const { return o_.value; }
    // The text in the box: the selected option's label, else the placeholder.
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] bool showsPlaceholder() const;
    [[nodiscard]] QString shownUnder() const;
    // The selected option's leading picture shown in the box, if it has one.
    [[nodiscard]] QWidget *shownLeading() const { return leading_; }
    // Opens the choice (tests and keyboard); nothing without on-changed.
    void ouvrir();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<> choisir();
    void refresh();
    // Builds the selected option's leading picture (or drops it) and places it in the box.
    void majLeading();
    void placeLeading();
    [[nodiscard]] const BrivoOption *selected() const;
    [[nodiscard]] QRect boxRect() const;

    Options o_;
    BrivoTextLabel *under_ = nullptr;
    BrivoChampRequis *requis_ = nullptr;
    QPointer<QWidget> leading_;
    int labelHeight_ = 0;
};

}  // namespace brivo
