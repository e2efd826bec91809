# OpenSSL's SHA-1 checks the form's torrents (tests/torrent/bencode_reader.h).
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
relquill_add_test(generator_tests QT SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/form_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/field_model_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/section_catalogue_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/section_chooser_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/field_panel_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/release_form_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/release_form_changes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media_fill_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media_drop_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shot_form_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/form_torrent_test.cpp
    LIBS OpenSSL::Crypto)
# The form's screenshots and torrents go through the real modules.
add_dependencies(generator_tests relquill_shots_module relquill_torrent_module)
target_compile_definitions(generator_tests PRIVATE RELQUILL_SHOTS_MODULE="$<TARGET_FILE:relquill_shots_module>"
                                                   RELQUILL_TORRENT_MODULE="$<TARGET_FILE:relquill_torrent_module>")
