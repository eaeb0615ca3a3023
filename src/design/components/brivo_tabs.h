#pragma once

#include <QPointer>
#include <QRectF>
#include <QStackedWidget>
#include <QStringList>
#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace brivo {

// One tab of a segmented strip.
struct BrivoTab {
    QString label;
    int count = 0;    // shown from 1
    QString icon;     // glyph path data
    QString tourKey;  // guided-tour anchor
};

// The pill tab strip: equal widths filling the strip, or a scrolling strip that keeps the
// active tab in view and fades its clipped edges. Left and Right choose a neighbour.
class BrivoSegmentedTabs final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::vector<BrivoTab> tabs;
        int selected = 0;                    // an index matching no tab selects none
        std::function<void(int)> onChanged;  // called only for another tab
        bool equalWidths = true;
        bool compact = false;
    };
    explicit BrivoSegmentedTabs(Options options, QWidget *parent = nullptr);

    void setSelected(int index);
    // A tap on tab index (also the accessibility press): the cue and on-changed for another tab.
    void activer(int index) { choisir(index); }
    void setTabs(std::vector<BrivoTab> tabs, int selected);
    [[nodiscard]] int selected() const { return o_.selected; }
    [[nodiscard]] const std::vector<BrivoTab> &tabs() const { return o_.tabs; }
    // The tab's box in widget coordinates (scroll offset applied).
    [[nodiscard]] QRectF tabRect(int index) const;
    [[nodiscard]] double offset() const { return offset_; }
    [[nodiscard]] double maxOffset() const;
    [[nodiscard]] bool fadeStart() const { return fadeStart_; }
    [[nodiscard]] bool fadeEnd() const { return fadeEnd_; }
    [[nodiscard]] bool revealRunning() const
    {
        return reveal_.state() == QAbstractAnimation::Running;
    }
    // What assistive technologies read for a tab.
    [[nodiscard]] static QString libelleAccessible(const BrivoTab &tab);
    // The fade zone of a mask of that width, as a fraction: 28 points, at most 45 %.
    [[nodiscard]] static double fondu(double maskWidth);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    static constexpr int kRevealMs = 280;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] std::vector<double> naturalWidths() const;
    void layoutTabs();
    void setOffset(double offset);
    void majFondus();
    void revelerActif(bool animate);
    void choisir(int index);
    void annoncer();
    void ancrer();

    Options o_;
    std::vector<QRectF> boxes_;  // unscrolled, in strip coordinates
    double offset_ = 0;
    bool fadeStart_ = false, fadeEnd_ = false;
    QVariantAnimation reveal_;
};

// One segment of the compact segmented control.
struct BrivoSegment {
    QVariant value;
    QString label;
};

// The compact segmented control with a sliding thumb.
class BrivoSegments final : public QWidget {
    Q_OBJECT
public:
    BrivoSegments(std::vector<BrivoSegment> segments, QVariant value,
                  std::function<void(const QVariant &)> onChanged, QWidget *parent = nullptr);
    void setValue(const QVariant &value);
    [[nodiscard]] const QVariant &value() const { return value_; }
    [[nodiscard]] const std::vector<BrivoSegment> &segments() const { return segments_; }
    // An invalid value or the current one changes nothing; another plays the cue and reports.
    void choisir(const QVariant &value);
    [[nodiscard]] QRectF segmentRect(int index) const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::vector<BrivoSegment> segments_;
    QVariant value_;
    std::function<void(const QVariant &)> onChanged_;
    QVariantAnimation thumb_;
};

// Segments bound to a stack of views: one segment per label, following and driving the
// stack's current index (as the strip under a page bar, 52 points high).
class BrivoSegmentsOnglets final : public QWidget {
    Q_OBJECT
public:
    BrivoSegmentsOnglets(QStringList labels, QStackedWidget *controller, QWidget *parent = nullptr);
    static constexpr int kHauteur = 52;
    [[nodiscard]] BrivoSegments *segments() const { return segments_; }

private:
    BrivoSegments *segments_ = nullptr;
};

// One tab of a hub: a full page of its own.
struct BrivoHubTab {
    QString key;
    QString label;
    std::function<QWidget *()> builder;
    bool visible = true;
    QString parentKey;
    bool hideBar = false;
    QString shortLabel;
};

// The two bars a hub shows for its current tab.
struct BarresHub {
    bool hidden = false;           // the current tab hides the bar
    std::vector<BrivoHubTab> top;  // shown only with 2 tabs or more
    int topIndex = -1;
    std::vector<BrivoHubTab> second;  // the group head and its sub-tabs, or empty
    int secondIndex = 0;
};
[[nodiscard]] BarresHub barresHub(const std::vector<BrivoHubTab> &tabs, const QString &current);

// The tab bar of a hub: choosing a tab replaces the page shown by that tab's page.
class BrivoHubTabs final : public QWidget {
    Q_OBJECT
public:
    // ouvrir: how a tab is opened; by default the current route of the enclosing navigator is
    // replaced without animation.
    BrivoHubTabs(std::vector<BrivoHubTab> tabs, QString current,
                 std::function<void(const BrivoHubTab &)> ouvrir = {}, QWidget *parent = nullptr);
    [[nodiscard]] BrivoSegmentedTabs *barreHaut() const { return top_; }
    [[nodiscard]] BrivoSegmentedTabs *barreBas() const { return second_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ouvrir(const BrivoHubTab &tab);
    std::vector<BrivoHubTab> tabs_;
    std::function<void(const BrivoHubTab &)> ouvrir_;
    BrivoSegmentedTabs *top_ = nullptr;
    BrivoSegmentedTabs *second_ = nullptr;
    bool inset_ = false;
};

// The bottom tab bar's height for a bottom safe-area inset, and the assistant orb's place in
// it. The desktop shell has no bottom bar: the orb is never there.
struct BrivoTabBar {
    [[nodiscard]] static double hauteur(double bottomInset);
};
[[nodiscard]] std::optional<QRectF> brivoRectOrbe();
[[nodiscard]] bool brivoBarreVisible();

}  // namespace brivo
