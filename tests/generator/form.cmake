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
    ${CMAKE_CURRENT_LIST_DIR}/shot_form_test.cpp)
add_dependencies(generator_tests relquill_shots_module)
target_compile_definitions(generator_tests PRIVATE RELQUILL_SHOTS_MODULE="$<TARGET_FILE:relquill_shots_module>")
