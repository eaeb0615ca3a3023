#include "design/components/brivo_ref_picker.h"

#include "core/services/clock.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_recherche.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"

#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brivo {

namespace {

// A vertical list of rows in a scroll area, rebuilt whole.
class RowList final : public QScrollArea {
public:
    RowList()
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        reset();
    }
    void reset()
    {
        auto *w = new QWidget;
        column_ = new QVBoxLayout(w);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(0);
        column_->addStretch(1);
        setWidget(w);
        w->setAutoFillBackground(false);
    }
    void add(QWidget *row) { column_->insertWidget(column_->count() - 1, row); }

private:
    QVBoxLayout *column_ = nullptr;
};

// The generic reference picker. Answers of superseded searches are dropped, so that a slow
// answer to an earlier text never replaces the rows of the latest one.
class RefPicker final : public QWidget {
public:
    RefPicker(BrivoRef ref, BrivoSheet *sheet) : ref_(std::move(ref)), sheet_(sheet)
    {
        setObjectName(QStringLiteral("brivo-ref-picker"));
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(16, 0, 16, 12);
        v->setSpacing(0);
        search_ = new BrivoRecherche(texts::kRechercher, [this](const QString &text) {
            search_text_ = text;
            launch(this, load());
        });
        v->addWidget(search_);
        v->addSpacing(8);
        spinner_ = new BrivoSpinner;
        v->addWidget(spinner_, 0, Qt::AlignHCenter);
        list_ = new RowList;
        v->addWidget(list_, 1);
        const QWidget *top = sheet ? sheet->window() : nullptr;
        setFixedHeight(int((top ? top->height() : 700) * 0.6));
        launch(this, load());
    }
    void showEvent(QShowEvent *e) override
    {
        QWidget::showEvent(e);
        search_->champ()->setFocus();
    }

private:
    QCoro::Task<> load()
    {
        ScreenGuard guard(this);
        const int mine = ++generation_;
        spinner_->show();
        list_->hide();
        ListOptions options;
        options.search = search_text_;
        options.query = ref_.query;
        options.pageSize = 50;
        QString resource = ref_.resource;
        std::vector<Json> rows;
        try {
            ApiPage page =
                co_await guard(BrivoApi::instance().list(std::move(resource), std::move(options)));
            rows = std::move(page.items);
        } catch (const BrivoApiError &) {
            // A failed search shows an empty list; the next keystroke tries again.
        }
        if (mine != generation_)
            co_return;
        list_->reset();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Json record = rows[i];
            BrivoLigne::Options o;
            o.title = ref_.label ? ref_.label(record) : asText(record["id"]);
            QPointer<BrivoSheet> sheet = sheet_;
            o.onTap = [sheet, record]() {
                if (sheet)
                    sheet->close(QVariant(QString::fromStdString(record.dump())));
            };
            list_->add(new BrivoLigne(o));
        }
        spinner_->hide();
        list_->show();
    }

    BrivoRef ref_;
    QPointer<BrivoSheet> sheet_;
    BrivoRecherche *search_ = nullptr;
    BrivoSpinner *spinner_ = nullptr;
    RowList *list_ = nullptr;
    QString search_text_;
    int generation_ = 0;
};

// The company chooser.
class ChoixFiche final : public QWidget {
public:
    ChoixFiche(std::function<QString(const Json &)> title,
               std::function<QString(const Json &)> subtitle,
               std::function<QCoro::Task<std::optional<Json>>(QString)> create, BrivoSheet *sheet)
        : title_(std::move(title)),
          subtitle_(std::move(subtitle)),
          create_(std::move(create)),
          sheet_(sheet)
    {
        setObjectName(QStringLiteral("brivo-choix-fiche"));
        const BrivoTokens t = BrivoTokens::of(sheet);
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(16, 0, 16, 12);
        v->setSpacing(8);
        search_ = new BrivoRecherche(texts::kPlaceholderFiche, [this](const QString &) {
            QPointer<ChoixFiche> self(this);
            debounce_.start(250, [self]() {
                if (self)
                    launch(self, self->chercher());
            });
        });
        v->addWidget(search_);
        error_ = new BrivoTextLabel(QString(), BrivoType(t).body(t.danger, 0.85, 500), 3);
        error_->hide();
        v->addWidget(error_);
        list_ = new RowList;
        v->addWidget(list_, 1);
        const QWidget *top = sheet ? sheet->window() : nullptr;
        setFixedHeight(int((top ? top->height() : 700) * 0.6));
        launch(this, chercher());
    }

private:
    QCoro::Task<> chercher()
    {
        ScreenGuard guard(this);
        const int mine = ++generation_;
        loading_ = true;
        ListOptions options;
        options.search = search_->text();
        options.pageSize = 20;
        QString resource = QStringLiteral("crm/societes");
        try {
            ApiPage page =
                co_await guard(BrivoApi::instance().list(std::move(resource), std::move(options)));
            if (mine != generation_)
                co_return;
            rows_ = std::move(page.items);
            error_->hide();
        } catch (const BrivoApiError &e) {
            if (mine != generation_)
                co_return;
            error_->setText(e.display());
            error_->show();
        }
        loading_ = false;
        render();
    }

    void render()
    {
        list_->reset();
        QPointer<BrivoSheet> sheet = sheet_;
        for (const Json &record : rows_) {
            BrivoListRow::Options o;
            o.title = title_(record);
            o.subtitle = subtitle_(record);
            o.onTap = [sheet, record]() {
                if (sheet)
                    sheet->close(QVariant(QString::fromStdString(record.dump())));
            };
            list_->add(new BrivoListRow(o));
        }
        const QString typed = search_->text().trimmed();
        if (!loading_ && rows_.empty() && error_->isHidden()) {
            BrivoListRow::Options none;
            none.title = typed.isEmpty() ? texts::kAucuneFiche : texts::kAucuneFicheCorrespond;
            list_->add(new BrivoListRow(none));
        }
        BrivoListRow::Options creer;
        creer.title = typed.isEmpty() ? QStringLiteral("Créer")
                                      : QStringLiteral("Créer « ") + typed + QStringLiteral(" »");
        creer.titleColor = BrivoTokens::of(this).brandText;
        creer.leading = new GlyphBox;
        QPointer<ChoixFiche> self(this);
        creer.onTap = [self]() {
            if (self)
                launch(self, self->creer());
        };
        list_->add(new BrivoListRow(creer));
    }

    QCoro::Task<> creer()
    {
        ScreenGuard guard(this);
        QString typed = search_->text().trimmed();
        const std::optional<Json> made = co_await guard(create_(std::move(typed)));
        if (made && sheet_)
            sheet_->close(QVariant(QString::fromStdString(made->dump())));
    }

    // The plus glyph of the create row, in the brand colour.
    class GlyphBox final : public QWidget {
    public:
        GlyphBox() { setFixedSize(22, 22); }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            glyphe::dessiner(p, QRectF(rect()), glyphe::plus(), BrivoTokens::of(this).brand);
        }
    };

    std::function<QString(const Json &)> title_, subtitle_;
    std::function<QCoro::Task<std::optional<Json>>(QString)> create_;
    QPointer<BrivoSheet> sheet_;
    BrivoRecherche *search_ = nullptr;
    BrivoTextLabel *error_ = nullptr;
    RowList *list_ = nullptr;
    Timer debounce_;
    std::vector<Json> rows_;
    bool loading_ = false;
    int generation_ = 0;
};

std::optional<Json> recordOf(const QVariant &v)
{
    if (!v.isValid())
        return std::nullopt;
    const std::optional<Json> parsed = parseJson(v.toString().toUtf8());
    return parsed && parsed->is_object() ? parsed : std::nullopt;
}

}  // namespace

QCoro::Task<std::optional<Json>> pickBrivoRef(QWidget *context, BrivoRef ref, QString title)
{
    BrivoSheetOptions options;
    options.title = title;
    options.scrollable = false;
    auto builder = [ref](BrivoSheet &sheet) -> QWidget * { return new RefPicker(ref, &sheet); };
    const QVariant chosen =
        co_await showBrivoSheet(context, std::move(builder), std::move(options));
    co_return recordOf(chosen);
}

QCoro::Task<std::optional<Json>> choisirFiche(
    QWidget *context, std::function<QString(const Json &)> title,
    std::function<QString(const Json &)> subtitle,
    std::function<QCoro::Task<std::optional<Json>>(QString)> create)
{
    BrivoSheetOptions options;
    options.title = texts::kRattacher;
    options.scrollable = false;
    auto builder = [title, subtitle, create](BrivoSheet &sheet) -> QWidget * {
        return new ChoixFiche(title, subtitle, create, &sheet);
    };
    const QVariant chosen =
        co_await showBrivoSheet(context, std::move(builder), std::move(options));
    co_return recordOf(chosen);
}

}  // namespace brivo
