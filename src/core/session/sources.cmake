# The session: the signed-in user, the appearance chosen on this machine and the brand colour
# of the active server.
list(APPEND BRIVO_CORE_SOURCES
  session/app_session.cpp
  session/theme_controller.cpp
  session/user_model.cpp)
list(APPEND BRIVO_CORE_TESTS
  session/active_server_switch_test.cpp
  session/theme_controller_test.cpp
  session/user_model_test.cpp)
