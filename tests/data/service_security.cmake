# Rates the engine's unit file with systemd-analyze security and fails above 2.5 ("OK").
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
configure_file(${UNIT} ${WORK}/runloop.service COPYONLY)
execute_process(COMMAND ${ANALYZE} security --offline=true --no-pager ${WORK}/runloop.service
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT out MATCHES "Overall exposure level for runloop.service: ([0-9]+\\.[0-9])")
    message(FATAL_ERROR "no rating (exit ${code}):\n${out}\n${err}")
endif()
set(level ${CMAKE_MATCH_1})
if(level GREATER 2.5)
    message(FATAL_ERROR "runloop.service exposed: ${level} > 2.5\n${out}")
endif()
message(STATUS "runloop.service: exposure ${level}")
