# Workspaces of the active server and the current choice.
list(APPEND BRIVO_CORE_SOURCES
  workspaces/workspace_controller.cpp)
list(APPEND BRIVO_CORE_TESTS
  workspaces/workspace_controller_test.cpp)
