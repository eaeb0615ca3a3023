# The emoji table of the pairing check is a data file shared with the other clients (and the
# test peer); its text is compiled in from a source written at configure time.
set(_sas_data "${CMAKE_CURRENT_LIST_DIR}/emojis_sas.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_sas_data}")
file(READ "${_sas_data}" _sas_text)
file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/liaison/emojis_sas_data.cpp" CONTENT
"// Generated at configure time from src/core/liaison/emojis_sas.txt: do not edit.
namespace brivo {
extern const char *const kEmojisSasTexte;
const char *const kEmojisSasTexte = R\"sas(@_sas_text@)sas\";
}
" @ONLY)
list(APPEND BRIVO_CORE_SOURCES
  liaison/lien_liaison.cpp
  liaison/cryptographie_liaison.cpp
  liaison/demande_liaison.cpp
  liaison/liaison_appareil.cpp
  liaison/reception_cle.cpp
  liaison/passages_arrivee.cpp
  "${CMAKE_CURRENT_BINARY_DIR}/liaison/emojis_sas_data.cpp")
list(APPEND BRIVO_CORE_TESTS
  liaison/lien_liaison_test.cpp
  liaison/reception_cle_test.cpp)
set_source_files_properties(liaison/reception_cle_test.cpp PROPERTIES COMPILE_DEFINITIONS
  "BRIVO_PEERS_DIR=\"${PROJECT_SOURCE_DIR}/tools/peers/node_modules\";BRIVO_LIAISON_DIR=\"${CMAKE_CURRENT_LIST_DIR}\"")
