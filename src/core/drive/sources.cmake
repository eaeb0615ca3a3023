# The encrypted drive: records, content format, service, transfers.
list(APPEND BRIVO_CORE_SOURCES drive/drive_records.cpp drive/format_morceaux.cpp drive/drive_noms.cpp drive/envoi_drive.cpp drive/lecture_drive.cpp drive/drive_service.cpp drive/reprise_envois.cpp)
list(APPEND BRIVO_CORE_TESTS drive/drive_records_test.cpp drive/format_morceaux_test.cpp drive/drive_noms_test.cpp drive/drive_stand_in_test.cpp drive/envoi_drive_test.cpp drive/lecture_drive_test.cpp drive/drive_service_test.cpp drive/reprise_envois_test.cpp)
set_source_files_properties(drive/format_morceaux_test.cpp PROPERTIES COMPILE_DEFINITIONS
  "BRIVO_PEERS_DIR=\"${PROJECT_SOURCE_DIR}/tools/peers/node_modules\";BRIVO_DRIVE_SCRIPTS=\"${CMAKE_CURRENT_SOURCE_DIR}/drive\"")
