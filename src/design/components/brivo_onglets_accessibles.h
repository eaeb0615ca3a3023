#pragma once

class QWidget;

namespace brivo {

// Assistive technologies see each painted tab of BrivoSegmentedTabs and each segment of
// BrivoSegments as its own node: a tab in a mutually exclusive group, selected when selected,
// that can be pressed. Installed once, on the first tab strip made.
void installerOngletsAccessibles();
// Tells assistive technologies that the selection of a strip changed.
void notifierOngletsAccessibles(QWidget *strip);

}  // namespace brivo
