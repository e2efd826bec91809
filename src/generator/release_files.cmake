# The release-file side of the generator: the value picker, saving and opening release files.
target_sources(relquill_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/value_picker_rules.cpp)

if(RELQUILL_BUILD_UI)
    target_sources(relquill_ui PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/value_picker.cpp
        ${CMAKE_CURRENT_LIST_DIR}/release_saver.cpp
        ${CMAKE_CURRENT_LIST_DIR}/release_file_opener.cpp)
endif()
