list(APPEND BRIVO_CORE_SOURCES crdt/crdt_bridge.cpp crdt/y_doc.cpp)
list(APPEND BRIVO_CORE_TESTS crdt/crdt_bridge_test.cpp crdt/y_doc_test.cpp)
set_source_files_properties(crdt/y_doc_test.cpp PROPERTIES COMPILE_DEFINITIONS
  "BRIVO_PEERS_DIR=\"${PROJECT_SOURCE_DIR}/tools/peers/node_modules\";BRIVO_YDOC_PEER_SCRIPT=\"${CMAKE_CURRENT_SOURCE_DIR}/crdt/y_doc_test_peer.js\"")
