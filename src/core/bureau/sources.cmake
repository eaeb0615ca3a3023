# The desktop shell's bridges on App's side: the "brivo/mac" channel, the drop hub, the
# hot key and the tray texts.
list(APPEND BRIVO_CORE_SOURCES bureau/bureau_mac.cpp bureau/canal_mac_app.cpp bureau/depot_finder.cpp)
list(APPEND BRIVO_CORE_TESTS bureau/bureau_mac_test.cpp bureau/depot_finder_test.cpp)
