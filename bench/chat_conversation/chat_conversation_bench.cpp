// The conversation view's hot paths on a 5,000-message room: rebuilding the entries, appending
// one message, painting a scrolled frame; parsing 10,000 texts; searching 20,000 entries.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_chat_conversation

#include "../bench_main.h"
#include "design/components/brivo_painted_list.h"
#include "features/chat/conversation/message_list_model.h"
#include "features/chat/conversation/rich_text.h"
#include "features/chat/conversation/timeline.h"
#include "features/chat/core/content.h"

#include <QApplication>
#include <QPixmap>

namespace {

using namespace brivo;
using namespace brivo::chat;
using namespace brivo::conversation;

QString texte(int i)
{
    static const QString parts[] = {
        QStringLiteral("Bonjour @[2], le devis est sur https://brivo.fr/d/%1 *urgent*"),
        QStringLiteral("On se voit à 14 h ? Appelle le +33 6 12 34 56 %1"),
        QStringLiteral("`code` et _italique_ pour %1, écris à jean.dupont@brivo.fr"),
        QStringLiteral("👍 %1"),
        QStringLiteral("Un message un peu plus long numéro %1 qui passe sur deux lignes au moins "
                       "dans une bulle de largeur moyenne."),
    };
    return parts[i % 5].arg(i);
}

std::vector<MsgPtr> salle(int n)
{
    std::vector<MsgPtr> out;
    out.reserve(std::size_t(n));
    const QDateTime t0 = QDateTime::currentDateTime().addDays(-30);
    for (int i = 0; i < n; ++i)
        out.push_back(std::make_shared<Msg>(ConvKey::group(1), i + 1, 1 + (i / 3) % 4,
                                            ChatTime::fromDateTime(t0.addSecs(i * 97)),
                                            std::nullopt, std::make_shared<TextContent>(texte(i))));
    return out;
}

void BM_Reconstruire5000(benchmark::State &state)
{
    const auto messages = salle(5000);
    for (auto _ : state) {
        auto e = construireEntrees(messages, 4990, 10);
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_Reconstruire5000)->Unit(benchmark::kMillisecond);

void BM_AppendOne5000(benchmark::State &state)
{
    auto messages = salle(5000);
    MessageListModel model;
    model.setEntrees(construireEntrees(messages, std::nullopt, 0));
    int i = 5000;
    for (auto _ : state) {
        ++i;
        messages.push_back(std::make_shared<Msg>(ConvKey::group(1), i, 2, ChatTime::now(),
                                                 std::nullopt,
                                                 std::make_shared<TextContent>(texte(i))));
        model.setEntrees(construireEntrees(messages, std::nullopt, 0));
        benchmark::DoNotOptimize(model.count());
    }
}
BENCHMARK(BM_AppendOne5000)->Unit(benchmark::kMillisecond);

void BM_ScrollFrame5000(benchmark::State &state)
{
    const auto messages = salle(5000);
    MessageListModel model;
    TileCtx ctx;
    ctx.monId = 1;
    ctx.estGroupe = true;
    ctx.nomPourId = [](std::int64_t id) { return QStringLiteral("Membre %1").arg(id); };
    model.setCtx(ctx);
    model.setEntrees(construireEntrees(messages, std::nullopt, 0));
    BrivoPaintedList list;
    list.setModel(&model);
    list.resize(900, 800);
    list.show();
    list.scrollToRow(2500);
    QPixmap frame(list.viewport()->size());
    for (auto _ : state) {
        list.scrollBy(72);  // one wheel notch, then one frame painted
        list.viewport()->render(&frame);
    }
}
BENCHMARK(BM_ScrollFrame5000)->Unit(benchmark::kMillisecond);

void BM_Parse10000(benchmark::State &state)
{
    std::vector<QString> texts;
    for (int i = 0; i < 10000; ++i)
        texts.push_back(texte(i));
    const MentionName names = [](std::int64_t) { return QStringLiteral("Marc"); };
    for (auto _ : state)
        for (const QString &t : texts)
            benchmark::DoNotOptimize(parseMessage(t, names));
}
BENCHMARK(BM_Parse10000)->Unit(benchmark::kMillisecond);

void BM_Search20000(benchmark::State &state)
{
    std::vector<QString> index;
    for (int i = 0; i < 20000; ++i)
        index.push_back(texte(i).toLower());
    const QString q = QStringLiteral("devis");
    for (auto _ : state) {
        int hits = 0;
        for (const QString &t : index)
            hits += t.contains(q) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_Search20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) { return brivo::bench::run<QApplication>(argc, argv); }
