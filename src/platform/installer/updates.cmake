# Our installer and update framework. A library of its own so that the updater program does not
# carry the web view; voram_platform re-exports it.
# The running release's version comes from the application configuration.
file(READ ${PROJECT_SOURCE_DIR}/config/voram.conf.json VORAM_CONF_TEXT)
string(JSON VORAM_APP_VERSION GET "${VORAM_CONF_TEXT}" version)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/config/voram.conf.json)
add_library(voram_update_framework STATIC
  ${CMAKE_CURRENT_LIST_DIR}/installer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/installer_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/installer_updater.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_https.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_release.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_version.cpp)
target_include_directories(voram_update_framework PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(voram_update_framework PUBLIC nlohmann_json::nlohmann_json
  PRIVATE voram_atomic_file OpenSSL::Crypto CURL::libcurl PkgConfig::GTK3)
target_compile_definitions(voram_update_framework PRIVATE
  VORAM_APP_VERSION="${VORAM_APP_VERSION}"
  VORAM_UPDATE_PUBLIC_KEY="${VORAM_UPDATE_PUBLIC_KEY}")
# The feed's platform follows the processor this build is for (a cross build's target, not the host).
target_compile_definitions(voram_update_framework PUBLIC VORAM_TARGET_PROCESSOR="${CMAKE_SYSTEM_PROCESSOR}")
if(VORAM_TEST_BUILD)
  target_compile_definitions(voram_update_framework PUBLIC VORAM_TEST_BUILD)
endif()
