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
