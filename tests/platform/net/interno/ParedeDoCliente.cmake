# Builds the probes of the wall around the HTTP client's internals in the
# build tree ARVORE: PUBLICA must build; each of AUSENTES (separated by "|")
# must fail because its header is not found, RECUSADA because the header
# refuses to build outside the client.
function(construir sonda padrao)
    # The compiler's own words, whatever the machine's language.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${CMAKE_COMMAND} --build ${ARVORE} --target ${sonda}
                    RESULT_VARIABLE r OUTPUT_VARIABLE saida ERROR_VARIABLE saida)
    if(padrao STREQUAL "" AND NOT r EQUAL 0)
        message(FATAL_ERROR "${sonda} does not build as download/ compiles:\n${saida}")
    elseif(NOT padrao STREQUAL "" AND r EQUAL 0)
        message(FATAL_ERROR "${sonda}: an internal header of the HTTP client builds from download/")
    elseif(NOT padrao STREQUAL "" AND NOT saida MATCHES "${padrao}")
        message(FATAL_ERROR "${sonda} failed for another reason than the wall:\n${saida}")
    endif()
endfunction()

construir(${PUBLICA} "")
string(REPLACE "|" ";" ausentes "${AUSENTES}")
foreach(sonda IN LISTS ausentes)
    construir(${sonda} "ConducaoCurl\\.h(: No such file|' file not found)")
endforeach()
construir(${RECUSADA} "internals are included only by platform/net")
