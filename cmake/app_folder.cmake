# The program folder: the executables and a copy of data/ side by side in <build-dir>/app/, so that
# <build-dir>/app/relquill runs exactly as it will for a member. Installed, the executables go to
# <prefix>/bin and the data to <prefix>/share/relquill, the installed layout relquill recognises.
include(GNUInstallDirs)
set(RELQUILL_APP_DIR ${PROJECT_BINARY_DIR}/app)
set(RELQUILL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/relquill)
# Modules the program loads itself (not GNUInstallDirs' multiarch folder: the program looks here).
set(RELQUILL_INSTALL_MODULEDIR lib/relquill)

function(relquill_put_in_app_folder target)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RELQUILL_APP_DIR})
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# A module the program loads itself when it first needs it: <name>.so beside the executables, installed
# to <prefix>/lib/relquill.
function(relquill_add_module target name)
    add_library(${target} MODULE ${ARGN})
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME ${name}
        LIBRARY_OUTPUT_DIRECTORY ${RELQUILL_APP_DIR})
    install(TARGETS ${target} LIBRARY DESTINATION ${RELQUILL_INSTALL_MODULEDIR})
endfunction()

# Copies data/ into the program folder whenever a data file changes, with the help as plain HTML
# (help/) beside help.chm.
function(relquill_add_data_target)
    file(GLOB_RECURSE data_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*)
    file(GLOB help_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data-src/help/*)
    set(stamp ${PROJECT_BINARY_DIR}/data.stamp)
    set(help_html ${PROJECT_BINARY_DIR}/help-html)
    add_custom_command(
        OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${RELQUILL_APP_DIR}
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/data ${RELQUILL_APP_DIR}
        COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/data-src/help -DOUTPUT=${help_html}
                -P ${PROJECT_SOURCE_DIR}/cmake/help_html.cmake
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${help_html} ${RELQUILL_APP_DIR}/help
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${data_files} ${help_files} ${PROJECT_SOURCE_DIR}/cmake/help_html.cmake
        COMMENT "Copying data into the program folder")
    add_custom_target(relquill_data ALL DEPENDS ${stamp})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${RELQUILL_INSTALL_DATADIR})
    install(DIRECTORY ${help_html}/ DESTINATION ${RELQUILL_INSTALL_DATADIR}/help)
endfunction()
