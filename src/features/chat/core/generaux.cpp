#include "features/chat/core/generaux.h"

namespace brivo::chat {

GenerauxAffiches generauxAffiches(const std::vector<SummaryPtr> &summaries)
{
    SummaryPtr entreprise;
    for (const SummaryPtr &s : summaries) {
        if (!s->key.isGroup() || !s->isGeneral() || !s->general)
            continue;
        if (s->general->courant)
            return {s};
        if (!entreprise && s->general->entreprise)
            entreprise = s;
    }
    return {entreprise};
}

QString libelleGeneral(const ConvSummary &s)
{
    QString out = QStringLiteral("Général");
    if (s.general)
        out += (s.general->entreprise ? QStringLiteral(" de l’Entreprise ")
                                      : QStringLiteral(" du Projet "))
               + s.general->nomProjet;
    if (s.unreadCount >= 1)
        out +=
            QStringLiteral(", %1 non lu%2").arg(s.unreadCount).arg(s.unreadCount >= 2 ? "s" : "");
    else if (s.markedUnread)
        out += QStringLiteral(", non lu");
    return out;
}

}  // namespace brivo::chat
