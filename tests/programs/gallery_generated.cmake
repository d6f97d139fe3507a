# The gallery on a generated house: realistic object programs for the macro editor and its
# dialogs, which the small fixture house does not have.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(step IN ITEMS "${CLI};generate;--objects;300;--seed;7;${WORK}/Haus.SPG"
                      "${GALLERY};${WORK}/Haus.SPG;${WORK}/bilder")
    execute_process(COMMAND ${step} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "${step}\nexit ${code}\n${out}\n${err}")
    endif()
endforeach()
