#pragma once

// The company and project "Général" channels in the conversation list.

#include "features/chat/core/conv_summary.h"

#include <QString>

#include <vector>

namespace brivo::chat {

struct GenerauxAffiches {
    SummaryPtr principal;  // null when none
};

[[nodiscard]] GenerauxAffiches generauxAffiches(const std::vector<SummaryPtr> &summaries);
[[nodiscard]] QString libelleGeneral(const ConvSummary &summary);

}  // namespace brivo::chat
