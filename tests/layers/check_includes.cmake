# Refuses an include that reaches up a layer. Run by ctest as `include_layers`:
#   cmake -DSRC=<source folder>/src -P check_includes.cmake
#
# Layers, lowest first: base; geometry; drawing and imaging (side by side); crack (above drawing);
# tiles; segment and output (side by side); project; editor; app and cli (side by side, the top).
# A folder may include its own headers and those of the folders it lists below.

set(allowed_base     "")
set(allowed_geometry "base")
set(allowed_drawing  "base;geometry")
set(allowed_imaging  "base;geometry")
set(allowed_crack    "base;geometry;drawing")
set(allowed_tiles    "base;geometry;drawing;crack;imaging")
set(allowed_segment  "base;geometry;drawing;crack;imaging;tiles")
set(allowed_output   "base;geometry;drawing;crack;imaging;tiles")
set(allowed_project  "base;geometry;drawing;crack;imaging;tiles;segment;output")
set(allowed_editor   "base;geometry;drawing;crack;imaging;tiles;segment;output;project")
set(allowed_app      "base;geometry;drawing;crack;imaging;tiles;segment;output;project;editor")
set(allowed_cli      "base;geometry;drawing;crack;imaging;tiles;segment;output;project;editor")
set(layers base geometry drawing imaging crack tiles segment output project editor app cli)

if(NOT SRC)
  message(FATAL_ERROR "pass -DSRC=<source folder>/src")
endif()

set(violations "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE files "${SRC}/${layer}/*.h" "${SRC}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*$" "\\1" target "${line}")
      if(target STREQUAL layer)
        continue()
      endif()
      list(FIND layers "${target}" known)
      if(known EQUAL -1)
        continue()
      endif()
      list(FIND allowed_${layer} "${target}" ok)
      if(ok EQUAL -1)
        file(RELATIVE_PATH rel "${SRC}" "${file}")
        list(APPEND violations "src/${rel}: ${layer}/ includes ${target}/ (${line})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "includes that reach up a layer:\n${text}")
endif()
message(STATUS "every include stays within its layer or below")
