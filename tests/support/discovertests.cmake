# Lists a test program's tests when CTest starts and writes them as CTest entries: per test
# suite one entry that runs the suite in one process (kelo-test-runner run), and per test one
# entry named for the test that reports its verdict (kelo-test-runner check). Each test's entry
# needs its suite's run, so `ctest -R <test>` runs that suite and reports the one test.

function(kelo_test_command out)
    set(text "")
    foreach(arg ${ARGN})
        string(APPEND text " [==[${arg}]==]")
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(kelo_write_suite program suite pretty_suite tests pretty_tests)
    list(LENGTH tests count)
    string(MAKE_C_IDENTIFIER "${suite}" file_suite)
    set(results "${RESULTS_DIR}/${file_suite}.txt")
    set(fixture "${TARGET}:${suite}")
    set(run "run ${DIR}: ${pretty_suite}.*")
    # The runner stops a test at the limit; the entry's own limit only catches the runner.
    math(EXPR limit "${TIMEOUT} * ${count} + 60")
    kelo_test_command(command ${RUNNER} run ${results} ${TIMEOUT} ${CACHE_DIR} ${program} ${suite})
    string(APPEND script "add_test([==[${run}]==]${command})\n")
    string(APPEND script "set_tests_properties([==[${run}]==] PROPERTIES FIXTURES_SETUP "
        "[==[${fixture}]==] TIMEOUT ${limit} LABELS suite-run)\n")
    if(LOCK)
        string(APPEND script "set_tests_properties([==[${run}]==] PROPERTIES RESOURCE_LOCK ${LOCK})\n")
    endif()
    foreach(test pretty IN ZIP_LISTS tests pretty_tests)
        set(name "${pretty_suite}.${pretty}")
        kelo_test_command(command ${RUNNER} check ${results} "${suite}.${test}")
        string(APPEND script "add_test([==[${name}]==]${command})\n")
        string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES FIXTURES_REQUIRED "
            "[==[${fixture}]==] TIMEOUT 60 LABELS ${TARGET} "
            "SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
        if(suite MATCHES "^DISABLED_" OR test MATCHES "^DISABLED_")
            string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
        endif()
    endforeach()
    set(script "${script}" PARENT_SCOPE)
endfunction()

function(kelo_discover_tests_impl)
    execute_process(
        COMMAND "${PROGRAM}" --gtest_list_tests
        TIMEOUT ${DISCOVERY_TIMEOUT}
        OUTPUT_VARIABLE output
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Listing the tests of ${PROGRAM} failed (${result}):\n${output}")
    endif()
    file(MAKE_DIRECTORY "${RESULTS_DIR}" "${CACHE_DIR}")
    set(script "")
    string(REPLACE ";" "\\;" output "${output}")
    string(REPLACE "\n" ";" lines "${output}")
    set(suite "")
    foreach(line IN LISTS lines)
        if(line STREQUAL "")
            continue()
        elseif(NOT line MATCHES "^  ")
            if(NOT suite STREQUAL "")
                kelo_write_suite("${PROGRAM}" "${suite}" "${pretty_suite}" "${tests}"
                    "${pretty_tests}")
            endif()
            # "Suite." or "Prefix/Suite/0.  # TypeParam = int"
            string(REGEX REPLACE "\\.( *#.*)?$" "" suite "${line}")
            set(pretty_suite "${suite}")
            if(line MATCHES "# TypeParam = (.*)$")
                string(REGEX REPLACE "/[0-9]+$" "" pretty_suite "${suite}")
                set(type_param "<${CMAKE_MATCH_1}>")
            else()
                set(type_param "")
            endif()
            set(tests "")
            set(pretty_tests "")
        else()
            # "  Name" or "  Name/0  # GetParam() = 4"
            string(STRIP "${line}" entry)
            string(REGEX REPLACE " +#.*" "" test "${entry}")
            if(entry MATCHES "/[0-9]+ +# GetParam\\(\\) = (.*)$")
                string(REGEX REPLACE "/[0-9]+ +#.*" "/${CMAKE_MATCH_1}" pretty "${entry}")
            else()
                set(pretty "${test}")
            endif()
            list(APPEND tests "${test}")
            list(APPEND pretty_tests "${pretty}${type_param}")
        endif()
    endforeach()
    if(NOT suite STREQUAL "")
        kelo_write_suite("${PROGRAM}" "${suite}" "${pretty_suite}" "${tests}" "${pretty_tests}")
    endif()
    file(WRITE "${CTEST_FILE}" "${script}")
endfunction()
