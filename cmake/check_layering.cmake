# Fails when a folder of src/ includes a header of a folder above it or beside it:
#   core < platform < widgets < each subsystem (generator, post, forum, monitor, chat)
#   core < media (reading media files, without Qt) < each subsystem
#   core, platform, media < torrent (making .torrent files) < each subsystem
#   core (its inline headers), platform < shots (screenshots of video; its FFmpeg module links only
#   what it names) < each subsystem
#   core, platform < hosting (uploading pictures to image hosts) < each subsystem
# A subsystem may use core, platform, widgets and itself; only shell, cli and app see everything.
#   cmake -DSOURCE_DIR=<src folder> -P check_layering.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<src folder> -P check_layering.cmake")
endif()

set(below_core "")
set(below_platform core)
set(below_widgets core platform)
set(below_media core)
set(below_torrent core platform media)
set(below_shots core platform)
set(below_hosting core platform)
set(subsystems generator post forum monitor chat)
foreach(subsystem IN LISTS subsystems)
    set(below_${subsystem} core platform widgets media torrent shots hosting)
endforeach()
set(checked core platform widgets media torrent shots hosting ${subsystems})
set(known core platform widgets media torrent shots hosting ${subsystems} shell cli app)

set(faults "")
foreach(folder IN LISTS checked)
    file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][a-z_]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([a-z_]+)/.*$" "\\1" target "${line}")
            if(NOT target IN_LIST known OR target STREQUAL folder OR target IN_LIST below_${folder})
                continue()
            endif()
            file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
            string(STRIP "${line}" line)
            list(APPEND faults "  ${shown}: ${line}")
        endforeach()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n" text)
    message(FATAL_ERROR "layering: these files include a folder they must not depend on:\n${text}")
endif()
message(STATUS "layering: every folder depends only downward")
