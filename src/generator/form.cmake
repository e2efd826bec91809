# The Release form side: catalogue, field definitions and field model (logic), and the section
# chooser, field panels and Release form (Qt).
target_sources(relquill_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/section_catalogue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/field_definition.cpp
    ${CMAKE_CURRENT_LIST_DIR}/field_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media_fill.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fill_texts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/torrent_fill.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shot_fill.cpp
    ${CMAKE_CURRENT_LIST_DIR}/release_form_model.cpp)

if(RELQUILL_BUILD_UI)
    target_sources(relquill_ui PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/section_chooser.cpp
        ${CMAKE_CURRENT_LIST_DIR}/section_chooser.h
        ${CMAKE_CURRENT_LIST_DIR}/field_panel.cpp
        ${CMAKE_CURRENT_LIST_DIR}/field_panel.h
        ${CMAKE_CURRENT_LIST_DIR}/media_drop.cpp
        ${CMAKE_CURRENT_LIST_DIR}/media_drop.h
        ${CMAKE_CURRENT_LIST_DIR}/drop_highlight.cpp
        ${CMAKE_CURRENT_LIST_DIR}/drop_highlight.h
        ${CMAKE_CURRENT_LIST_DIR}/field_fill.cpp
        ${CMAKE_CURRENT_LIST_DIR}/field_fill.h
        ${CMAKE_CURRENT_LIST_DIR}/torrent_bar.cpp
        ${CMAKE_CURRENT_LIST_DIR}/torrent_bar.h
        ${CMAKE_CURRENT_LIST_DIR}/form_torrent.cpp
        ${CMAKE_CURRENT_LIST_DIR}/form_torrent.h
        ${CMAKE_CURRENT_LIST_DIR}/release_form.cpp
        ${CMAKE_CURRENT_LIST_DIR}/release_form_changes.cpp
        ${CMAKE_CURRENT_LIST_DIR}/release_form_shots.cpp
        ${CMAKE_CURRENT_LIST_DIR}/shot_panel.cpp
        ${CMAKE_CURRENT_LIST_DIR}/shot_panel_kept.cpp
        ${CMAKE_CURRENT_LIST_DIR}/shot_panel.h
        ${CMAKE_CURRENT_LIST_DIR}/form_keyboard.cpp
        ${CMAKE_CURRENT_LIST_DIR}/form_placement.cpp
        ${CMAKE_CURRENT_LIST_DIR}/release_form.h)
endif()
