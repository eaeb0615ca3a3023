# Batch selection of list rows and the state of its action bar.
list(APPEND BRIVO_CORE_SOURCES selection/selection_lot.cpp)
list(APPEND BRIVO_CORE_TESTS selection/selection_lot_test.cpp)
