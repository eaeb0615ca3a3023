# The saved spaces, summaries of the saved servers, opening the session and the background hooks.
list(APPEND BRIVO_CORE_SOURCES
  espaces/espaces_appareil.cpp
  espaces/ouverture_session.cpp
  espaces/resumes_espaces.cpp)
list(APPEND BRIVO_CORE_TESTS
  espaces/ouverture_session_test.cpp
  espaces/resumes_espaces_test.cpp)
