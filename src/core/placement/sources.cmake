# Fine placement tools of the page editors: snapping, zoom levels, their texts, snapshots.
list(APPEND BRIVO_CORE_SOURCES placement/placement_fin.cpp)
list(APPEND BRIVO_CORE_TESTS placement/placement_fin_test.cpp)
