list(APPEND BRIVO_CORE_SOURCES
  session/app_session.cpp
  session/theme_controller.cpp
  session/user_model.cpp)
list(APPEND BRIVO_CORE_TESTS session/theme_controller_test.cpp session/user_model_test.cpp)
