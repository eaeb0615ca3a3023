# Notifications: the push payload, the servers of a notification, the local notifications of
# the desktop (freedesktop service over D-Bus), the notification service and its actions.
find_package(Qt6 REQUIRED COMPONENTS DBus)
find_package(QCoro6 REQUIRED COMPONENTS DBus)
list(APPEND BRIVO_CORE_SOURCES
  notifications/actions_notification.cpp
  notifications/donnees_push.cpp
  notifications/instance_notification.cpp
  notifications/notification_focus.cpp
  notifications/notification_repository.cpp
  notifications/notification_service.cpp
  notifications/notifications_freedesktop.cpp
  notifications/staff_notification_socket.cpp)
list(APPEND BRIVO_CORE_DEPS Qt6::DBus QCoro6::DBus)
list(APPEND BRIVO_CORE_TESTS
  notifications/donnees_push_test.cpp
  notifications/notification_service_test.cpp)

# The desktop notification service against python-dbusmock's daemon, on a private session bus.
if(BRIVO_TESTS)
  add_executable(notifications_dbus_tests notifications/notifications_freedesktop_test.cpp)
  target_compile_options(notifications_dbus_tests PRIVATE ${BRIVO_WARNINGS})
  target_link_libraries(notifications_dbus_tests PRIVATE brivo_testing brivo_core)
  add_test(NAME notifications_freedesktop
    COMMAND dbus-run-session -- $<TARGET_FILE:notifications_dbus_tests>)
  set_tests_properties(notifications_freedesktop PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()
