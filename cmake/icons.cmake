# Icons are drawn from their SVGs at build time, so a bitmap can never drift from its drawing and the
# program needs no vector engine to show them.
find_package(Qt6 6.4 REQUIRED COMPONENTS Gui Svg)
add_executable(relquill_render_icon ${CMAKE_CURRENT_LIST_DIR}/render_icon.cpp)
target_link_libraries(relquill_render_icon PRIVATE relquill_flags Qt6::Gui Qt6::Svg)

# relquill_draw_icon(<variable> <svg> <pattern> <size>...): draws <svg> as square PNGs of the sizes,
# each to <pattern> with "%1" replaced by the size, and sets <variable> to the PNGs' paths.
function(relquill_draw_icon variable svg pattern)
    set(pngs "")
    foreach(size IN LISTS ARGN)
        string(REPLACE "%1" "${size}" png "${pattern}")
        list(APPEND pngs ${png})
    endforeach()
    cmake_path(GET svg FILENAME name)
    add_custom_command(
        OUTPUT ${pngs}
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                $<TARGET_FILE:relquill_render_icon> ${svg} ${pattern} ${ARGN}
        DEPENDS ${svg} relquill_render_icon
        COMMENT "Drawing ${name} at ${ARGN} pixels")
    set(${variable} ${pngs} PARENT_SCOPE)
endfunction()
