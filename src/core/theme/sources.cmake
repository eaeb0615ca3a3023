list(APPEND BRIVO_CORE_SOURCES
  theme/app_session.cpp
  theme/theme_controller.cpp
  theme/user_model.cpp)
list(APPEND BRIVO_CORE_TESTS theme/theme_controller_test.cpp theme/user_model_test.cpp)
