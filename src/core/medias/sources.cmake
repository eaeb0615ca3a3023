# Previews, videos, the now-playing entry and the document scanner on App's side.
list(APPEND BRIVO_CORE_SOURCES medias/medias_systeme.cpp)
list(APPEND BRIVO_CORE_TESTS medias/medias_systeme_test.cpp)
