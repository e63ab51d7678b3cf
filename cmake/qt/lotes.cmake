# Loaded by the configure of Debian's qtbase for the Windows libraries, as
# CMAKE_PROJECT_INCLUDE. Headers cost far more than the code, so the targets
# of lotes.txt build as unity builds; the lists beside this file say how.
include_guard(GLOBAL)

# The values that the data file $arquivo gives the target $alvo, one a line.
function(tavolune_valores arquivo alvo saida)
    file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${arquivo}" linhas REGEX "^${alvo} ")
    list(TRANSFORM linhas REPLACE "^${alvo} +" "")
    set(${saida} "${linhas}" PARENT_SCOPE)
endfunction()

# Batches of $lote files (0: the whole target as one file, without the
# precompiled header, which would only cost its own compile).
function(tavolune_lotes_de_tamanho alvo lote sozinhos)
    set_target_properties(${alvo} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${lote})
    if(lote EQUAL 0)
        set_target_properties(${alvo} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
    endif()
    get_target_property(pasta ${alvo} SOURCE_DIR)
    foreach(sozinho IN LISTS sozinhos)
        set_source_files_properties("${pasta}/${sozinho}" TARGET_DIRECTORY ${alvo}
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
endfunction()

# Batches of 8 C++ files in the order the target lists them, those that
# Tavolune.exe never links (nunca-ligados.txt) batched only among themselves.
function(tavolune_lotes_em_grupos alvo sozinhos)
    tavolune_valores(nunca-ligados.txt ${alvo} fora)
    set_target_properties(${alvo} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    get_target_property(fontes ${alvo} SOURCES)
    get_target_property(pasta ${alvo} SOURCE_DIR)
    set(dentro_n 0)
    set(fora_n 0)
    foreach(fonte IN LISTS fontes)
        if(NOT fonte MATCHES "[.]cpp$" OR fonte MATCHES "[$]<" OR fonte IN_LIST sozinhos)
            continue()
        endif()
        get_filename_component(nome "${fonte}" NAME_WE)
        if(nome IN_LIST fora)
            set(grupo fora)
        else()
            set(grupo dentro)
        endif()
        math(EXPR lote "${${grupo}_n} / 8")
        cmake_path(ABSOLUTE_PATH fonte BASE_DIRECTORY "${pasta}" NORMALIZE OUTPUT_VARIABLE caminho)
        set_source_files_properties("${caminho}" TARGET_DIRECTORY ${alvo} PROPERTIES UNITY_GROUP "${grupo}${lote}")
        math(EXPR ${grupo}_n "${${grupo}_n} + 1")
    endforeach()
endfunction()

function(tavolune_lotes_de_qt)
    file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/lotes.txt" linhas REGEX "^[^#]")
    foreach(linha IN LISTS linhas)
        string(REGEX MATCH "^([^ ]+) +([^ ]+)$" lida "${linha}")
        set(alvo "${CMAKE_MATCH_1}")
        set(lote "${CMAKE_MATCH_2}")
        tavolune_valores(sozinhos.txt ${alvo} sozinhos)
        if(lote STREQUAL "grupos")
            tavolune_lotes_em_grupos(${alvo} "${sozinhos}")
        else()
            tavolune_lotes_de_tamanho(${alvo} ${lote} "${sozinhos}")
        endif()
    endforeach()
endfunction()

# At the end of qtbase's top folder, when every target has all its sources.
cmake_language(DEFER CALL tavolune_lotes_de_qt)
