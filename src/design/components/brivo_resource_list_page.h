#pragma once

// The standard list screen: search, quick filters, rows or a grid over a BrivoListController
// with skeleton, error and empty states, infinite scrolling and a total count; on wide
// windows a detail pane beside the list, the arrow keys moving between records.
//
// Rows: give `paintedRow` for any list that can grow long; its rows are painted by a
// BrivoPaintedList, measured and drawn only while in view. `itemBuilder` builds one widget
// per row in view (rebuilt when a row comes back into view): keep it for short lists, a few
// hundred records at most, whose rows need a widget of their own. With both, `paintedRow` wins.

#include "design/components/brivo_glyphes_kit.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_painted_row.h"
#include "design/kit/brivo_list_controller.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QShortcut;

namespace brivo {

class BrivoPaintedList;
class BrivoRecherche;
class BrivoSegmentedTabs;
class BrivoSpinner;
class BrivoTextLabel;
class Navigator;

struct BrivoQuickFilter {
    QString label;
    ApiQuery query;  // empty: every record
};

class BrivoResourceListPage final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        BrivoListController *controller = nullptr;                      // owned by the caller
        std::function<BrivoPaintedRow(const Json &record)> paintedRow;  // long lists
        std::function<QWidget *(const Json &record)> itemBuilder;       // short lists only
        std::vector<BrivoQuickFilter> quickFilters;
        QString searchPlaceholder = QStringLiteral("Rechercher");
        bool searchable = true;
        std::vector<QWidget *> actions;  // extra buttons of the page bar
        BrivoGlyph emptyIcon = GlypheKit::Tiroir;
        QString emptyTitle;
        QString emptyText;
        std::optional<QString> emptyActionLabel;
        std::function<void()> onEmptyAction;
        QWidget *header = nullptr;  // above the search field
        bool inset = false;
        bool dividers = false;
        std::function<QWidget *(const Json &record)> detailBuilder;  // none: records don't open
        std::function<void(const Json &record, const QVariant &result)> onDetailClosed;
        QString detailPlaceholder;
        std::optional<BrivoPageAction> primaryAction;
        std::optional<double> gridTileWidth;
    };
    enum class Corps { Chargement, Erreur, Vide, Liste };

    explicit BrivoResourceListPage(Options options, QWidget *parent = nullptr);
    ~BrivoResourceListPage() override;

    static constexpr double kLoadMoreBeforeEnd = 600;
    static constexpr double kContentMaxWidth = 720;

    // Opens record in the nearest enclosing list page that has a detail builder: pushed as a
    // page (its result returned) or shown in the detail pane (no result).
    static QCoro::Task<QVariant> openDetail(QWidget *context, Json record);
    // Closes the detail of the nearest list page, else pops the nearest navigator.
    static void closeDetail(QWidget *context);
    // Selects a quick filter of the nearest list page; indexes out of range are ignored.
    static void choisirFiltre(QWidget *context, int index);
    // Columns of a grid: no cell wider than the tile width.
    [[nodiscard]] static int gridColumns(double width, double tileWidth);
    // Width of the list column beside the detail pane.
    [[nodiscard]] static double listColumnWidth(double width);
    // "1 élément", "2 éléments".
    [[nodiscard]] static QString countText(std::int64_t count);

    [[nodiscard]] Corps corps() const { return corps_; }
    [[nodiscard]] bool split() const { return split_; }
    [[nodiscard]] const std::optional<Json> &openRecord() const { return open_; }
    [[nodiscard]] int selectedFilter() const { return filter_; }
    [[nodiscard]] BrivoRecherche *searchField() const { return search_; }
    [[nodiscard]] QWidget *bodyWidget() const;
    [[nodiscard]] QString countLine() const;
    [[nodiscard]] BrivoPaintedList *list() const { return list_; }
    // Row widgets alive (itemBuilder rows in view and a few idle ones); 0 with painted rows.
    [[nodiscard]] int builtRows() const;
    // The widget of an itemBuilder row in view, or nullptr.
    [[nodiscard]] QWidget *rowWidget(int index) const;
    // Scrolls the list by dy points, as the wheel would.
    void scrollBy(int dy);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class Records;
    class Host;
    void setupLayout();
    void setupList();
    void syncSelection(bool follow = false);
    void openRow(int row);
    void onChanged();
    void showBody(Corps corps);
    void updateSplit();
    void selectFilter(int index);
    QCoro::Task<QVariant> open(Json record);
    void fermer();
    void voisine(int step);
    void maybeLoadMore();

    Options o_;
    QPointer<BrivoListController> controller_;
    QWidget *listColumn_ = nullptr;
    QWidget *divider_ = nullptr;
    QWidget *pane_ = nullptr;
    QWidget *paneEmpty_ = nullptr;
    Navigator *paneStack_ = nullptr;
    BrivoRecherche *search_ = nullptr;
    BrivoSegmentedTabs *tabs_ = nullptr;
    QWidget *listBody_ = nullptr;
    std::unique_ptr<Records> records_;
    BrivoPaintedList *list_ = nullptr;
    BrivoSpinner *spinner_ = nullptr;
    BrivoTextLabel *count_ = nullptr;
    QShortcut *up_ = nullptr;
    QShortcut *down_ = nullptr;
    QWidget *stateWidget_ = nullptr;
    class QVBoxLayout *bodyLayout_ = nullptr;
    Corps corps_ = Corps::Chargement;
    QString stateKey_;
    bool shownOnce_ = false;
    bool split_ = false;
    int filter_ = 0;
    std::optional<Json> open_;
};

}  // namespace brivo
