# pf_warnings(target): the project's warning set, for our own targets only.
function(pf_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
        $<$<COMPILE_LANGUAGE:CXX>:-Wsuggest-override>
        -Wimplicit-fallthrough -Wformat=2 -Wmissing-declarations -Wcast-qual)
    if(PF_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# pf_library(name SOURCES... LINKS ...): one static library of a folder.
function(pf_library name)
    cmake_parse_arguments(arg "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${name} STATIC ${arg_SOURCES})
    target_link_libraries(${name} PUBLIC ${arg_LINKS})
    pf_warnings(${name})
endfunction()

# pf_test(name SOURCES... LINKS ...): one GoogleTest executable registered with ctest.
function(pf_test name)
    cmake_parse_arguments(arg "" "" "SOURCES;LINKS;PROPERTIES" ${ARGN})
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LINKS} GTest::gtest GTest::gtest_main)
    pf_warnings(${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${arg_PROPERTIES})
endfunction()

# pf_fuzzer(name SOURCES... LINKS ...): one libFuzzer target (PF_FUZZ builds only).
function(pf_fuzzer name)
    cmake_parse_arguments(arg "" "" "SOURCES;LINKS" ${ARGN})
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LINKS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    pf_warnings(${name})
endfunction()
