# One static library per folder of src/core and src/ui.
#
#   his_library(his_core_lab core/lab USES his_core_app his_core_reception)
#
# builds the folder's sources (with its subfolders) as a library that may include its own headers
# and those of the libraries it USES, directly or through them; nothing else. Each library sees
# only its own folder under its include root (a link in the build folder), so an include of a
# folder it does not use fails to find its header. The uses are also written to
# layer-uses.txt for scripts/check-layers, which names the include and the missing line before
# anything compiles. PCH names the library whose precompiled header it reuses; a library without
# it builds its own (target_precompile_headers) or none.

set(HIS_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)
set_property(GLOBAL PROPERTY HIS_LAYER_USES "")
set_property(GLOBAL PROPERTY HIS_LIBRARIES "")

# `folder` is the library's folder under src/ as the layer check names it (core/lab); a library of
# single files lists them in FILES instead, and its folder is the first of them (ui/screens.h).
function(his_library name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "PCH" "USES;FILES")
  if(arg_FILES)
    set(entries ${arg_FILES})
    list(TRANSFORM arg_FILES PREPEND ${PROJECT_SOURCE_DIR}/src/ OUTPUT_VARIABLE sources)
  else()
    set(entries ${folder})
    his_collect_sources(sources src/${folder})
  endif()
  add_library(${name} STATIC ${sources})

  # The include root: <root>/<entry> links to src/<entry>, the folder or each listed header.
  set(root ${HIS_INCLUDE_ROOTS}/${name})
  set(linked ${entries})
  list(FILTER linked EXCLUDE REGEX "\\.cpp$")
  foreach(entry IN LISTS linked)
    get_filename_component(dir ${root}/${entry} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${entry} ${root}/${entry} SYMBOLIC)
  endforeach()
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${root}>)
  target_link_libraries(${name} PUBLIC ${arg_USES})

  if(arg_PCH)
    target_precompile_headers(${name} REUSE_FROM ${arg_PCH})
  endif()
  # A .cpp includes the moc output of its own header (CONTRIBUTING, "Unity builds"), so moc's
  # collected file is mostly empty: it needs no precompiled header.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
                              TARGET_DIRECTORY ${name} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  add_dependencies(${name} his_layer_check)

  set(used_folders "")
  foreach(used IN LISTS arg_USES)
    get_target_property(used_folder ${used} HIS_FOLDER)
    if(used_folder)
      list(APPEND used_folders ${used_folder})
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES HIS_FOLDER ${folder})
  # One line per entry; the entries of one library include each other.
  foreach(entry IN LISTS entries)
    set(uses ${entries})
    list(REMOVE_ITEM uses ${entry})
    list(APPEND uses ${used_folders})
    list(JOIN uses " " uses_text)
    set_property(GLOBAL APPEND PROPERTY HIS_LAYER_USES "${entry}: ${uses_text}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY HIS_LIBRARIES ${name})
endfunction()

# The declared uses of every library, one line each, for scripts/check-layers.
function(his_write_layer_uses)
  get_property(lines GLOBAL PROPERTY HIS_LAYER_USES)
  list(JOIN lines "\n" text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/layer-uses.txt CONTENT "${text}\n")
endfunction()

# A plugin of the program: a shared library built beside it, loaded at its first use
# (core/store/plugin_library.h), that holds a library only some screens use.
#
#   his_plugin(his_xlsx core/xlsx_plugin SEES his_core_store LIBRARIES PkgConfig::XLSXWRITER)
#
# builds the folder's sources with the include root of the library it SEES (it includes one
# abstract or plain-struct header of it) and links only LIBRARIES: -z defs fails the link if it
# ever needs a symbol of the program's. The build of the library it SEES builds it too.
function(his_plugin name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SEES" "LIBRARIES")
  his_collect_sources(sources src/${folder})
  add_library(${name} MODULE ${sources})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
  target_include_directories(${name} PRIVATE ${HIS_INCLUDE_ROOTS}/${arg_SEES})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  if(NOT HIS_SANITIZE AND NOT HIS_FUZZ)
    target_link_options(${name} PRIVATE LINKER:-z,defs)
  endif()
  add_dependencies(${arg_SEES} ${name})
  get_target_property(seen_folder ${arg_SEES} HIS_FOLDER)
  set_property(GLOBAL APPEND PROPERTY HIS_LAYER_USES "${folder}: ${seen_folder}")
endfunction()
