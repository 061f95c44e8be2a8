# pf_embed_files(target NAMESPACE ns FILES a.gif b.jpg ...):
# turns each file into a byte array `ns::<stem>` (the file name without its
# extension, any character outside [A-Za-z0-9_] replaced by '_') with its
# length `ns::<stem>Size`, in a generated source compiled into target. A header
# `<target>_embedded.h` in the build tree declares them.
function(pf_embed_files target)
    cmake_parse_arguments(arg "" "NAMESPACE" "FILES" ${ARGN})
    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
    set(header ${out_dir}/${target}_embedded.h)
    set(source ${out_dir}/${target}_embedded.cpp)
    file(MAKE_DIRECTORY ${out_dir})
    add_custom_command(
        OUTPUT ${header} ${source}
        COMMAND ${CMAKE_COMMAND} -DNAMESPACE=${arg_NAMESPACE} -DHEADER=${header}
                -DSOURCE=${source} "-DFILES=${arg_FILES}"
                -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFilesScript.cmake
        DEPENDS ${arg_FILES} ${CMAKE_SOURCE_DIR}/cmake/EmbedFilesScript.cmake
        COMMENT "Embedding ${target} files"
        VERBATIM)
    target_sources(${target} PRIVATE ${source} ${header})
    target_include_directories(${target} PUBLIC ${out_dir})
endfunction()
