# The program folder: the executables and a copy of data/ side by side in <build-dir>/app/, so that
# <build-dir>/app/relquill runs exactly as it will for a member.
set(RELQUILL_APP_DIR ${PROJECT_BINARY_DIR}/app)

function(relquill_put_in_app_folder target)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RELQUILL_APP_DIR})
    install(TARGETS ${target} RUNTIME DESTINATION .)
endfunction()

# Copies data/ into the program folder whenever a data file changes.
function(relquill_add_data_target)
    file(GLOB_RECURSE data_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*)
    set(stamp ${PROJECT_BINARY_DIR}/data.stamp)
    add_custom_command(
        OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${RELQUILL_APP_DIR}
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/data ${RELQUILL_APP_DIR}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${data_files}
        COMMENT "Copying data into the program folder")
    add_custom_target(relquill_data ALL DEPENDS ${stamp})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION .)
endfunction()
