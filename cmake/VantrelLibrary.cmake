# vantrel_library(NAME DIR... [EXCLUDE_REGEX REGEX]) builds a static library from every .cpp below
# the given folders, so adding a source file needs no edit of a CMake list. Files whose full path
# matches REGEX are left out (they belong to another target).
function(vantrel_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXCLUDE_REGEX" "")
  set(sources)
  foreach(dir IN LISTS arg_UNPARSED_ARGUMENTS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(arg_EXCLUDE_REGEX)
    list(FILTER sources EXCLUDE REGEX "${arg_EXCLUDE_REGEX}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()
