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

# A project that cannot be read (a folder of that name): exit 1 and a German message.
file(MAKE_DIRECTORY ${WORK}/Ordner.SPG)
execute_process(COMMAND ${GALLERY} ${WORK}/Ordner.SPG ${WORK}/kaputt RESULT_VARIABLE code
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 1 OR NOT err MATCHES "Projekt kann nicht geladen werden")
    message(FATAL_ERROR "damaged project: exit ${code}\n${out}\n${err}")
endif()
file(READ ${WORK}/bilder/index.txt index)
if(NOT index MATCHES "TEinstellF-Objekte.png\tEinstellungen\tSeite Objekte")
    message(FATAL_ERROR "index.txt lacks the central editor:\n${index}")
endif()
