# Chunked uploads: remaining chunks, the sender pool, transient retries, chunk reading.
list(APPEND BRIVO_CORE_SOURCES envois/morceaux.cpp)
list(APPEND BRIVO_CORE_TESTS envois/morceaux_test.cpp envois/morceaux_gros_fichier_test.cpp)
