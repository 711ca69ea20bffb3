# cmake -DSOURCE_DIR=<repository> -P CheckLayers.cmake
#
# Fails when a source or header includes a header of a higher layer than its
# own (the layers are cmake/PathoraLayers.cmake's table). A header named
# without a folder is the including folder's own when it lies there, else
# one of inc/; headers of folders outside the table (the system's, the
# libraries') are not checked.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/PathoraLayers.cmake)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# The folder of the table that a path (relative to the repository) lies in:
# its first one or two components.
function(folder_of relative out_var)
  string(REGEX MATCH "^[^/]+/[^/]+" two "${relative}")
  pathora_layer_of("${two}" layer)
  if(NOT layer EQUAL -1)
    set(${out_var} "${two}" PARENT_SCOPE)
    return()
  endif()
  string(REGEX MATCH "^[^/]+" one "${relative}")
  set(${out_var} "${one}" PARENT_SCOPE)
endfunction()

set(violations "")
foreach(layer IN LISTS PATHORA_LAYERS)
  string(REPLACE " " ";" folders "${layer}")
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp
         ${SOURCE_DIR}/${folder}/*.inc)
    pathora_layer_of("${folder}" own_layer)
    foreach(file IN LISTS files)
      # host/krx lies under host/ too: a file belongs to the deepest folder
      # of the table that holds it.
      folder_of("${file}" owner)
      if(NOT owner STREQUAL folder)
        continue()
      endif()
      get_filename_component(file_dir "${file}" DIRECTORY)
      file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
        if(EXISTS ${SOURCE_DIR}/${file_dir}/${header} AND NOT header MATCHES "/")
          set(included "${folder}")
        elseif(NOT header MATCHES "/")
          if(EXISTS ${SOURCE_DIR}/inc/${header})
            set(included "inc")
          else()
            continue()
          endif()
        else()
          folder_of("${header}" included)
        endif()
        pathora_layer_of("${included}" included_layer)
        if(included_layer EQUAL -1)
          string(APPEND violations "\n  ${file}: \"${header}\" lies outside the layers")
        elseif(included_layer GREATER own_layer)
          string(APPEND violations "\n  ${file}: \"${header}\" is of a higher layer (${included} above ${folder})")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes against the layers:${violations}")
endif()
message(STATUS "Every include keeps to the layers.")
