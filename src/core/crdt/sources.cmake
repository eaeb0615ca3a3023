list(APPEND BRIVO_CORE_SOURCES crdt/crdt_bridge.cpp)
list(APPEND BRIVO_CORE_TESTS crdt/crdt_bridge_test.cpp)
