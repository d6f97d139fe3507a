# Windows, workflows and programs read the project and change it through the document's
# commands: the writable project may be taken only in the files that hold the commands and
# the recorded edit.
cmake_policy(SET CMP0057 NEW)
set(allowed
    src/core/model/project_document.h
    src/core/model/project_commands.cpp
    src/core/model/time_commands.cpp
    src/core/model/view_group_commands.cpp
    src/core/model/recorded_edit.cpp)
file(GLOB_RECURSE sources RELATIVE ${SOURCE} ${SOURCE}/src/*.cpp ${SOURCE}/src/*.h
    ${SOURCE}/programs/*.cpp ${SOURCE}/programs/*.h)
set(offenders)
foreach(f IN LISTS sources)
    if(f IN_LIST allowed)
        continue()
    endif()
    file(STRINGS ${SOURCE}/${f} hits REGEX "DocumentAccess")
    if(hits)
        list(APPEND offenders ${f})
    endif()
endforeach()
if(offenders)
    list(JOIN offenders "\n  " shown)
    message(FATAL_ERROR "writable project taken outside the commands:\n  ${shown}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files checked")
