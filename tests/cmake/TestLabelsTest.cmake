# Every test of a build tree says how long it runs, as a ctest label: `quick` (what
# `scripts/test --quick` runs) or `slow`, never both; `hosts` may mark, besides, those that play
# the built bundles in a host. A test without one would be left out of the quick run unseen.
#   cmake -DCTEST=<ctest> -DBUILD=<build tree> -P TestLabelsTest.cmake

execute_process(COMMAND "${CTEST}" --show-only=json-v1
                WORKING_DIRECTORY "${BUILD}"
                OUTPUT_VARIABLE json
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ctest --show-only failed in ${BUILD}")
endif()

set(faults "")
string(JSON test_count LENGTH "${json}" tests)
math(EXPR last "${test_count} - 1")
foreach(index RANGE ${last})
    string(JSON name GET "${json}" tests ${index} name)
    set(labels "")
    string(JSON property_count ERROR_VARIABLE no_properties LENGTH "${json}" tests ${index} properties)
    if(NOT no_properties)
        math(EXPR last_property "${property_count} - 1")
        foreach(property RANGE ${last_property})
            string(JSON property_name GET "${json}" tests ${index} properties ${property} name)
            if(property_name STREQUAL "LABELS")
                string(JSON label_count LENGTH "${json}" tests ${index} properties ${property} value)
                math(EXPR last_label "${label_count} - 1")
                foreach(label_index RANGE ${last_label})
                    string(JSON label GET "${json}" tests ${index} properties ${property} value ${label_index})
                    list(APPEND labels "${label}")
                endforeach()
            endif()
        endforeach()
    endif()
    set(speeds ${labels})
    list(FILTER speeds INCLUDE REGEX "^(quick|slow)$")
    list(LENGTH speeds speed_count)
    set(unknown ${labels})
    list(FILTER unknown EXCLUDE REGEX "^(quick|slow|hosts)$")
    if(NOT speed_count EQUAL 1)
        list(APPEND faults "${name} is labelled '${labels}', not either quick or slow")
    elseif(unknown)
        list(APPEND faults "${name} has labels other than quick, slow and hosts: ${unknown}")
    endif()
endforeach()

if(faults)
    list(JOIN faults "\n  " faults)
    message(FATAL_ERROR "Tests without their label:\n  ${faults}")
endif()
message(STATUS "${test_count} tests, each labelled quick or slow")
