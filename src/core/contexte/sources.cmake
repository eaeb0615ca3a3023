# The object of the visible page handed to the assistant, and workspace badges of objects.
list(APPEND BRIVO_CORE_SOURCES contexte/objet_page.cpp)
list(APPEND BRIVO_CORE_TESTS contexte/objet_page_test.cpp)
