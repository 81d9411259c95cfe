# mnau_add_folders(<dir> <build-file> <folder>...)
#
# Adds the listed folders of <dir> (relative to the calling CMakeLists.txt; "." for its
# own folder): add_subdirectory when <build-file> is CMakeLists.txt, otherwise an
# include of <folder>/<build-file> (the game's sources.cmake files).
#
# The list is the truth in both directions, so no folder is dropped by a typo or a
# rebase: a listed folder without its build file stops the configure, and so does a
# folder that has the build file but is not listed. A folder that does not exist yet
# is not listed; whoever creates it adds it to the list in the same commit.
function(mnau_add_folders dir build_file)
  get_filename_component(base ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(listed ${ARGN})
  foreach(folder ${listed})
    if(NOT EXISTS ${base}/${folder}/${build_file})
      message(FATAL_ERROR "${base}/${folder}/${build_file} does not exist, but '${folder}' is listed "
                          "in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
  endforeach()
  file(GLOB found RELATIVE ${base} CONFIGURE_DEPENDS ${base}/*/${build_file})
  foreach(file ${found})
    cmake_path(GET file PARENT_PATH folder)
    if(NOT folder IN_LIST listed)
      message(FATAL_ERROR "${base}/${file} is not built: add '${folder}' to the list in "
                          "${CMAKE_CURRENT_LIST_FILE}")
    endif()
  endforeach()
  foreach(folder ${listed})
    if(build_file STREQUAL "CMakeLists.txt")
      set(sub ${dir}/${folder})
      cmake_path(NORMAL_PATH sub)
      add_subdirectory(${sub})
    else()
      include(${base}/${folder}/${build_file})
    endif()
  endforeach()
endfunction()
