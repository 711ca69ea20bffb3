# pathora_add_module(<target> FILE <file name> [VERSION a.b.c.d] SOURCES ...)
#
# A module that the host loads at run time (an object enabler, an extension,
# the user-interface module). It is built into <build>/bin under the file name
# the product uses, and carries a file-version note that the platform layer
# reads without loading the module (the Linux counterpart of a Windows file
# version record).
function(pathora_add_module target)
  cmake_parse_arguments(ARG "" "FILE;VERSION" "SOURCES" ${ARGN})
  if(NOT ARG_VERSION)
    set(ARG_VERSION "19.1.1515.0")
  endif()
  pathora_version_note_source(${target} ${ARG_VERSION} note_source)
  add_library(${target} MODULE ${ARG_SOURCES} ${note_source})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME "${ARG_FILE}")
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
endfunction()

# Writes a C source holding the version note of <version> and returns its path.
function(pathora_version_note_source target version out_var)
  string(REPLACE "." ";" parts "${version}")
  list(GET parts 0 v0)
  list(GET parts 1 v1)
  list(GET parts 2 v2)
  list(GET parts 3 v3)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_note.c)
  file(CONFIGURE OUTPUT ${file} CONTENT [[
/* Generated: the file version of this module as an ELF note. */
#include <stdint.h>
struct pathora_version_note {
  uint32_t name_size, desc_size, type;
  char name[8];
  uint16_t version[4];
};
__attribute__((section(".note.pathora.version"), aligned(4), used))
static const struct pathora_version_note pathora_file_version = {
    8, 8, 1, "Pathora", {@v0@, @v1@, @v2@, @v3@}};
]] @ONLY)
  set(${out_var} ${file} PARENT_SCOPE)
endfunction()
