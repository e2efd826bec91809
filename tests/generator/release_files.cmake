relquill_add_test(release_files_tests QT SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/release_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/value_picker_rules_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/value_picker_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/release_saver_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/release_file_opener_test.cpp)
