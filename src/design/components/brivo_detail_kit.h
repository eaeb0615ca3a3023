#pragma once

// The layout of record screens: a page whose header names the record with its badges and key
// facts, then sections of label-value rows; and the line-break help for long values.

#include "design/components/brivo_page.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace brivo {

// Keeps hyphenated words whole (word joiners around "-") and, in a single long token with
// "@", "." or "/", lets it break after "@" and "/".
[[nodiscard]] QString coupuresLisibles(const QString &text);

// One label-value row: label column (or label above the value when the width is short), the
// value right-aligned, copy and chevron marks; a tap runs onTap or copies the value.
class BrivoKV final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        std::optional<QString> value;
        QWidget *valueWidget = nullptr;
        bool copyable = false;
        std::function<void()> onTap;
    };
    explicit BrivoKV(Options options, QWidget *parent = nullptr);

    [[nodiscard]] bool stacked() const { return stacked(width()); }
    [[nodiscard]] bool stacked(int width) const;
    [[nodiscard]] QString valueText() const;
    [[nodiscard]] bool reacts() const;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Places the children for a width; returns the height used.
    int place(int width, bool apply) const;
    [[nodiscard]] double scale() const;
    [[nodiscard]] int marksWidth() const;

    Options o_;
    QLabel *label_ = nullptr;
    QWidget *value_ = nullptr;
    bool pressed_ = false;
};

// The header of a record: leading view, title and subtitle, a view below, wrapped badges and
// the key facts (one scrolling row, or wrapped with large text).
class BrivoDetailHeader final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        std::optional<QString> subtitle;
        std::vector<QWidget *> badges;
        QWidget *leading = nullptr;
        std::vector<QWidget *> facts;
        QWidget *below = nullptr;
        std::optional<bool> largeText;  // none: from the screen's text scale
    };
    explicit BrivoDetailHeader(Options options, QWidget *parent = nullptr);
    [[nodiscard]] bool factsWrap() const { return factsWrap_; }

private:
    bool factsWrap_ = false;
};

// A record page: the header, `before`, the sections and `after` in one scrolling column at
// most 720 wide, under the page bar.
class BrivoDetailPage final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        BrivoDetailHeader *header = nullptr;
        std::vector<QWidget *> sections;
        std::vector<QWidget *> before;
        std::vector<QWidget *> after;
        std::vector<QWidget *> actions;
        std::function<void()> onRefresh;
        std::optional<BrivoPageAction> primaryAction;
    };
    explicit BrivoDetailPage(Options options, QWidget *parent = nullptr);
    [[nodiscard]] BrivoPage *page() const { return page_; }

private:
    BrivoPage *page_ = nullptr;
};

}  // namespace brivo
