# Plug-in hosting in a binary's symbol table, as a ctest test run with cmake -P:
#   cmake -DNM=<nm> -DPRODUCT="<module>;..." -DHOSTING=<binary> -P HostingSymbolsTest.cmake
#
# The shipped modules (PRODUCT) must hold none of JUCE's plug-in hosting: its VST3 and LV2 host
# classes and the LV2 host libraries (lilv, serd, sord, sratom, zix) that come with it. The
# binary built with hosting (HOSTING, the tools' JUCE) must show some, which proves that the
# pattern still names what JUCE calls its hosting code.

set(hosting_pattern
    "(^| )(lilv|serd|sord|sratom|zix)_[a-z]"
    "juce::lv2_host::"
    "juce::(VST3|VST|LV2|LADSPA|AudioUnit)PluginFormat"
    "juce::VST3(PluginInstance|HostContext|PluginWindow|ModuleHandle|ComponentHolder)"
    "juce::DLLHandle")
list(JOIN hosting_pattern "|" hosting_pattern)

# The lines of `nm -C` for a binary that match the pattern (grep reads nm's long output far
# faster than CMake's regular expressions); a binary without a symbol table would pass for
# clean, so one that shows none of JUCE's own symbols fails.
function(hosting_symbols binary out_var)
    if(NOT EXISTS "${binary}")
        message(FATAL_ERROR "${binary} does not exist")
    endif()
    execute_process(COMMAND "${NM}" -C "${binary}"
                    COMMAND grep -c -F "juce::AudioProcessor::"
                    OUTPUT_VARIABLE juce_symbols OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULTS_VARIABLE results)
    list(GET results 0 nm_result)
    if(NOT nm_result EQUAL 0)
        message(FATAL_ERROR "${NM} failed on ${binary}")
    endif()
    if(NOT juce_symbols GREATER 0)
        message(FATAL_ERROR "${binary} has no symbol table to check (stripped?)")
    endif()
    execute_process(COMMAND "${NM}" -C "${binary}"
                    COMMAND grep -E "${hosting_pattern}"
                    OUTPUT_VARIABLE matches)
    string(REGEX REPLACE "\n$" "" matches "${matches}")
    # nm's lines hold no semicolons worth keeping; each line becomes a list item.
    string(REPLACE ";" "," matches "${matches}")
    string(REPLACE "\n" ";" matches "${matches}")
    set(${out_var} "${matches}" PARENT_SCOPE)
endfunction()

set(failed FALSE)
foreach(module IN LISTS PRODUCT)
    hosting_symbols("${module}" found)
    list(LENGTH found count)
    get_filename_component(name "${module}" NAME)
    if(count EQUAL 0)
        message(STATUS "${name}: no plug-in hosting symbols")
    else()
        list(SUBLIST found 0 10 examples)
        list(JOIN examples "\n  " examples)
        message(STATUS "${name}: ${count} plug-in hosting symbols, among them:\n  ${examples}")
        set(failed TRUE)
    endif()
endforeach()

hosting_symbols("${HOSTING}" found)
list(LENGTH found count)
get_filename_component(name "${HOSTING}" NAME)
if(count EQUAL 0)
    message(STATUS "${name} is built with plug-in hosting, yet the pattern finds none of it")
    set(failed TRUE)
else()
    message(STATUS "${name} (built with hosting): ${count} plug-in hosting symbols")
endif()

if(failed)
    message(FATAL_ERROR "plug-in hosting check failed")
endif()
