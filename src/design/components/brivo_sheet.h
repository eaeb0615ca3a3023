#pragma once

#include "design/components/brivo_button.h"
#include "design/kit/overlay_sheet.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace brivo {

class BrivoInterpolation;
class BrivoSheet;
class OverlaySheet;

// One footer button of a sheet; its press receives the sheet, so that it can close it.
struct BrivoSheetAction {
    QString label;
    std::function<void(BrivoSheet &)> onPressed;
    BrivoButtonVariant variant = BrivoButtonVariant::Primary;
};

struct BrivoSheetOptions {
    QString title;  // empty: no header
    QString subtitle;
    QString icon;                // icon key shown on the brand tile of the header
    QWidget *leading = nullptr;  // shown instead of the icon tile, in a 36-point box
    std::vector<BrivoSheetAction> actions;
    std::optional<BrivoSheetAction> terminer;
    bool scrollable = true;
    bool fullHeight = false;
    bool bare = false;  // the content brings its own footer
    bool dismissible = true;
    // When set, the sheet asks before throwing away unsaved input.
    std::function<bool()> estModifie;
};

// The footer of a sheet: its buttons in order, and what "Annuler" does.
struct BrivoDisposition {
    std::vector<BrivoSheetAction> pied;
    std::function<void(BrivoSheet &)> annuler;
};

// The classic header of a sheet: the leading view or the brand tile of the icon, then the title
// and subtitle. Changes of its spacing and of its tile animate over 220 ms with the standard
// curve (at once under reduced motion).
class BrivoEnTeteFeuille final : public QWidget {
    Q_OBJECT
public:
    BrivoEnTeteFeuille(QString title, QString subtitle, QString icon, QWidget *leading,
                       QWidget *parent = nullptr);
    static constexpr int kAnimMs = 220;
    void setMarges(QMargins marges);
    [[nodiscard]] QMargins marges() const;  // as drawn now
    [[nodiscard]] QMargins margesCibles() const { return to_; }
    void setIcone(QString icon);
    [[nodiscard]] QWidget *tuile() const { return tuile_; }

private:
    void appliquer();
    QMargins from_, to_;
    BrivoInterpolation *anim_ = nullptr;
    QWidget *tuile_ = nullptr;
};

// Orders the footer the desktop way: others, then the way out, then the main actions (the main
// action rightmost); a lone "Annuler" when there is no way out.
[[nodiscard]] BrivoDisposition disposerPied(std::vector<BrivoSheetAction> actions,
                                            std::optional<BrivoSheetAction> terminer);
// Whether a label reads as a way out of a sheet ("Annuler", "Fermer", "OK"…).
[[nodiscard]] bool estSortie(const QString &label);
// Whether a widget (a button, or a row of them) already offers a way out: a non-primary
// button whose label reads as one.
[[nodiscard]] bool renonce(const QWidget *widget);

// A sheet's body: the content (scrolling or not) above a footer bar of buttons, right-aligned;
// the bar alone when content is null. In a bare sheet whose footer has no way out, it adds
// "Annuler" before the buttons.
class BrivoSheetBody final : public QWidget {
    Q_OBJECT
public:
    BrivoSheetBody(QWidget *content, std::vector<BrivoButton *> footer, bool scrollable,
                   QMargins insets, BrivoSheet *bareSheet = nullptr, QWidget *parent = nullptr);
    [[nodiscard]] const std::vector<BrivoButton *> &footer() const { return footer_; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

private:
    QWidget *content_;
    QWidget *bar_ = nullptr;
    std::vector<BrivoButton *> footer_;
    QMargins insets_;
};

// The modal panel: header, content, footer, on a glass card dropping from the top.
class BrivoSheet final : public QWidget {
    Q_OBJECT
public:
    BrivoSheet(std::function<QWidget *(BrivoSheet &)> builder, BrivoSheetOptions options);
    ~BrivoSheet() override;

    // The sheet around a widget of its content.
    [[nodiscard]] static BrivoSheet *of(const QWidget *widget);
    // Closes with value at once.
    void close(QVariant value = {});
    // Closes with value unless unsaved input makes the user keep the sheet.
    void pop(QVariant value = {});
    [[nodiscard]] bool isConfirming() const { return confirming_; }
    // Null when the builder gave no content.
    [[nodiscard]] QWidget *content() const { return content_; }
    [[nodiscard]] BrivoEnTeteFeuille *enTete() const
    {
        return qobject_cast<BrivoEnTeteFeuille *>(header_);
    }
    [[nodiscard]] std::vector<BrivoButton *> footerButtons() const;
    [[nodiscard]] bool isBare() const { return options_.bare; }
    void attach(OverlaySheet *overlay) { overlay_ = overlay; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    // A press on the sheet's background takes the focus away from its fields.
    void mousePressEvent(QMouseEvent *event) override;

private:
    QCoro::Task<void> demanderAbandon(QVariant value);
    QWidget *buildHeader();
    std::vector<BrivoButton *> buildFooter();

    BrivoSheetOptions options_;
    QPointer<OverlaySheet> overlay_;
    QWidget *header_ = nullptr;
    QWidget *body_ = nullptr;
    QWidget *content_ = nullptr;
    bool confirming_ = false;
};

// Opens a sheet over the window of context; completes with the value it was closed with, or
// an invalid QVariant when dismissed (Escape, veil, "Annuler"), after the closing animation.
QCoro::Task<QVariant> showBrivoSheet(QWidget *context,
                                     std::function<QWidget *(BrivoSheet &)> builder,
                                     BrivoSheetOptions options = {});

// Asks whether to throw unsaved input away.
QCoro::Task<bool> brivoConfirmerAbandon(QWidget *context);

// Deletes objects made for a sheet one second after it closed (its animation is over).
void libererApresFeuille(std::vector<QPointer<QObject>> objets);

// The registry of unsaved input a workspace switch consults.
class BrivoGardeSaisie final {
public:
    static void poser(const void *owner, std::function<bool()> test);
    static void retirer(const void *owner);
    // True when a registered test answers true; a test that throws counts as false.
    [[nodiscard]] static bool modifiee();

private:
    static std::map<const void *, std::function<bool()>> &tests();
};

}  // namespace brivo
