# pathora_std_pch(<target> [REUSE <target>] [OWN <header>...])
#
# Nine tenths of what a source file of the engine or of a host stand-in
# hands the compiler is the standard library (forty to seventy thousand
# lines behind a few hundred of its own), so those headers are compiled once
# per target into a precompiled header. Targets built with the same flags
# share one (REUSE). The list holds the headers most sources include; a
# source still includes what it uses itself, and the g++ build, which takes
# no precompiled header, shows where one does not. (With these headers
# precompiled, g++ 12 also reports false -Warray-bounds overflows inside
# libstdc++'s string code.) OWN adds headers of our own that nearly every
# source of the target includes: the engine's sources each bring six
# thousand lines of them, nearly a fifth of their compile.
set(PATHORA_STD_PCH_HEADERS
    <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <limits> <memory> <numbers>
    <optional> <string> <string_view> <tuple> <unordered_map> <utility> <vector>)

function(pathora_std_pch target)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  cmake_parse_arguments(ARG "" "REUSE" "OWN" ${ARGN})
  if(ARG_REUSE)
    target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE})
  else()
    set(headers "")
    foreach(header IN LISTS PATHORA_STD_PCH_HEADERS ARG_OWN)
      list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()
