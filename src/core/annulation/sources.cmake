# The application-wide undo registry of gestures on server data.
list(APPEND BRIVO_CORE_SOURCES annulation/brivo_annulation.cpp)
list(APPEND BRIVO_CORE_TESTS annulation/brivo_annulation_test.cpp)
