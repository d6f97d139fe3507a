# The command-line tool as a user runs it: generate, check, round trip, decode.
# A generated project that is loaded and saved again must give the same file, apart from
# the header's random characters, the time stamp of "VER=", the checksum, and the lines the
# writer takes from the workstation rather than from the project (its radio interfaces and
# the system-log setting and the sun position), which a bare command-line run does not have.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run expected_code)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL expected_code)
        message(FATAL_ERROR "${ARGN}\nexit ${code}, expected ${expected_code}\n${out}\n${err}")
    endif()
    set(LAST_OUT "${out}" PARENT_SCOPE)
endfunction()

run(0 ${CLI} generate --objects 400 --seed 7 ${WORK}/gen.SPG)
run(0 ${CLI} check ${WORK}/gen.SPG)
if(NOT LAST_OUT MATCHES "^objects=400 modules=[1-9][0-9]* devices=[1-9][0-9]* views=20 users=[1-9][0-9]*\n$")
    message(FATAL_ERROR "check output: ${LAST_OUT}")
endif()

run(0 ${CLI} roundtrip ${WORK}/gen.SPG ${WORK}/again.SPG)
run(0 ${CLI} decode ${WORK}/gen.SPG)
set(first "${LAST_OUT}")
run(0 ${CLI} decode ${WORK}/again.SPG)
set(second "${LAST_OUT}")
function(normalise var)
    set(t "${${var}}")
    string(REGEX REPLACE "^@VLM317 - [^\n]*\n" "" t "${t}")
    string(REGEX REPLACE "\nVER=[^\n]*\n" "\n" t "${t}")
    string(REGEX REPLACE "\n@CS=[^\n]*\n$" "\n" t "${t}")
    string(REGEX REPLACE "\n(HIC|HIF|FHZ1XCOM|FHZ2000CNT|FHZWLANCNT|II|LE|WI|RK|SK|RF|RS|SF|SS)=[^\n]*" "" t "${t}")
    string(REGEX REPLACE "\nSysLog=1" "" t "${t}")
    set(${var} "${t}" PARENT_SCOPE)
endfunction()
normalise(first)
normalise(second)
if(NOT first STREQUAL second)
    file(WRITE ${WORK}/first.txt "${first}")
    file(WRITE ${WORK}/second.txt "${second}")
    message(FATAL_ERROR "round trip changed the project: diff ${WORK}/first.txt ${WORK}/second.txt")
endif()
string(LENGTH "${first}" len)
if(len LESS 10000)
    message(FATAL_ERROR "generated project suspiciously small (${len} characters)")
endif()

# Same seed, same project.
run(0 ${CLI} generate --objects 400 --seed 7 ${WORK}/gen2.SPG)
run(0 ${CLI} decode ${WORK}/gen2.SPG)
set(third "${LAST_OUT}")
normalise(third)
if(NOT first STREQUAL third)
    message(FATAL_ERROR "generate is not deterministic")
endif()

# Failures: unreadable file, damaged file.
run(2 ${CLI} decode ${WORK}/fehlt.SPG)
run(1 ${CLI} check ${WORK}/fehlt.SPG)
if(NOT LAST_OUT MATCHES "^Datei [^\n]*fehlt.SPG nicht gefunden\nobjects=0 modules=0 devices=0 views=0 users=0\n$")
    message(FATAL_ERROR "check of a missing file: ${LAST_OUT}")
endif()
file(WRITE ${WORK}/fremd.SPG "@ANDERES FORMAT\r\nx\r\n")
run(1 ${CLI} check ${WORK}/fremd.SPG)
if(NOT LAST_OUT MATCHES "^Falsche Programmversion, Datei kann nicht geöffnet werden\n")
    message(FATAL_ERROR "check of a foreign file: ${LAST_OUT}")
endif()
run(1 ${CLI} roundtrip ${WORK}/fremd.SPG ${WORK}/nie.SPG)
if(EXISTS ${WORK}/nie.SPG)
    message(FATAL_ERROR "roundtrip wrote a file although loading failed")
endif()

# Compiling with the real compiler program: a generated project compiles, a program with an
# unknown object is located in its object and line.
run(0 ${CLI} compile ${WORK}/gen.SPG)
if(NOT LAST_OUT MATCHES "^SUCCESS\n" OR NOT EXISTS ${WORK}/gen.CEP)
    message(FATAL_ERROR "compile of the generated project: ${LAST_OUT}")
endif()
file(WRITE ${WORK}/fehler.SPG
    ".\r\nDomoviaNX\r\n@Object=Lampe\r\nOK=U\r\nON=1\r\n*P=Flurlicht einschalten\r\n*P=Gartenlicht einschalten\r\n@C\r\n"
    "@Object=Flurlicht\r\nOK=U\r\nOT=Licht\r\nOTI=Licht;1Z:aus;1V:B0;2Z:an;2V:B1\r\nON=2\r\n@C\r\n")
run(1 ${CLI} compile ${WORK}/fehler.SPG)
if(NOT LAST_OUT MATCHES "ERROR 201;Objekt:LAMPE;Zeile :2;[^\n]*Objektname nicht gefunden" OR NOT LAST_OUT MATCHES "\nObjekt Lampe Zeile 2: [^\n]*Gartenlicht[^\n]*\n$")
    message(FATAL_ERROR "compile of a faulty program: ${LAST_OUT}")
endif()
if(EXISTS ${WORK}/fehler.CEP)
    message(FATAL_ERROR "a faulty project got a code file")
endif()
