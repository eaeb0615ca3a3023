#pragma once

#include <QString>
#include <QTextBrowser>

namespace brivo {

// Message and document texts rendered as Markdown, inert: HTML and entities in the text stay
// text (neutralised first, then rendered with raw HTML disabled), links never open by themselves.
class BrivoMarkdown final : public QTextBrowser {
    Q_OBJECT
public:
    explicit BrivoMarkdown(const QString &markdown = {}, bool titres = true,
                           QWidget *parent = nullptr);
    void setMarkdownText(const QString &markdown);

    // The HTML the widget shows for a text.
    [[nodiscard]] static QString html(const QString &markdown, bool titres = true);

private:
    bool titres_;
};

}  // namespace brivo
