#pragma once

class QAccessibleInterface;

namespace brivo {

class BrivoPaintedList;

// Assistive technologies see a painted list as a list whose children are the rows in view (a
// list item each, with the row's text, selected and focused states and a press action), then
// its footer. Installed once, by the first list made.
void installPaintedListAccessibility();
// A new node for one row (registered by the caller).
[[nodiscard]] QAccessibleInterface *paintedRowAccessible(BrivoPaintedList *list, int row);

}  // namespace brivo
