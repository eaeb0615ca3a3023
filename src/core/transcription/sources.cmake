# The on-device speech model: its download, its size on disk and the engine boundary.
# Empty: no download; the user places the model file in the model folder.
set(BRIVO_MODELE_WHISPER_ADRESSE "" CACHE STRING "Download address of the on-device speech model")
list(APPEND BRIVO_CORE_SOURCES transcription/whisper_transcription_service.cpp)
list(APPEND BRIVO_CORE_TESTS transcription/whisper_transcription_service_test.cpp)
set_source_files_properties(transcription/whisper_transcription_service.cpp PROPERTIES
  COMPILE_DEFINITIONS "BRIVO_MODELE_WHISPER_ADRESSE=\"${BRIVO_MODELE_WHISPER_ADRESSE}\"")
